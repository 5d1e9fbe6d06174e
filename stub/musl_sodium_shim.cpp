// SPDX-License-Identifier: MIT
// libsodium's static library was built against a C library with fortified functions: its
// memory wiping calls the checked explicit_bzero, which musl has not. The check is the
// compiler's; the wiping is musl's own explicit_bzero.
#include <cstddef>
#include <cstring>

extern "C" void __explicit_bzero_chk(void* data, std::size_t size, std::size_t) {
    explicit_bzero(data, size);
}
