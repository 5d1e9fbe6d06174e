// SPDX-License-Identifier: MIT
// The recovery files, the checks and the repairs come out byte for byte the same whatever the
// number of threads that make them and whatever CPUs the process may use.

#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "commands/recovery_companion.h"
#include "core/format/format.h"
#include "core/recovery/recovery_check.h"
#include "core/recovery/recovery_repair.h"
#include "core/recovery/recovery_set.h"
#include "core/recovery/recovery_writer.h"
#include "core/split/split_engine.h"
#include "fake_drives.h"
#include "lang/translation_table.h"
#include "noise.h"
#include "process_runner.h"
#include "scripted_host.h"
#include "temp_dir.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;
using recovery::RecoveryAmount;

// Every file of a folder by name, with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = ReadFile(entry.path());
    }
    return files;
}

// Counts by the .par2 suffix. The tests ask for more than one such file before they trust a
// comparison, since two sets without any recovery files would compare equal as well.
std::size_t RecoveryFilesIn(const std::map<std::string, std::string>& files) {
    std::size_t count = 0;
    for (const auto& [name, bytes] : files) {
        count += name.ends_with(".par2") ? 1 : 0;
    }
    return count;
}

// One split to try: the source size, the portion size, whether the first portion rebuilds the set,
// and how much recovery data to make. The name serves only as the trace label of a failure.
struct SetShape {
    const char* name;
    std::size_t size;
    std::int64_t portionSize;
    bool selfRebuilding;
    RecoveryAmount amount;
};

// The repair test takes the last entry by its index, so a reordering changes what it covers. It
// needs portions numbered 2 and 4 to exist and enough recovery data for the loss of one and the
// damage of the other.
const SetShape kShapes[] = {
    {"many portions, one lost", 1300000, 60000, false, {RecoveryAmount::Kind::Portions, 1}},
    {"a few large portions, a share", 2500000, 700000, false, {RecoveryAmount::Kind::Percent, 30}},
    {"self-rebuilding first portion, two lost", 900000, 150000, true, {RecoveryAmount::Kind::Portions, 2}},
};

// The set a split makes with `threads` threads, the recovery data taken as it is written.
std::map<std::string, std::string> SplitWith(const SetShape& shape, int threads, const fs::path& source) {
    TempDir set;
    ScriptedHost host;
    FakeDrives drives;
    // The shift starts from a 64-bit one because shifting a 32-bit int by 32 is undefined. The
    // result, 4294967296, is far above the size of any shape.
    drives.Add(set.path(), DriveType::Fixed, std::int64_t{1} << 32);
    TranslationTable table{MainTableWords()};
    TempFileRecord record;
    EngineContext ctx{host, drives, table, ZARNIK_BIN_DIR, record};
    SplitRequest request;
    request.source = source;
    request.destination = set.path();
    request.portionSize = shape.portionSize;
    request.progressBars = false;
    request.threads = threads;
    request.selfRebuilding = shape.selfRebuilding;
    request.recovery = shape.amount;
    // Built from the same request and context as the split and handed to it by pointer, so it has
    // to live until the split has returned and the question about one pass has been asked.
    RecoveryCompanion companion(request, ctx);
    EXPECT_EQ(SplitFile(request, ctx, nullptr, &companion), SplitOutcome::Completed);
    // Keeps this path different from RereadWith: if the data had been taken in a later pass over
    // the portions, comparing the two would show much less.
    EXPECT_TRUE(companion.MadeInOnePass());
    return Contents(set.path());
}

// The recovery files made from the finished portions of `files` on `threads` threads.
std::map<std::string, std::string> RereadWith(const std::map<std::string, std::string>& files,
                                              std::int64_t portionSize, RecoveryAmount amount, int threads) {
    TempDir again;
    std::vector<std::pair<std::int64_t, std::string>> portions;
    for (const auto& [name, bytes] : files) {
        // Only names that parse as portions are copied, so the recovery files of the split stay
        // behind and the writer has to make its own in the new folder.
        if (const auto number = ParsePortionName(name, "DATA.BIN.")) {
            WriteFile(again / name, bytes);
            portions.emplace_back(*number, name);
        }
    }
    // The map is ordered by name, which puts DATA.BIN.10 before DATA.BIN.2. Sorting the pairs by
    // number restores the order of the portions before their names go into the request.
    std::sort(portions.begin(), portions.end());
    recovery::RecoveryWriteRequest request;
    request.folder = again.path();
    request.base = "DATA.BIN.";
    for (const auto& [number, name] : portions) {
        request.names.push_back(name);
    }
    request.maxFileSize = static_cast<std::uint64_t>(portionSize);
    request.amount = amount;
    request.threads = threads;
    recovery::RecoveryWriteReport report;
    EXPECT_EQ(recovery::WriteRecoveryFiles(request, report), recovery::RecoveryWriteResult::Written);
    return Contents(again.path());
}

// The set split on one thread is the reference for each shape. Splits on more threads must equal
// it as a whole folder, and recovery files made afterwards from its portions must equal those in
// it.
TEST(RecoveryThreads, SameFilesWhateverTheThreadCount) {
    // hardware_concurrency may return 0 when it can't tell, and on a small machine it gives 1 or
    // 2. The floor of 3 keeps this count different from the two fixed ones.
    const int many = std::max(3, static_cast<int>(std::thread::hardware_concurrency()));
    for (const SetShape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        TempDir src;
        WriteFile(src / "DATA.BIN", Noise(shape.size, static_cast<std::uint32_t>(shape.size)));
        const auto one = SplitWith(shape, 1, src / "DATA.BIN");
        ASSERT_GT(RecoveryFilesIn(one), 1u);
        for (const int threads : {2, many}) {
            SCOPED_TRACE(threads);
            // Compared as a plain truth value, because EXPECT_EQ would print both maps, with
            // megabytes of binary data, on a failure.
            EXPECT_TRUE(SplitWith(shape, threads, src / "DATA.BIN") == one) << "split on threads";
        }
        // From the finished portions, on any number of threads: the same files again.
        for (const int threads : {1, 2, many}) {
            SCOPED_TRACE(threads);
            const auto reread = RereadWith(one, shape.portionSize, shape.amount, threads);
            // The loop below walks only over the files made again, so a recovery file missing
            // among them would go unnoticed there. Equal counts close that gap.
            EXPECT_EQ(RecoveryFilesIn(reread), RecoveryFilesIn(one));
            for (const auto& [name, bytes] : reread) {
                // The count is tested first because at() throws on a name the reference doesn't
                // have.
                EXPECT_TRUE(one.count(name) == 1 && one.at(name) == bytes) << name;
            }
        }
    }
}

// Every round starts from a fresh copy of the same set, harms it in the same way and repairs it.
// The findings must agree between rounds, and the repaired folder must equal the set as it was
// made.
TEST(RecoveryThreads, CheckAndRepairTheSameOnAnyThreadCount) {
    const SetShape& shape = kShapes[2];
    TempDir src;
    WriteFile(src / "DATA.BIN", Noise(shape.size, 77));
    const auto made = SplitWith(shape, 2, src / "DATA.BIN");
    std::string lastLost;
    for (const int threads : {1, 2, 5}) {
        SCOPED_TRACE(threads);
        TempDir dir;
        for (const auto& [name, bytes] : made) {
            WriteFile(dir / name, bytes);
        }
        // One portion missing, one damaged in its middle.
        fs::remove(dir / "DATA.BIN.2");
        std::string damaged = made.at("DATA.BIN.4");
        damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x41);
        WriteFile(dir / "DATA.BIN.4", damaged);
        recovery::RecoverySet set;
        ASSERT_EQ(recovery::LoadRecoverySet(dir.path(), "DATA.BIN.", set), recovery::RecoveryLoad::Ok);
        recovery::RecoveryCheck check;
        ASSERT_TRUE(recovery::CheckProtectedFiles(set, dir.path(), check, {}, threads));
        // The lookup below uses one index for both lists, so they must have the same length.
        ASSERT_EQ(check.files.size(), set.files.size());
        std::string states;
        for (const recovery::FileCheck& file : check.files) {
            // Puts each file's state and its number of bad slices into one string, so that a
            // single comparison covers the findings for the whole set.
            states += std::to_string(static_cast<int>(file.state)) + ":" +
                      std::to_string(file.badSlices.size()) + " ";
        }
        // Empty only in the first round, which has nothing to compare with. Each later round is
        // held against the one before it.
        if (!lastLost.empty()) {
            EXPECT_EQ(states, lastLost);
        }
        lastLost = states;
        // A name that isn't in the set comes out as Intact, which fails both expectations below
        // instead of passing unnoticed.
        const auto stateOf = [&](const std::string& name) {
            for (std::size_t f = 0; f < set.files.size(); ++f) {
                if (set.files[f].name == name) {
                    return check.files[f].state;
                }
            }
            return recovery::FileCheck::State::Intact;
        };
        EXPECT_EQ(stateOf("DATA.BIN.2"), recovery::FileCheck::State::Missing);
        EXPECT_EQ(stateOf("DATA.BIN.4"), recovery::FileCheck::State::Damaged);
        recovery::RepairRequest request;
        request.folder = dir.path();
        request.threads = threads;
        recovery::RepairReport report;
        ASSERT_EQ(recovery::RepairProtectedFiles(set, check, request, report),
                  recovery::RepairResult::Repaired);
        // Compares the whole folder, so a leftover temporary file or a changed recovery file fails
        // here just as a wrong portion does.
        EXPECT_TRUE(Contents(dir.path()) == made);
    }
}

// zarnik-cli started from a thread that may use one CPU, and from one that may use them all.
ProcessResult CliOn(const std::vector<int>& cpus, const std::string& args) {
    ProcessResult result;
    // The CPU mask belongs to a thread and is inherited by what it starts. A thread of its own
    // takes the narrowed mask with it when it ends, and the test's thread keeps its own. The join
    // comes before the return because the lambda writes to the local result.
    std::thread([&] {
        if (!cpus.empty()) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (const int cpu : cpus) {
                CPU_SET(cpu, &set);
            }
            // Zero means the calling thread. A failed assertion leaves only the lambda, so the
            // program isn't started and the result stays as it was constructed.
            ASSERT_EQ(::sched_setaffinity(0, sizeof(set), &set), 0);
        }
        result = RunCli(args);
    }).join();
    return result;
}

TEST(RecoveryThreads, TheTerminalProgramMakesTheSameFilesOnOneCpuAsOnAll) {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    ASSERT_EQ(::sched_getaffinity(0, sizeof(mine), &mine), 0);
    int first = 0;
    // CPU 0 may be outside the mask, for example in a container, and pinning to it would then
    // fail. The search takes the first CPU this thread may really use.
    while (!CPU_ISSET(first, &mine)) {
        ++first;
    }
    TempDir src, pinned, all;
    WriteFile(src / "DATA.BIN", Noise(1700000, 5));
    for (const std::string amount : {"1p", "20"}) {
        SCOPED_TRACE(amount);
        for (const auto& [folder, cpus] :
             {std::pair{pinned.path(), std::vector<int>{first}}, std::pair{all.path(), std::vector<int>{}}}) {
            // The second amount is split into the same two folders, hence --overwrite. Both
            // folders go through the same runs in the same order, so they can still be compared.
            const ProcessResult split =
                CliOn(cpus, "split " + ShellQuoted(src / "DATA.BIN") + " --dest " + ShellQuoted(folder) +
                                " --size 100000 --recovery " + amount + " --overwrite --quiet");
            ASSERT_EQ(split.exitCode, 0) << split.out << split.err;
        }
        const auto one = Contents(pinned.path());
        EXPECT_GT(RecoveryFilesIn(one), 1u);
        EXPECT_TRUE(one == Contents(all.path()));
    }
}

}  // namespace
}  // namespace zarnik::test
