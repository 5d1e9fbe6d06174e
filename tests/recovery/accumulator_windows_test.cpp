// SPDX-License-Identifier: MIT
// Recovery data made a window of recovery slices at a time, file by file, with room asked for
// before each file: the same files as those made from the finished portions at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/recovery/md5.h"
#include "core/recovery/recovery_accumulator.h"
#include "core/recovery/recovery_layout.h"
#include "recovery_fixture.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;
using namespace recovery;

// Gives bare file names in the order FindRecoveryFiles returns them, so that the contents of two
// different folders can be compared directly.
std::vector<std::string> RecoveryNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::path& path : FindRecoveryFiles(folder, "NAME.")) {
        names.push_back(path.filename().string());
    }
    return names;
}

struct WindowCase {
    const char* name;
    // Multiplied below by the bytes one slice takes in memory, to give the limit passed to
    // StartInWindows.
    std::size_t rowsInMemory;  // recovery slices a window holds
    RecoveryAmount amount;
};

// The cases range from the smallest window to one far larger than the number of slices made. The
// middle one has windows ending inside a recovery file, which then has to be continued by the next
// window.
const WindowCase kWindowCases[] = {
    {"one slice at a time", 1, {RecoveryAmount::Kind::Portions, 2}},
    {"windows that cut recovery files in two", 3, {RecoveryAmount::Kind::Percent, 50}},
    {"all in one window", 100000, {RecoveryAmount::Kind::Portions, 1}},
};

TEST(RecoveryWindows, GiveTheFilesMadeFromTheFinishedPortions) {
    for (const WindowCase& c : kWindowCases) {
        SCOPED_TRACE(c.name);
        TempDir whole, windows;
        RecoveredSet set;
        set.folder = whole.path();
        // The reference: the same portions and the same amount, with the recovery files made in
        // one go from the finished set.
        set.Write(5, 40000, 12345, false, c.amount);
        ASSERT_EQ(set.result, RecoveryWriteResult::Written);

        RecoveryWriteRequest request;
        request.folder = windows.path();
        request.base = "NAME.";
        request.names = set.names;
        request.maxFileSize = 40000;
        request.amount = c.amount;
        std::vector<std::pair<std::string, std::uint64_t>> asked;
        request.roomFor = [&](const std::string& name, std::uint64_t size) {
            // Each file is let go before room is made for the next.
            EXPECT_TRUE(asked.empty() || fs::exists(windows / asked.back().first));
            // Noted in the order of the calls. The last entry is the file that must be in place
            // when the next request comes.
            asked.emplace_back(name, size);
            return true;
        };
        std::vector<RecoveryAccumulator::Input> inputs;
        for (const std::string& name : set.names) {
            const std::string& bytes = set.contents[name];
            // Each input is announced by name, size and the MD5 of its first kFirstBytes bytes,
            // before any data is added. For a shorter portion substr simply stops at its end.
            inputs.push_back({name, bytes.size(), Md5::Of(bytes.substr(0, kFirstBytes))});
        }
        RecoveryAccumulator accumulator;
        // 40000 / 16 = 2500 bytes a slice, rounded up to a multiple of 64: 2563 / 64 * 64 = 2560.
        // Three rows therefore get 7680 bytes.
        ASSERT_TRUE(
            accumulator.StartInWindows(request, inputs, c.rowsInMemory * ((40000 / 16 + 63) / 64 * 64)));
        RecoveryWriteReport report;
        std::uint32_t windowsMade = 0;
        // Every window needs all the portions again, as each recovery slice is computed from the
        // whole set.
        do {
            ++windowsMade;
            // Each file's bytes in two calls, the files in reverse order.
            for (std::size_t f = set.names.size(); f-- > 0;) {
                const std::string& bytes = set.contents[set.names[f]];
                const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
                // 777 is odd, so the cut falls inside a 16-bit word and the accumulator has to
                // carry half a word over to the next call.
                accumulator.Add(f, data, 777);
                // The length is unsigned, so this needs portions of at least 777 bytes.
                accumulator.Add(f, data + 777, bytes.size() - 777);
            }
            // The same report is passed for each window and compared with the reference only after
            // the last one.
            ASSERT_EQ(accumulator.WriteWindow(request, report), RecoveryWriteResult::Written);
        } while (accumulator.NextWindow());
        EXPECT_EQ(windowsMade, accumulator.Windows());
        EXPECT_EQ(report.recoverySlices, set.written.recoverySlices);
        EXPECT_EQ(report.files, set.written.files);

        const std::vector<std::string> names = RecoveryNames(whole.path());
        ASSERT_EQ(RecoveryNames(windows.path()), names);
        // Room is asked for once per file, even when a file is spread over two windows.
        ASSERT_EQ(asked.size(), names.size());
        for (const auto& [name, size] : asked) {
            // The size announced to roomFor must be the exact final size, as the caller decides on
            // free space by it.
            EXPECT_EQ(fs::file_size(windows / name), size) << name;
            EXPECT_TRUE(ReadFile(windows / name) == ReadFile(whole / name)) << name;
        }
    }
}

// Room refused for a file: the files placed before it stay (they are on another disk by
// then), the refused one is never made.
TEST(RecoveryWindows, RoomRefusedStopsBeforeTheFile) {
    TempDir whole, windows;
    RecoveredSet set;
    set.folder = whole.path();
    set.Write(4, 30000, 5000, false, {RecoveryAmount::Kind::Portions, 2});
    RecoveryWriteRequest request;
    request.folder = windows.path();
    request.base = "NAME.";
    request.names = set.names;
    request.maxFileSize = 30000;
    request.amount = {RecoveryAmount::Kind::Portions, 2};
    int calls = 0;
    // Grants the first request and refuses from the second on.
    request.roomFor = [&](const std::string&, std::uint64_t) { return ++calls < 2; };
    std::vector<RecoveryAccumulator::Input> inputs;
    for (const std::string& name : set.names) {
        const std::string& bytes = set.contents[name];
        inputs.push_back({name, bytes.size(), Md5::Of(bytes.substr(0, kFirstBytes))});
    }
    RecoveryAccumulator accumulator;
    // Without a third argument the default memory limit applies.
    ASSERT_TRUE(accumulator.StartInWindows(request, inputs));
    for (std::size_t f = 0; f < set.names.size(); ++f) {
        const std::string& bytes = set.contents[set.names[f]];
        accumulator.Add(f, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    }
    RecoveryWriteReport report;
    EXPECT_EQ(accumulator.WriteWindow(request, report), RecoveryWriteResult::Cancelled);
    // The index file was the first to be asked for and stays. The first volume was refused, so no
    // trace of it may be found.
    EXPECT_EQ(RecoveryNames(windows.path()), std::vector<std::string>{"NAME.par2"});
}

}  // namespace
}  // namespace zarnik::test
