// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

namespace zarnik {

// The machine's memory as the about box reports it, all in bytes. On Linux the page file is
// the swap space and the virtual figures are this process's address space.
struct MemoryStatus {
    std::int64_t loadPercent = 0;  // physical memory in use, 0 to 100
    std::int64_t totalPhysical = 0;
    std::int64_t availablePhysical = 0;
    std::int64_t totalPageFile = 0;
    std::int64_t availablePageFile = 0;
    std::int64_t totalVirtual = 0;
    std::int64_t availableVirtual = 0;
};

// The address space a process may use when no limit is set: the 47-bit user space of x86-64.
constexpr std::int64_t kUnlimitedAddressSpace = std::int64_t{1} << 47;

// Builds the figures from the text of /proc/meminfo, the text of /proc/self/status and the
// size of the process's address space. Missing fields count as 0.
MemoryStatus ParseMemoryStatus(std::string_view meminfo, std::string_view selfStatus,
                               std::int64_t addressSpace);

// Asks the system now.
MemoryStatus QueryMemoryStatus();

}  // namespace zarnik
