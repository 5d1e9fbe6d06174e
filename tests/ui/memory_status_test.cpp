/*
 * Checks how the text of the kernel's memory tables becomes a MemoryStatus. The first two tests
 * hand fixed text and an address-space limit to ParseMemoryStatus, so their results depend on no
 * machine. The last one calls QueryMemoryStatus on the running system, where only relations
 * between the figures can be checked.
 */
#include <QtTest>

#include "ui/memory_status.h"

using namespace zarnik;

class MemoryStatusTest : public QObject {
    Q_OBJECT

private slots:
    // The kernel's figures are in kibibytes; the status holds bytes.
    void parsesTheKernelFigures() {
        const char* meminfo =
            "MemTotal:        65536 kB\n"
            "MemFree:          1024 kB\n"
            "MemAvailable:    16384 kB\n"
            "SwapCached:          0 kB\n"
            "SwapTotal:        8192 kB\n"
            "SwapFree:         2048 kB\n";
        // VmPeak is a decoy: the expected 4 MiB in use is VmSize, 4096 kB.
        const char* self = "Name:\tzarnik\nVmPeak:\t  999999 kB\nVmSize:\t   4096 kB\n";
        const MemoryStatus status = ParseMemoryStatus(meminfo, self, kUnlimitedAddressSpace);
        QCOMPARE(status.totalPhysical, std::int64_t{64} << 20);
        QCOMPARE(status.availablePhysical, std::int64_t{16} << 20);
        // Load counts what is not available: (64 - 16) / 64 MiB = 75%. MemFree, at 1 MiB, would
        // give 98%.
        QCOMPARE(status.loadPercent, std::int64_t{75});
        QCOMPARE(status.totalPageFile, std::int64_t{8} << 20);
        QCOMPARE(status.availablePageFile, std::int64_t{2} << 20);
        QCOMPARE(status.totalVirtual, kUnlimitedAddressSpace);
        QCOMPARE(status.availableVirtual, kUnlimitedAddressSpace - (std::int64_t{4} << 20));
    }

    // Old kernels lack MemAvailable; a process larger than its limit has nothing available.
    void missingFieldsAndLimits() {
        // MemFree stands in here: (1000 - 250) / 1000 = 75%. VmSize is 2 MiB against a 1 MiB
        // limit, so the result stops at 0 instead of going negative.
        const MemoryStatus status =
            ParseMemoryStatus("MemTotal: 1000 kB\nMemFree: 250 kB\n", "VmSize: 2048 kB\n", 1024 * 1024);
        QCOMPARE(status.availablePhysical, std::int64_t{250} * 1024);
        QCOMPARE(status.loadPercent, std::int64_t{75});
        QCOMPARE(status.totalPageFile, std::int64_t{0});
        QCOMPARE(status.availableVirtual, std::int64_t{0});
        // With no MemTotal the load must come out as 0, not as a division by zero.
        const MemoryStatus empty = ParseMemoryStatus("", "", 0);
        QCOMPARE(empty.loadPercent, std::int64_t{0});
        QCOMPARE(empty.totalPhysical, std::int64_t{0});
    }

    void theSystemAnswers() {
        const MemoryStatus status = QueryMemoryStatus();
        QVERIFY(status.totalPhysical > 0);
        QVERIFY(status.availablePhysical <= status.totalPhysical);
        QVERIFY(status.loadPercent >= 0 && status.loadPercent <= 100);
        QVERIFY(status.totalVirtual > 0);
        QVERIFY(status.availableVirtual < status.totalVirtual);
    }
};

QTEST_MAIN(MemoryStatusTest)
#include "memory_status_test.moc"
