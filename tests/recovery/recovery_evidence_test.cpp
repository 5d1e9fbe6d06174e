// SPDX-License-Identifier: MIT
// Recovery files are evidence about a set, never authority over it: the set's own header, end
// marker, check value and checksum file rank first, and recovery files that describe anything
// else than the set as it stands are named and left unused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/recovery/recovery_writer.h"
#include "lang/translation_table.h"
#include "process_runner.h"
#include "recovery_fixture.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

namespace fs = std::filesystem;

std::string Q(const fs::path& p) {
    return test::ShellQuoted(p);
}

std::string Tr(std::string_view key) {
    TranslationTable table(MainTableWords());
    return table.Translate(key);
}

// A 200,000-byte file D.BIN split into 60,000-byte portions (four of them) in set/, and the
// recovery files a test gives it.
class RecoveryEvidence : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"tmp", "set", "other", "scratch"}) {
            fs::create_directories(dir / folder);
        }
        original = test::Noise(200000, 7);
    }
    test::ProcessResult Cli(const std::string& args, const fs::path& in) {
        test::ProcessOptions options;
        options.tmpDir = dir / "tmp";
        options.workDir = in;
        return test::RunCli(args, options);
    }
    // Splits `bytes` as D.BIN in `folder` with `options`; the source is gone afterwards.
    void Split(const fs::path& folder, const std::string& bytes, const std::string& options) {
        test::WriteFile(folder / "D.BIN", bytes);
        const test::ProcessResult run = Cli("split D.BIN --quiet --size 60000 " + options, folder);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        fs::remove(folder / "D.BIN");
    }
    // Every file of a folder with its bytes.
    std::map<std::string, std::string> Files(const fs::path& folder) { return test::Snapshot(folder); }
    // Copies the files of `from` whose names start with `prefix` into `to`, replacing.
    static void CopyOver(const fs::path& from, const fs::path& to, const std::string& prefix = "") {
        for (const auto& entry : fs::directory_iterator(from)) {
            if (entry.path().filename().string().starts_with(prefix)) {
                fs::copy_file(entry.path(), to / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
            }
        }
    }
    // The bytes with a change in the middle: an edit the person made before splitting again.
    std::string Edited() const {
        std::string bytes = original;
        for (std::size_t i = 90000; i < 90100; ++i) {
            bytes[i] = static_cast<char>(bytes[i] ^ 0x33);
        }
        return bytes;
    }
    std::string Rebuilt(const fs::path& folder, const std::string& portion) {
        const fs::path out = dir / "out";
        fs::remove_all(out);
        fs::create_directories(out);
        const test::ProcessResult run = Cli("rebuild --quiet " + portion + " --dest " + Q(out), folder);
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        return fs::exists(out / "D.BIN") ? test::ReadFile(out / "D.BIN") : std::string();
    }

    test::TempDir dir;
    std::string original;
};

// A set split with recovery data, edited and split again without it elsewhere, then copied
// over the old one: the old recovery files describe another split of the file. Where the set's
// own evidence can tell (a compressed stream's check value, a checksum file), they are stale:
// verify says so, the rebuild gives the newer file, and a repair changes nothing.
TEST_F(RecoveryEvidence, RecoveryFilesOfAnEarlierSplitNeverRevertTheNewerSet) {
    struct Case {
        const char* what;
        const char* options;
    };
    const std::vector<Case> cases = {
        {"compressed", "--compress fastest"},
        {"stored, with a checksum file", "--checksum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "set");
        fs::remove_all(dir / "other");
        fs::create_directories(dir / "set");
        fs::create_directories(dir / "other");
        Split(dir / "set", original, std::string(c.options) + " --recovery 2p");
        ASSERT_TRUE(fs::exists(dir / "set" / "D.BIN.par2"));
        Split(dir / "other", Edited(), c.options);
        CopyOver(dir / "other", dir / "set");
        const auto before = Files(dir / "set");

        test::ProcessResult run = Cli("verify D.BIN.1", dir / "set");
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(run.out.find(Tr("RecoveryStale")), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find(Tr("RecoveryCanRestoreMany")), std::string::npos) << run.out;

        run = Cli("repair D.BIN.1", dir / "set");
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(run.out.find(Tr("RepairSetWhole")), std::string::npos) << run.out;
        EXPECT_TRUE(Files(dir / "set") == before);

        EXPECT_TRUE(Rebuilt(dir / "set", "D.BIN.1") == Edited());
        EXPECT_TRUE(Files(dir / "set") == before);
    }
}

// A stored set without a checksum file has nothing to tell damage from a newer split of the
// same size: the recovery files are believed, and the verdict says that the set cannot tell.
// A newer split whose portions differ in size is told apart by the sizes.
TEST_F(RecoveryEvidence, AStoredSetWithoutChecksumsSaysWhatItCannotTell) {
    // The newer split is made in a folder whose name is as long as the set's: its header, and
    // so every portion, has the same size as before.
    fs::create_directories(dir / "new");
    Split(dir / "set", original, "--recovery 2p");
    Split(dir / "new", Edited(), "");
    CopyOver(dir / "new", dir / "set");
    test::ProcessResult run = Cli("verify D.BIN.2", dir / "set");
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.out.find(Tr("RecoveryUndecided").substr(2)), std::string::npos) << run.out;

    // Made in a folder with a longer name: the sizes tell the newer split apart.
    Split(dir / "other", Edited(), "");
    CopyOver(dir / "other", dir / "set");
    const auto before = Files(dir / "set");
    run = Cli("verify D.BIN.2", dir / "set");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(Tr("RecoveryStale")), std::string::npos) << run.out;
    run = Cli("repair D.BIN.2", dir / "set");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Files(dir / "set") == before);
    EXPECT_TRUE(Rebuilt(dir / "set", "D.BIN.1") == Edited());
}

// Recovery files written for the set's portions and for names that are no part of it: a
// portion after the one that holds the end marker, and NAME.exe beside NAME.1. Nothing of
// theirs is planted, and the set rebuilds.
TEST_F(RecoveryEvidence, RecoveryFilesCannotPlantFilesInTheSet) {
    Split(dir / "set", original, "");
    CopyOver(dir / "set", dir / "scratch");
    test::WriteFile(dir / "scratch" / "D.BIN.5", test::Noise(60000, 9));
    test::WriteFile(dir / "scratch" / "D.BIN.exe", "#!/bin/sh\necho planted\n" + test::Noise(60000, 10));
    struct Case {
        const char* what;
        std::vector<std::string> extra;
    };
    const std::vector<Case> cases = {
        {"a fifth portion", {"D.BIN.5"}},
        {"a fifth portion and NAME.exe", {"D.BIN.5", "D.BIN.exe"}},
        {"NAME.exe beside NAME.1", {"D.BIN.exe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(dir / "set")) {
            if (entry.path().extension() == ".par2") {
                fs::remove(entry.path());
            }
        }
        recovery::RecoveryWriteRequest request;
        request.folder = dir / "scratch";
        request.base = "D.BIN.";
        request.names = {"D.BIN.1", "D.BIN.2", "D.BIN.3", "D.BIN.4"};
        request.names.insert(request.names.end(), c.extra.begin(), c.extra.end());
        request.maxFileSize = 1 << 20;
        request.amount = {recovery::RecoveryAmount::Kind::Portions, 2};
        recovery::RecoveryWriteReport written;
        ASSERT_EQ(recovery::WriteRecoveryFiles(request, written), recovery::RecoveryWriteResult::Written);
        for (const auto& entry : fs::directory_iterator(dir / "scratch")) {
            if (entry.path().extension() == ".par2") {
                fs::copy_file(entry.path(), dir / "set" / entry.path().filename());
            }
        }
        const auto before = Files(dir / "set");

        test::ProcessResult run = Cli("verify D.BIN.1", dir / "set");
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(run.out.find("missing"), std::string::npos) << run.out;
        run = Cli("repair D.BIN.1", dir / "set");
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_TRUE(Files(dir / "set") == before);
        EXPECT_TRUE(Rebuilt(dir / "set", "D.BIN.1") == original);
    }
}

// Recovery files about something else beside a set never block it: ones made for the whole
// file before it was split, and a set renamed with its recovery files.
TEST_F(RecoveryEvidence, RecoveryFilesAboutOtherFilesDoNotBlockTheSet) {
    // Recovery files made for the file itself, under the names a set's recovery files have.
    test::WriteFile(dir / "scratch" / "D.BIN", original);
    recovery::RecoveryWriteRequest request;
    request.folder = dir / "scratch";
    request.base = "D.BIN.";
    request.names = {"D.BIN"};
    request.maxFileSize = 1 << 20;
    request.amount = {recovery::RecoveryAmount::Kind::Portions, 1};
    recovery::RecoveryWriteReport written;
    ASSERT_EQ(recovery::WriteRecoveryFiles(request, written), recovery::RecoveryWriteResult::Written);
    Split(dir / "set", original, "");
    CopyOver(dir / "scratch", dir / "set", "D.BIN.");
    ASSERT_TRUE(fs::exists(dir / "set" / "D.BIN.par2"));

    test::ProcessResult run = Cli("verify D.BIN.1", dir / "set");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(Tr("RecoveryNotOwn")), std::string::npos) << run.out;
    run = Cli("rebuild D.BIN.1 --dest " + Q(dir / "out2"), dir / "set");
    EXPECT_NE(run.err.find(Tr("RecoveryNotOwn")), std::string::npos) << run.err;
    run = Cli("repair D.BIN.1", dir / "set");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(Tr("RepairSetWhole")), std::string::npos) << run.out;
    EXPECT_TRUE(Rebuilt(dir / "set", "D.BIN.1") == original);

    // A set that is not whole: the repair fails and says why; nothing is changed.
    fs::remove(dir / "set" / "D.BIN.3");
    const auto before = Files(dir / "set");
    run = Cli("repair D.BIN.1", dir / "set");
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("Error 40"), std::string::npos) << run.err;
    EXPECT_TRUE(Files(dir / "set") == before);

    // A set split with recovery data and renamed, recovery files and all.
    fs::remove_all(dir / "set");
    fs::create_directories(dir / "set");
    Split(dir / "set", original, "--recovery 1p");
    for (const auto& entry : fs::directory_iterator(dir / "set")) {
        const std::string name = entry.path().filename().string();
        fs::rename(entry.path(), dir / "set" / ("E" + name.substr(1)));
    }
    run = Cli("verify E.BIN.1", dir / "set");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(Tr("RecoveryNotOwn")), std::string::npos) << run.out;
    EXPECT_TRUE(Rebuilt(dir / "set", "E.BIN.1") == original);
}

// A restored NAME.exe may be run only when what stands before its header is one of our own
// self-rebuilders; one that recovery files describe with other bytes is restored without it.
TEST_F(RecoveryEvidence, ARestoredSelfRebuilderRunsOnlyWhenItsStubIsOurs) {
    Split(dir / "set", original, "--self-rebuilding --recovery 1p");
    ASSERT_TRUE(fs::exists(dir / "set" / "D.BIN.exe"));
    const std::string exe = test::ReadFile(dir / "set" / "D.BIN.exe");
    fs::remove(dir / "set" / "D.BIN.exe");
    test::ProcessResult run = Cli("repair D.BIN.2", dir / "set");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    ASSERT_TRUE(test::ReadFile(dir / "set" / "D.BIN.exe") == exe);
    EXPECT_NE(fs::status(dir / "set" / "D.BIN.exe").permissions() & fs::perms::owner_exec, fs::perms::none);

    // The same set whose first portion's stub was swapped before the recovery files were made.
    std::string swapped = exe;
    for (std::size_t i = 0; i < 64; ++i) {
        swapped[i] = 'x';
    }
    test::WriteFile(dir / "set" / "D.BIN.exe", swapped);
    for (const auto& entry : fs::directory_iterator(dir / "set")) {
        if (entry.path().extension() == ".par2") {
            fs::remove(entry.path());
        }
    }
    recovery::RecoveryWriteRequest request;
    request.folder = dir / "set";
    request.base = "D.BIN.";
    request.names = {"D.BIN.exe", "D.BIN.2", "D.BIN.3", "D.BIN.4"};
    request.maxFileSize = 1 << 20;
    request.amount = {recovery::RecoveryAmount::Kind::Portions, 1};
    recovery::RecoveryWriteReport written;
    ASSERT_EQ(recovery::WriteRecoveryFiles(request, written), recovery::RecoveryWriteResult::Written);
    fs::remove(dir / "set" / "D.BIN.exe");
    run = Cli("repair D.BIN.2", dir / "set");
    ASSERT_TRUE(fs::exists(dir / "set" / "D.BIN.exe")) << run.out << run.err;
    EXPECT_TRUE(test::ReadFile(dir / "set" / "D.BIN.exe") == swapped);
    EXPECT_EQ(fs::status(dir / "set" / "D.BIN.exe").permissions() &
                  (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec),
              fs::perms::none);
}

// A lost first portion is said in the set's own words, never as a problem of rights, with what
// the recovery files can do; a name of which nothing at all is there is trouble, on stderr.
TEST_F(RecoveryEvidence, ALostFirstPortionIsSaidToBeMissing) {
    Split(dir / "set", original, "--recovery 1p");
    fs::remove(dir / "set" / "D.BIN.1");
    test::ProcessResult run = Cli("verify D.BIN.2", dir / "set");
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("Portion 1 (D.BIN.1) is missing; the recovery files can rebuild it."),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("permissions"), std::string::npos) << run.out;
    run = Cli("verify D.BIN.2 --lang fr", dir / "set");
    EXPECT_NE(run.out.find("Le morceau 1 (D.BIN.1) manque"), std::string::npos) << run.out;
    run = Cli("verify NOTHERE.1", dir / "set");
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Portion 1 (NOTHERE.1) is missing."), std::string::npos) << run.err;
}

}  // namespace
}  // namespace zarnik
