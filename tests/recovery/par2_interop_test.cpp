// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lang/translation_table.h"
#include "process_runner.h"
#include "recovery_fixture.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

namespace fs = std::filesystem;

// Runs the terminal program on real files and checks its recovery data in both directions against
// the par2 tool, then its verify, repair, rebuild, split and list commands. Each test starts with
// SetUp's single DATA.BIN, usually cuts it through Split, then removes or damages portions and
// checks exit codes, messages and bytes. Portions and the original kept in memory are the
// references for what a repair or rebuild must give back. Tests that need par2 ask HavePar2 first
// and skip themselves without it.
std::string Q(const fs::path& p) {
    return '\'' + p.string() + '\'';
}

// The shell's `command -v` exits with 0 only when it finds the name, so nothing of par2 itself is
// run here.
bool HavePar2() {
    return test::RunShell("command -v par2 >/dev/null").exitCode == 0;
}

// A 5,000,000-byte file split into 1.44M portions (four of them), from the terminal program,
// in a folder of its own.
class RecoveryFromTheTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        // Scratch files and rebuilt output stay beside "set", not in it, so folder scans,
        // snapshots and listings see only the set.
        fs::create_directories(dir / "tmp");
        fs::create_directories(dir / "set");
        original = test::Noise(5000000, 42);
        test::WriteFile(dir / "set" / "DATA.BIN", original);
    }
    test::ProcessResult Cli(const std::string& args) {
        test::ProcessOptions options;
        options.tmpDir = dir / "tmp";
        options.workDir = dir / "set";
        return test::RunCli(args, options);
    }
    test::ProcessResult Shell(const std::string& command) {
        test::ProcessOptions options;
        options.workDir = dir / "set";
        return test::RunShell(command, options);
    }
    // Reads four fixed names, so it does not suit a self-rebuilding set, whose first portion is
    // DATA.BIN.exe.
    std::map<std::string, std::string> Portions() {
        std::map<std::string, std::string> portions;
        for (int n = 1; n <= 4; ++n) {
            const std::string name = "DATA.BIN." + std::to_string(n);
            portions[name] = test::ReadFile(dir / "set" / name);
        }
        return portions;
    }
    // Returns void because ASSERT_EQ can only be used in such a function. On success the source
    // file is gone, so a test that splits again must first write `original` back.
    void Split(const std::string& options) {
        const test::ProcessResult run = Cli("split DATA.BIN --quiet " + options);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        fs::remove(dir / "set" / "DATA.BIN");
    }

    test::TempDir dir;
    std::string original;
};

TEST_F(RecoveryFromTheTerminal, Par2VerifiesAndRepairsASetOfOurs) {
    if (!HavePar2()) {
        GTEST_SKIP() << "par2 is not installed";
    }
    Split("--recovery 2p");
    const auto portions = Portions();
    // Recovery files are held to the portion size as well: each file in the folder must fit in
    // 1,457,664 bytes.
    for (const auto& entry : fs::directory_iterator(dir / "set")) {
        EXPECT_LE(fs::file_size(entry.path()), 1457664u) << entry.path();
    }
    test::ProcessResult run = Shell("par2 verify DATA.BIN.par2");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;

    // The last portion holds 5,000,000 - 3 * 1,457,664 = 627,008 bytes, or 7 slices of 91,104.
    // With portion 1's 16 slices and the one damaged in portion 2, 24 are lost, within two
    // portions' worth of 32.
    fs::remove(dir / "set" / "DATA.BIN.1");
    fs::remove(dir / "set" / "DATA.BIN.4");
    test::DamageByte(dir / "set" / "DATA.BIN.2", 700000);
    run = Shell("par2 repair DATA.BIN.par2");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Portions() == portions) << "the portions are not the ones split";
}

TEST_F(RecoveryFromTheTerminal, ZarnikRepairsFromRecoveryFilesPar2Made) {
    if (!HavePar2()) {
        GTEST_SKIP() << "par2 is not installed";
    }
    // Split without recovery data, so that what repairs the set below can only come from par2's
    // files.
    Split("");
    const auto portions = Portions();
    // 91,104 is a sixteenth of a full portion, so the set has 3 * 16 + 7 = 55 slices and 40% gives
    // about 22 for recovery. Portion 3 and one slice of portion 1 cost 17.
    test::ProcessResult run =
        Shell("par2 create -q -s91104 -r40 DATA.BIN.par2 DATA.BIN.1 DATA.BIN.2 DATA.BIN.3 DATA.BIN.4");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    fs::remove(dir / "set" / "DATA.BIN.3");
    test::DamageByte(dir / "set" / "DATA.BIN.1", 12345);
    // Named by portion 2, the one of the first three left intact; the report must still cover the
    // whole set.
    run = Cli("verify DATA.BIN.2 --quiet");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(
        run.out.find(
            "Portion 3 (DATA.BIN.3) is missing and portion 1 (DATA.BIN.1) is damaged; the recovery files can "
            "rebuild them."),
        std::string::npos)
        << run.out;
    run = Cli("repair DATA.BIN.2 --quiet");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Portions() == portions) << "the portions are not the ones split";
}

TEST_F(RecoveryFromTheTerminal, VerifyNamesWhatIsLostAndWhatItCosts) {
    Split("--recovery 1p");
    EXPECT_NE(Cli("verify DATA.BIN.1")
                  .out.find("Recovery files: 16 recovery slices of 91104 bytes; they can restore any one "
                            "missing portion."),
              std::string::npos);
    // Two full portions need 32 slices and only 16 are there, so the report must count whole
    // portions: 2 lost, 1 covered.
    fs::remove(dir / "set" / "DATA.BIN.2");
    fs::remove(dir / "set" / "DATA.BIN.3");
    test::ProcessResult run = Cli("verify DATA.BIN.1 --quiet");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(
        run.out.find(
            "Portions 2 and 3 are missing; the recovery files cannot rebuild them: 2 portions are lost and "
            "the recovery data covers 1."),
        std::string::npos)
        << run.out;
    run = Cli("verify DATA.BIN.1 --quiet --lang fr");
    EXPECT_NE(
        run.out.find(
            "Les morceaux 2 et 3 manquent ; les fichiers de récupération ne peuvent pas les reconstruire : 2 "
            "morceaux sont perdus et les données de récupération en couvrent 1."),
        std::string::npos)
        << run.out;
    // Nothing is changed by a repair that cannot be done.
    const auto before = test::Snapshot(dir / "set");
    run = Cli("repair DATA.BIN.1 --quiet");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE((run.out + run.err).find("Zarnik Error 37"), std::string::npos) << run.out;
    EXPECT_TRUE(test::Snapshot(dir / "set") == before) << "the folder changed";

    // One portion beyond the recovery files is spoken of as one.
    test::WriteFile(dir / "set" / "DATA.BIN", original);
    // --overwrite is needed because portions 1 and 4 of the first split still hold their names. An
    // amount of 5 without the "p" gives fewer than the 16 slices of a full portion, hence a
    // coverage of 0.
    Split("--recovery 5 --overwrite");
    fs::remove(dir / "set" / "DATA.BIN.2");
    run = Cli("verify DATA.BIN.1 --quiet");
    EXPECT_NE(
        run.out.find(
            "Portion 2 (DATA.BIN.2) is missing; the recovery files cannot rebuild it: 1 portion is lost "
            "and the recovery data covers 0."),
        std::string::npos)
        << run.out;
}

TEST_F(RecoveryFromTheTerminal, RebuildOfARepairableSetSuggestsTheRepair) {
    Split("--recovery 1p --self-rebuilding");
    // The self-rebuilder is itself portion 1, so the commands below have to start from another
    // portion.
    fs::remove(dir / "set" / "DATA.BIN.exe");
    test::ProcessResult run = Cli("rebuild DATA.BIN.3 --quiet --output " + Q(dir / "out"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Portion 1 (DATA.BIN.exe) is missing; the recovery files can rebuild it."),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("zarnik-cli repair"), std::string::npos) << run.err;
    run = Cli("repair DATA.BIN.3");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Restored: DATA.BIN.exe"), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(dir / "set" / "DATA.BIN.exe"));
    // The repaired file is a new one, so its mode has to be set again: executable by its owner,
    // but not writable by others.
    EXPECT_NE(fs::status(dir / "set" / "DATA.BIN.exe").permissions() & fs::perms::owner_exec, fs::perms::none)
        << "the restored self-rebuilder can be run again";
    EXPECT_EQ(fs::status(dir / "set" / "DATA.BIN.exe").permissions() & fs::perms::others_write,
              fs::perms::none);
    // The same command that failed before the repair must now succeed, with nothing else changed
    // in between.
    run = Cli("rebuild DATA.BIN.3 --quiet --output " + Q(dir / "out"));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(test::ReadFile(dir / "out"), original);
}

// A stored set has no check value of its own; its recovery files are one. A portion they
// find damaged (its length unchanged) never makes a rebuilt file.
TEST_F(RecoveryFromTheTerminal, RebuildNeverUsesAPortionTheRecoveryFilesFindDamaged) {
    Split("--recovery 1p");
    std::string third = test::ReadFile(dir / "set" / "DATA.BIN.3");
    // Flips a single bit and keeps the length, so neither a size check nor a missing name can
    // reveal the damage.
    third[5000] = static_cast<char>(third[5000] ^ 0x20);
    test::WriteFile(dir / "set" / "DATA.BIN.3", third);
    const test::ProcessResult run = Cli("rebuild DATA.BIN.1 --quiet --output " + Q(dir / "out"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Portion 3 (DATA.BIN.3) is damaged; the recovery files can rebuild it."),
              std::string::npos)
        << run.err;
    // Refusing is not enough: no partial output may be left under the requested name either.
    EXPECT_FALSE(fs::exists(dir / "out"));
}

// Recovery files change nothing for the rest: the set lists and rebuilds as before.
TEST_F(RecoveryFromTheTerminal, ASetWithRecoveryFilesListsAndRebuildsAsBefore) {
    // The listing shows the first portion's time: both splits get the same one, so that the
    // comparison does not depend on how long the second split took.
    const auto listedTime = fs::file_time_type::clock::now();
    Split("");
    fs::last_write_time(dir / "set" / "DATA.BIN.1", listedTime);
    const std::string listed = Cli("list .").out;
    test::WriteFile(dir / "set" / "DATA.BIN", original);
    Split("--recovery 10 --overwrite");
    EXPECT_TRUE(fs::exists(dir / "set" / "DATA.BIN.par2"));
    // The second split wrote portion 1 anew, so its time is set once more before the listings are
    // compared.
    fs::last_write_time(dir / "set" / "DATA.BIN.1", listedTime);
    EXPECT_EQ(Cli("list .").out, listed);
    const test::ProcessResult run = Cli("rebuild DATA.BIN.1 --output " + Q(dir / "out"));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(test::ReadFile(dir / "out"), original);
}

TEST_F(RecoveryFromTheTerminal, RecoveryNeedsAValidAmountAndRecoveryFilesToRepair) {
    // Calls Cli directly because Split expects success and would delete DATA.BIN, which the repair
    // below names while no recovery files exist.
    test::ProcessResult run = Cli("split DATA.BIN --quiet --recovery 150");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--recovery"), std::string::npos);
    run = Cli("repair DATA.BIN --quiet");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE((run.out + run.err).find("Zarnik Error 35"), std::string::npos) << run.out << run.err;
}

}  // namespace
}  // namespace zarnik
