// SPDX-License-Identifier: MIT
#include "core/io/memory_status.h"

#include <gtest/gtest.h>

#include <string>

namespace zarnik {
namespace {

// Checks that the kernel's meminfo and process status texts become a MemoryStatus in bytes.
// ParseMemoryStatus takes both texts and the address-space limit as arguments, so fixed samples
// settle the arithmetic. QueryMemoryStatus asks the running system, where only relations true on
// any machine can be expected.
constexpr std::int64_t KiB(std::int64_t n) {
    return n * 1024;
}

// The kernel's figures are in kibibytes; the status holds bytes. Old kernels lack
// MemAvailable, and free memory stands in for it.
TEST(MemoryStatus, ParsesSampleMeminfoTexts) {
    struct Case {
        const char* what;
        std::string meminfo;
        std::int64_t totalPhysical, availablePhysical, loadPercent, totalPageFile, availablePageFile;
    };
    // Load is the share of physical memory that is not available: (65536 - 16384) / 65536 = 75%,
    // whatever MemFree says. HugeSwapTotal must not pass for SwapTotal, the last line may lack its
    // newline, and an empty text gives a load of 0, not a division by zero.
    const Case cases[] = {
        {"normal",
         "MemTotal:        65536 kB\n"
         "MemFree:          1024 kB\n"
         "MemAvailable:    16384 kB\n"
         "SwapCached:          0 kB\n"
         "SwapTotal:        8192 kB\n"
         "SwapFree:         2048 kB\n",
         KiB(65536), KiB(16384), 75, KiB(8192), KiB(2048)},
        {"missing MemAvailable", "MemTotal: 1000 kB\nMemFree: 250 kB\n", KiB(1000), KiB(250), 75, 0, 0},
        {"odd spacing",
         "MemTotal:\t\t4000 kB\n"
         "MemAvailable:1000 kB\n"
         "HugeSwapTotal: 99 kB\n"
         "SwapTotal:  \t 400 kB\n"
         "SwapFree:   100 kB",
         KiB(4000), KiB(1000), 75, KiB(400), KiB(100)},
        {"empty", "", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MemoryStatus status = ParseMemoryStatus(c.meminfo, "", kUnlimitedAddressSpace);
        EXPECT_EQ(status.totalPhysical, c.totalPhysical);
        EXPECT_EQ(status.availablePhysical, c.availablePhysical);
        EXPECT_EQ(status.loadPercent, c.loadPercent);
        EXPECT_EQ(status.totalPageFile, c.totalPageFile);
        EXPECT_EQ(status.availablePageFile, c.availablePageFile);
    }
}

// The virtual figures are the address space and what this process has not taken of it; a
// process larger than its limit has nothing available.
TEST(MemoryStatus, VirtualFiguresFromTheProcessStatus) {
    // VmPeak is far larger than VmSize, so taking the wrong line would show.
    const char* self = "Name:\tzarnik\nVmPeak:\t  999999 kB\nVmSize:\t   4096 kB\n";
    const MemoryStatus status = ParseMemoryStatus("", self, kUnlimitedAddressSpace);
    EXPECT_EQ(status.totalVirtual, kUnlimitedAddressSpace);
    EXPECT_EQ(status.availableVirtual, kUnlimitedAddressSpace - KiB(4096));
    // 2 MiB used of a 1 MiB limit would give -1 MiB; the result stops at 0.
    const MemoryStatus limited = ParseMemoryStatus("", "VmSize: 2048 kB\n", 1024 * 1024);
    EXPECT_EQ(limited.availableVirtual, 0);
    EXPECT_EQ(ParseMemoryStatus("", "", 0).totalVirtual, 0);
}

TEST(MemoryStatus, TheSystemAnswers) {
    const MemoryStatus status = QueryMemoryStatus();
    EXPECT_GT(status.totalPhysical, 0);
    EXPECT_LE(status.availablePhysical, status.totalPhysical);
    EXPECT_GE(status.loadPercent, 0);
    EXPECT_LE(status.loadPercent, 100);
    EXPECT_GT(status.totalVirtual, 0);
    // Strictly less, as a running process has already taken some address space.
    EXPECT_LT(status.availableVirtual, status.totalVirtual);
}

}  // namespace
}  // namespace zarnik
