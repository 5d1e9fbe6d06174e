// SPDX-License-Identifier: MIT
#include "core/rebuild/compare_engine.h"

#include <gtest/gtest.h>

#include <string>

#include "temp_dir.h"

namespace zarnik {
namespace {

using test::TempDir;
using test::WriteFile;

// Runs CompareFiles on pairs of small and large files and checks both the verdict and what reached
// the callbacks. Pattern supplies repeatable bytes, while Recorder notes the bar's maximum and
// progress and can ask for a cancel after a given number of progress calls. Files of unequal size
// are settled before anything is read, so the cases about reading, progress and cancelling use
// pairs whose reported sizes are equal.
std::string Pattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // The i / 7 term stretches the repeat to 896 bytes (7 * 128). Neither 4097 nor 1 << 20 is
        // a multiple of that, so a block compared with its neighbour by mistake would show a
        // difference.
        s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    }
    return s;
}

// The -1 values mean "never called", which must differ from 0 because an empty file really reports
// 0.
struct Recorder {
    std::int64_t maximum = -1;
    int progressCalls = 0;
    std::int64_t lastProgress = -1;
    int cancelAfter = -1;  // cancel requested once this many progress calls were made
    // The callbacks hold a pointer to this Recorder, so it has to outlive them. With cancelAfter
    // at -1 a cancel is never requested.
    CompareCallbacks Callbacks() {
        return {[this](std::int64_t m) { maximum = m; },
                [this](std::int64_t p) {
                    ++progressCalls;
                    lastProgress = p;
                },
                [this] { return cancelAfter >= 0 && progressCalls >= cancelAfter; }};
    }
};

TEST(CompareEngine, VerdictsOverSizesAndDifferences) {
    // Two blocks of 1 MiB and 5 bytes more, so the last read is a short one.
    constexpr std::size_t kBig = (std::size_t{1} << 20) * 2 + 5;
    struct Case {
        const char* name;
        std::string first;
        std::string second;
        CompareResult result;
    };
    std::string lastByte = Pattern(4097 * 3);
    // Flipping one bit changes the byte whatever its value was, and the size stays the same.
    lastByte.back() = static_cast<char>(lastByte.back() ^ 1);
    std::string bigLast = Pattern(kBig);
    bigLast.back() = static_cast<char>(bigLast.back() ^ 0x80);
    std::string bigFirst = Pattern(kBig);
    // Pattern starts with a zero byte, so 'x' is sure to differ.
    bigFirst.front() = 'x';
    const Case cases[] = {
        {"two empty files", "", "", CompareResult::Same},
        {"one multiple of 4097", Pattern(4097), Pattern(4097), CompareResult::Same},
        {"three blocks of 4097", Pattern(4097 * 3), Pattern(4097 * 3), CompareResult::Same},
        {"exactly one large block", Pattern(std::size_t{1} << 20), Pattern(std::size_t{1} << 20),
         CompareResult::Same},
        {"several large blocks", Pattern(kBig), Pattern(kBig), CompareResult::Same},
        {"last byte differs", Pattern(4097 * 3), lastByte, CompareResult::Different},
        {"last byte of a large file", Pattern(kBig), bigLast, CompareResult::Different},
        {"first byte of a large file", bigFirst, Pattern(kBig), CompareResult::Different},
        {"first one byte longer", Pattern(100), Pattern(99), CompareResult::Different},
        {"empty against one byte", "", "a", CompareResult::Different},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteFile(dir / "a", c.first);
        WriteFile(dir / "b", c.second);
        Recorder r;
        EXPECT_EQ(CompareFiles(dir / "a", dir / "b", r.Callbacks()), c.result) << c.name;
        // Files of equal size that differ meet neither branch: how far the bar got before the
        // difference is left open.
        if (c.first.size() != c.second.size()) {
            // Decided from the sizes: nothing read, the bar never set.
            EXPECT_EQ(r.maximum, -1) << c.name;
            EXPECT_EQ(r.progressCalls, 0) << c.name;
        } else if (c.result == CompareResult::Same) {
            EXPECT_EQ(r.maximum, static_cast<std::int64_t>(c.first.size())) << c.name;
            // Two empty files come here too and need 0 rather than -1, so progress is reported
            // even when there is nothing to compare.
            EXPECT_EQ(r.lastProgress, static_cast<std::int64_t>(c.first.size())) << c.name;
        }
    }
}

TEST(CompareEngine, FilesThatCannotBeOpenedOrRead) {
    TempDir dir;
    WriteFile(dir / "a", "abc");
    Recorder r;
    EXPECT_EQ(CompareFiles(dir / "missing", dir / "a", r.Callbacks()), CompareResult::CantOpen1);
    // With both files missing, the first one is named.
    EXPECT_EQ(CompareFiles(dir / "missing", dir / "missing2", r.Callbacks()), CompareResult::CantOpen1);
    EXPECT_EQ(CompareFiles(dir / "a", dir / "missing", r.Callbacks()), CompareResult::CantOpen2);
    // A folder opens on this system but is never a file to compare.
    EXPECT_EQ(CompareFiles(dir / "a", dir.path(), r.Callbacks()), CompareResult::CantOpen2);
    // One Recorder served all the calls above, so this covers each of them.
    EXPECT_EQ(r.progressCalls, 0);
}

TEST(CompareEngine, ReadFailures) {
    // The process's memory file opens, reports size 0 like an empty file, and fails every
    // read at offset 0.
    TempDir dir;
    // The partner must be empty as well. With any other size the verdict would be Different from
    // the sizes alone, and no read would be tried.
    WriteFile(dir / "empty", "");
    Recorder r;
    EXPECT_EQ(CompareFiles("/proc/self/mem", dir / "empty", r.Callbacks()), CompareResult::CantRead1);
    EXPECT_EQ(CompareFiles(dir / "empty", "/proc/self/mem", r.Callbacks()), CompareResult::CantRead2);
}

TEST(CompareEngine, CancelTakesEffectAfterTheBlockInHand) {
    constexpr std::size_t kBig = (std::size_t{1} << 20) * 3;
    TempDir dir;
    WriteFile(dir / "a", Pattern(kBig));
    WriteFile(dir / "b", Pattern(kBig));
    {
        Recorder r;
        r.cancelAfter = 1;
        EXPECT_EQ(CompareFiles(dir / "a", dir / "b", r.Callbacks()), CompareResult::Cancelled);
        // The cancel is seen after the first of three blocks is reported and before a second one
        // is.
        EXPECT_EQ(r.progressCalls, 1);
    }
    {
        // Cancel pressed while the last (short) block was in hand: still cancelled.
        WriteFile(dir / "c", "short");
        WriteFile(dir / "d", "short");
        Recorder r;
        r.cancelAfter = 1;
        // All five bytes were compared and found equal, yet the verdict is Cancelled and not Same.
        EXPECT_EQ(CompareFiles(dir / "c", dir / "d", r.Callbacks()), CompareResult::Cancelled);
    }
    {
        // A block that differs wins over a cancel pressed while it was in hand.
        std::string other = Pattern(kBig);
        // Byte 10 lies in the first block, the same one after which the cancel is requested.
        other[10] = static_cast<char>(other[10] ^ 1);
        WriteFile(dir / "b", other);
        Recorder r;
        r.cancelAfter = 1;
        EXPECT_EQ(CompareFiles(dir / "a", dir / "b", r.Callbacks()), CompareResult::Different);
    }
    {
        // No callbacks at all is allowed.
        EXPECT_EQ(CompareFiles(dir / "a", dir / "a", {}), CompareResult::Same);
    }
}

TEST(CompareEngine, KeysOfTheVerdicts) {
    // The keys are C strings, so EXPECT_STREQ is needed to compare their characters and not their
    // addresses.
    EXPECT_STREQ(CompareResultKey(CompareResult::Same), "CompareSame");
    EXPECT_STREQ(CompareResultKey(CompareResult::Different), "CompareDifferent");
    EXPECT_STREQ(CompareResultKey(CompareResult::CantOpen1), "CompareCantOpen1");
    EXPECT_STREQ(CompareResultKey(CompareResult::CantOpen2), "CompareCantOpen2");
    EXPECT_STREQ(CompareResultKey(CompareResult::CantRead1), "CompareCantRead1");
    EXPECT_STREQ(CompareResultKey(CompareResult::CantRead2), "CompareCantRead2");
    // This key has no "Compare" in front, so keys cannot be formed by adding a prefix to the
    // verdict's name.
    EXPECT_STREQ(CompareResultKey(CompareResult::Cancelled), "Cancelled");
}

}  // namespace
}  // namespace zarnik
