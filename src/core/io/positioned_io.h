// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarnik {

// Reads exactly `size` bytes at `offset` of the open descriptor `fd`, without moving its
// position; false on a failure or when the file ends first. Interrupted calls are retried.
bool ReadFullAt(int fd, void* data, std::size_t size, std::int64_t offset);
// Writes all `size` bytes at `offset` of `fd`, without moving its position; false on failure.
bool WriteFullAt(int fd, const void* data, std::size_t size, std::int64_t offset);

}  // namespace zarnik
