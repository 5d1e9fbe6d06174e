// SPDX-License-Identifier: MIT
#include "core/format/checksum_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include "core/format/sha256.h"
#include "process_runner.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Pins SHA-256 to fixed digests first, because the later tests build their expected text from
// Sha256::Of, and then follows a checksum list through formatting, parsing, writing and reading
// back. The last two tests keep apart two questions that LoadSetChecksum answers together: whether
// the file could be read at all, and whether its lines describe the set at hand. Tests that touch
// the disk do so in their own TempDir, so no files pass between them. One test also needs a shell
// with sha256sum.
TEST(Sha256, KnownVectors) {
    EXPECT_EQ(Sha256::Of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::Of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256::Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million 'a' fed in uneven pieces gives the one-piece digest.
    Sha256 sha;
    // SHA-256 works on 64-byte blocks and 999 is not a multiple of 64, so pieces straddle block
    // boundaries and bytes must be carried over from one Update to the next.
    const std::string piece(999, 'a');
    std::size_t fed = 0;
    while (fed + piece.size() <= 1000000) {
        sha.Update(piece);
        fed += piece.size();
    }
    // 1001 pieces fit, which is 999999 bytes, so this feeds the single byte left over.
    sha.Update(std::string(1000000 - fed, 'a'));
    EXPECT_EQ(sha.Final(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // After Final the object starts over.
    sha.Update("abc");
    EXPECT_EQ(sha.Final(), Sha256::Of("abc"));
}

// The file the standard tool writes for the same names reads back, and ours is byte for byte
// what it writes, escaped names included.
TEST(ChecksumFile, MatchesTheStandardToolAndReadsBack) {
    TempDir dir;
    // The second to fourth names hold characters that the tool escapes in its output; the blank in
    // the last one is written as it stands.
    const std::string names[] = {"A.DAT.1", "back\\slash.2", "new\nline.3", "car\rriage.4", "blank name.5"};
    ChecksumList list;
    std::string files;
    for (const std::string& name : names) {
        WriteFile(dir / name, "bytes of " + name);
        list.portions.push_back({Sha256::Of("bytes of " + name), name});
    }
    // The files are listed in the order of names, since the two outputs are compared whole. printf
    // turns \n and \r into the real characters; the shell strips newlines only at the end of
    // $(...), so the one inside the name survives.
    const std::string command = "cd '" + dir.path().string() +
                                "' && sha256sum A.DAT.1 'back\\slash.2' \"$(printf 'new\\nline.3')\" "
                                "\"$(printf 'car\\rriage.4')\" 'blank name.5' > standard.txt";
    ASSERT_EQ(test::RunShell(command).exitCode, 0);
    const std::string standard = ReadFile(dir / "standard.txt");
    EXPECT_EQ(FormatChecksumFile(list), standard);

    // Set only after the comparison above, because the line for the original is an addition that
    // sha256sum does not write.
    list.original = ChecksumEntry{Sha256::Of("whole"), "A.DAT"};
    // The set's name ends in a dot, and the result still has just one before the suffix.
    const auto path = dir / ChecksumFileName("A.DAT.");
    EXPECT_EQ(path.filename(), "A.DAT.sha256");
    ASSERT_TRUE(WriteChecksumFile(path, list));
    EXPECT_EQ(ReadFile(path), standard + "# " + Sha256::Of("whole") + "  A.DAT\n");
    // There is no file A.DAT in the folder. The check passes all the same because sha256sum skips
    // lines that start with "#".
    const std::string check = "cd '" + dir.path().string() + "' && sha256sum --quiet -c A.DAT.sha256";
    EXPECT_EQ(test::RunShell(check).exitCode, 0);

    ChecksumList read;
    ASSERT_EQ(ReadChecksumFile(path, read), ChecksumFileStatus::Ok);
    // Must stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(read.portions.size(), list.portions.size());
    for (std::size_t i = 0; i < read.portions.size(); ++i) {
        EXPECT_EQ(read.portions[i].name, list.portions[i].name);
        EXPECT_EQ(read.portions[i].sha256, list.portions[i].sha256);
    }
    ASSERT_TRUE(read.original.has_value());
    EXPECT_EQ(read.original->name, "A.DAT");
    // Find takes the real name with its newline, not the escaped form that stands in the file.
    EXPECT_NE(read.Find("new\nline.3"), nullptr);
}

TEST(ChecksumFile, RefusesWhatItCannotRead) {
    ChecksumList list;
    const std::string hex(64, 'a');
    // The star is the tool's mark for binary mode and does not belong to the name, so the name
    // comes out as B.1.
    EXPECT_EQ(ParseChecksumFile("# a comment\n\n" + hex + " *B.1\n", list), ChecksumFileStatus::Ok);
    ASSERT_EQ(list.portions.size(), 1u);
    EXPECT_EQ(list.portions[0].name, "B.1");
    EXPECT_EQ(ParseChecksumFile(hex + "  B.1\nnot a line\n", list), ChecksumFileStatus::Malformed);
    // One digit short: 63 instead of 64.
    EXPECT_EQ(ParseChecksumFile(hex.substr(1) + "  B.1\n", list), ChecksumFileStatus::Malformed);
    // The leading backslash announces an escaped name, and \q is not an escape that the format
    // knows.
    EXPECT_EQ(ParseChecksumFile("\\" + hex + "  B\\q.1\n", list), ChecksumFileStatus::Malformed);
    std::int64_t line = -1;
    EXPECT_EQ(ParseChecksumFile(hex + "  B.1\n# note\n\nnot a line\n" + hex + "  B.2\n", list, &line),
              ChecksumFileStatus::Malformed);
    EXPECT_EQ(line, 4);
    EXPECT_TRUE(list.portions.empty());
    // A file that names no portion checks nothing.
    EXPECT_EQ(ParseChecksumFile("", list, &line), ChecksumFileStatus::Malformed);
    // Zero says that no single line is to blame.
    EXPECT_EQ(line, 0);
    // The original's digest alone is not enough, because its line is not a portion line.
    EXPECT_EQ(ParseChecksumFile("# " + hex + "  B\n", list), ChecksumFileStatus::Malformed);
}

// Whatever stands under the checksum file's name is evidence: only a name with nothing under
// it is Missing, and nothing that is not a regular file is read (nor waited on).
TEST(ChecksumFile, OnlyNothingAtAllIsMissing) {
    // Links are judged by what they lead to, so a link to a folder counts as a folder. A loop or a
    // dangling link leads nowhere, but the link itself is there, which makes it Unreadable and not
    // Missing.
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        ChecksumFileStatus status;
    } cases[] = {
        {"nothing", [](const std::filesystem::path&) {}, ChecksumFileStatus::Missing},
        {"folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
         ChecksumFileStatus::NotRegular},
        {"fifo", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         ChecksumFileStatus::NotRegular},
        {"link to a folder",
         [](const std::filesystem::path& p) { std::filesystem::create_directory_symlink("/", p); },
         ChecksumFileStatus::NotRegular},
        {"link loop",
         [](const std::filesystem::path& p) { std::filesystem::create_symlink(p.filename(), p); },
         ChecksumFileStatus::Unreadable},
        {"dangling link", [](const std::filesystem::path& p) { std::filesystem::create_symlink("gone", p); },
         ChecksumFileStatus::Unreadable},
        {"unparsable line", [](const std::filesystem::path& p) { WriteFile(p, "not a line\n"); },
         ChecksumFileStatus::Malformed},
        {"empty", [](const std::filesystem::path& p) { WriteFile(p, ""); }, ChecksumFileStatus::Malformed},
    };
    for (const auto& c : cases) {
        // A new folder for each case, because every make puts its object under the same name.
        TempDir dir;
        const auto path = dir / "A.DAT.sha256";
        c.make(path);
        ChecksumList list;
        EXPECT_EQ(ReadChecksumFile(path, list), c.status) << c.name;
        // Derives the file's path from the folder and the set's name, so it must arrive at the
        // same path and status as the direct read above.
        const SetChecksum set = LoadSetChecksum(dir.path(), "A.DAT.", "A.DAT.1");
        EXPECT_EQ(set.status, c.status) << c.name;
        EXPECT_EQ(set.Present(), c.status != ChecksumFileStatus::Missing) << c.name;
        // Present and Usable are not opposites: a missing file is neither.
        EXPECT_FALSE(set.Usable()) << c.name;
        EXPECT_EQ(set.path, path) << c.name;
    }
}

// The portion lines must name this set's portions 1 to N, each once, the first as the folder
// spells it; anything else describes another set.
TEST(ChecksumFile, LinesMustDescribeTheSet) {
    const std::string hex(64, 'b');
    // The digests can all be alike because no portion is read here. The closing line names A.DAT
    // in every case, so a case that counts as another set does so on its portion lines alone.
    const auto lines = [&](std::initializer_list<const char*> names) {
        std::string text;
        for (const char* name : names) {
            text += hex + "  " + name + "\n";
        }
        return text + "# " + hex + "  A.DAT\n";
    };
    // The name of the first portion comes from the folder, which is why A.DAT.exe can stand for
    // number 1. With a number left out, two lines call for 1 and 2, so A.DAT.3 does not fit. The
    // count stays 0 when the lines are refused.
    const struct {
        const char* name;
        std::string text;
        const char* first;
        bool otherSet;
        std::int64_t count;
    } cases[] = {
        {"this set", lines({"A.DAT.1", "A.DAT.2", "A.DAT.3"}), "A.DAT.1", false, 3},
        {"self-rebuilding", lines({"A.DAT.exe", "A.DAT.2"}), "A.DAT.exe", false, 2},
        {"in any order", lines({"A.DAT.2", "A.DAT.1"}), "A.DAT.1", false, 2},
        {"another set's names", lines({"B.DAT.1", "B.DAT.2"}), "A.DAT.1", true, 0},
        {"names in another letter case", lines({"a.dat.1", "a.dat.2"}), "A.DAT.1", true, 0},
        {"first portion spelled otherwise", lines({"A.DAT.1", "A.DAT.2"}), "A.DAT.exe", true, 0},
        {"a number twice", lines({"A.DAT.1", "A.DAT.2", "A.DAT.2"}), "A.DAT.1", true, 0},
        {"a number left out", lines({"A.DAT.1", "A.DAT.3"}), "A.DAT.1", true, 0},
        {"not from the first", lines({"A.DAT.2", "A.DAT.3"}), "A.DAT.1", true, 0},
        {"a name beside the portions", lines({"A.DAT.1", "A.DAT.2", "notes.txt"}), "A.DAT.1", true, 0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir / "A.DAT.sha256", c.text);
        const SetChecksum set = LoadSetChecksum(dir.path(), "A.DAT.", c.first);
        // A list for another set is still a well-formed file: the status remains Ok and only
        // otherSet makes it unusable.
        EXPECT_EQ(set.status, ChecksumFileStatus::Ok) << c.name;
        EXPECT_EQ(set.otherSet, c.otherSet) << c.name;
        EXPECT_EQ(set.Usable(), !c.otherSet) << c.name;
        EXPECT_EQ(set.portionCount, c.count) << c.name;
    }
}

}  // namespace
}  // namespace zarnik
