// SPDX-License-Identifier: MIT
#include "core/io/memory_status.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace zarnik {
namespace {

// The value of a "Name:   123 kB" line, in bytes; -1 when the field is absent.
std::int64_t FieldBytes(std::string_view text, std::string_view name) {
    std::size_t at = 0;
    // A hit counts only at the start of a line and right before a colon, so looking for "MemFree"
    // passes over "XMemFree:" and "MemFreeX:".
    while ((at = text.find(name, at)) != std::string_view::npos) {
        const bool lineStart = at == 0 || text[at - 1] == '\n';
        const std::size_t colon = at + name.size();
        if (lineStart && colon < text.size() && text[colon] == ':') {
            // from_chars skips no blanks itself, so they are passed here. A newline is not
            // skipped: a field with an empty value fails to parse and gives -1 instead of taking
            // something from the next line.
            std::size_t digits = text.find_first_not_of(" \t", colon + 1);
            if (digits == std::string_view::npos) {
                return -1;
            }
            std::int64_t value = 0;
            const char* end = text.data() + text.size();
            const auto [next, error] = std::from_chars(text.data() + digits, end, value);
            if (error != std::errc()) {
                return -1;
            }
            // The kernel writes these sizes in kibibytes.
            const std::string_view rest(next, static_cast<std::size_t>(end - next));
            // "16384 kB" gives 16777216, while a number without the suffix is returned as it
            // stands.
            return rest.starts_with(" kB") ? value * 1024 : value;
        }
        at = colon;
    }
    return -1;
}

// A file that cannot be opened gives an empty string, which QueryMemoryStatus takes as the sign to
// use sysinfo. Reading to the end matters because files in /proc report a size of 0.
std::string ReadWhole(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

MemoryStatus ParseMemoryStatus(std::string_view meminfo, std::string_view selfStatus,
                               std::int64_t addressSpace) {
    const auto field = [](std::string_view text, std::string_view name) {
        // Turns the -1 of an absent field into 0, so that it cannot enter the sums below.
        return std::max<std::int64_t>(0, FieldBytes(text, name));
    };
    MemoryStatus status;
    status.totalPhysical = field(meminfo, "MemTotal");
    // Kernels before 3.14 have no MemAvailable; free memory is the nearest figure there.
    const std::int64_t available = FieldBytes(meminfo, "MemAvailable");
    // The raw result is tested because field() would hide the difference between an absent
    // MemAvailable and one that is really 0; only the absent one falls back to MemFree.
    status.availablePhysical = available >= 0 ? available : field(meminfo, "MemFree");
    // The cap keeps the used amount from going negative and so the percentage within 0 to 100.
    status.availablePhysical = std::min(status.availablePhysical, status.totalPhysical);
    if (status.totalPhysical > 0) {
        const std::int64_t used = status.totalPhysical - status.availablePhysical;
        // Half the total is added to round to the nearest percent: with 8 in total and 3
        // available, (500 + 4) / 8 gives 63 for 62.5.
        status.loadPercent = (used * 100 + status.totalPhysical / 2) / status.totalPhysical;
    }
    status.totalPageFile = field(meminfo, "SwapTotal");
    status.availablePageFile = std::min(field(meminfo, "SwapFree"), status.totalPageFile);
    status.totalVirtual = std::max<std::int64_t>(0, addressSpace);
    // Without a VmSize the whole address space counts as available; a process already larger than
    // its limit gets 0, not a negative figure.
    status.availableVirtual = std::max<std::int64_t>(0, status.totalVirtual - field(selfStatus, "VmSize"));
    return status;
}

MemoryStatus QueryMemoryStatus() {
    std::int64_t addressSpace = kUnlimitedAddressSpace;
    rlimit limit{};
    // Only the soft limit counts, and it can lower the default but not raise it.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        addressSpace =
            std::min<std::int64_t>(kUnlimitedAddressSpace, static_cast<std::int64_t>(limit.rlim_cur));
    }
    const std::string meminfo = ReadWhole("/proc/meminfo");
    MemoryStatus status = ParseMemoryStatus(meminfo, ReadWhole("/proc/self/status"), addressSpace);
    // The parser has seen an empty text by now, so the physical and swap figures are all 0 and get
    // replaced here. The virtual figures do not depend on meminfo and stay as they are.
    if (meminfo.empty()) {
        // Without /proc (a restricted sandbox) the kernel's summary still gives the sizes.
        struct sysinfo info {};
        if (sysinfo(&info) == 0) {
            // sysinfo counts its sizes in blocks of mem_unit bytes, so each one is multiplied to
            // get bytes.
            const auto unit = static_cast<std::int64_t>(info.mem_unit);
            status.totalPhysical = static_cast<std::int64_t>(info.totalram) * unit;
            status.availablePhysical = static_cast<std::int64_t>(info.freeram + info.bufferram) * unit;
            status.totalPageFile = static_cast<std::int64_t>(info.totalswap) * unit;
            status.availablePageFile = static_cast<std::int64_t>(info.freeswap) * unit;
            if (status.totalPhysical > 0) {
                // This division rounds down, so 5 used of 8 gives 62 here where the parser gives
                // 63.
                status.loadPercent =
                    (status.totalPhysical - status.availablePhysical) * 100 / status.totalPhysical;
            }
        }
    }
    return status;
}

}  // namespace zarnik
