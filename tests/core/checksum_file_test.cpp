#include "core/checksum_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/sha256.h"
#include "process_runner.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(Sha256, KnownVectors) {
    EXPECT_EQ(Sha256::Of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::Of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256::Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million 'a' fed in uneven pieces gives the one-piece digest.
    Sha256 sha;
    const std::string piece(999, 'a');
    std::size_t fed = 0;
    while (fed + piece.size() <= 1000000) {
        sha.Update(piece);
        fed += piece.size();
    }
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
    const std::string names[] = {"A.DAT.1", "back\\slash.2", "new\nline.3", "car\rriage.4", "blank name.5"};
    ChecksumList list;
    std::string files;
    for (const std::string& name : names) {
        WriteFile(dir / name, "bytes of " + name);
        list.portions.push_back({Sha256::Of("bytes of " + name), name});
    }
    const std::string command = "cd '" + dir.path().string() +
                                "' && sha256sum A.DAT.1 'back\\slash.2' \"$(printf 'new\\nline.3')\" "
                                "\"$(printf 'car\\rriage.4')\" 'blank name.5' > standard.txt";
    ASSERT_EQ(test::RunShell(command).exitCode, 0);
    const std::string standard = ReadFile(dir / "standard.txt");
    EXPECT_EQ(FormatChecksumFile(list), standard);

    list.original = ChecksumEntry{Sha256::Of("whole"), "A.DAT"};
    const auto path = dir / ChecksumFileName("A.DAT.");
    EXPECT_EQ(path.filename(), "A.DAT.sha256");
    ASSERT_TRUE(WriteChecksumFile(path, list));
    EXPECT_EQ(ReadFile(path), standard + "# " + Sha256::Of("whole") + "  A.DAT\n");
    const std::string check = "cd '" + dir.path().string() + "' && sha256sum --quiet -c A.DAT.sha256";
    EXPECT_EQ(test::RunShell(check).exitCode, 0);

    ChecksumList read;
    ASSERT_EQ(ReadChecksumFile(path, read), ChecksumFileStatus::Ok);
    ASSERT_EQ(read.portions.size(), list.portions.size());
    for (std::size_t i = 0; i < read.portions.size(); ++i) {
        EXPECT_EQ(read.portions[i].name, list.portions[i].name);
        EXPECT_EQ(read.portions[i].sha256, list.portions[i].sha256);
    }
    ASSERT_TRUE(read.original.has_value());
    EXPECT_EQ(read.original->name, "A.DAT");
    EXPECT_NE(read.Find("new\nline.3"), nullptr);
}

TEST(ChecksumFile, RefusesWhatItCannotRead) {
    ChecksumList list;
    const std::string hex(64, 'a');
    EXPECT_EQ(ParseChecksumFile("# a comment\n\n" + hex + " *B.1\n", list), ChecksumFileStatus::Ok);
    ASSERT_EQ(list.portions.size(), 1u);
    EXPECT_EQ(list.portions[0].name, "B.1");
    EXPECT_EQ(ParseChecksumFile(hex + "  B.1\nnot a line\n", list), ChecksumFileStatus::Malformed);
    EXPECT_EQ(ParseChecksumFile(hex.substr(1) + "  B.1\n", list), ChecksumFileStatus::Malformed);
    EXPECT_EQ(ParseChecksumFile("\\" + hex + "  B\\q.1\n", list), ChecksumFileStatus::Malformed);
    TempDir dir;
    EXPECT_EQ(ReadChecksumFile(dir / "none.sha256", list), ChecksumFileStatus::Missing);
    EXPECT_EQ(ReadChecksumFile(dir.path(), list), ChecksumFileStatus::Unreadable);
}

}  // namespace
}  // namespace zarnik
