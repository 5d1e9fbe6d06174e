// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "lang/translation_table.h"
#include "process_runner.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

namespace fs = std::filesystem;

struct CliRun {
    int code;
    std::string out, err;
};

std::string Q(const fs::path& p) {
    return '\'' + p.string() + '\'';
}

std::string Tr(const char* key, int language = 0) {
    TranslationTable t(MainTableWords());
    t.SetActiveLanguage(language);
    return t.Translate(key);
}

// Every entry of a folder with its size and modification time: a verify must leave it as is.
std::map<std::string, std::pair<std::int64_t, std::int64_t>> Listing(const fs::path& folder) {
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        entries[entry.path().filename().string()] = {st.st_size,
                                                     st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec};
    }
    return entries;
}

// Text that compresses to about a quarter, in varied words, so that a compressed set spans
// several portions and damage shows where it is.
std::string Words(std::size_t size, std::uint32_t seed) {
    static const char* const kWords[] = {"split ",  "portion ", "rebuild ", "marker ", "header ", "floppy ",
                                         "stream ", "verify ",  "disk ",    "zlib ",   "data ",   "check "};
    std::string text;
    while (text.size() < size) {
        seed = seed * 1664525u + 1013904223u;
        text += kWords[(seed >> 16) % 12];
        if ((seed & 3) == 0) {
            text += std::to_string(seed >> 8) + "\n";
        }
    }
    text.resize(size);
    return text;
}

class Verify : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "tmp");
        fs::create_directories(dir / "src");
        fs::create_directories(dir / "other");
    }
    CliRun Exec(const std::string& args) {
        test::ProcessOptions options;
        options.tmpDir = dir / "tmp";
        const test::ProcessResult run = test::RunCli(args, options);
        return {run.exitCode, run.out, run.err};
    }
    // Splits `data`, saved as src/NAME, into `folder` with `options`.
    void Split(const std::string& data, const fs::path& folder, const std::string& options) {
        fs::create_directories(folder);
        WriteFile(dir / "src" / "NAME.DAT", data);
        const CliRun r =
            Exec("split " + Q(dir / "src" / "NAME.DAT") + " --dest " + Q(folder) + " " + options);
        ASSERT_EQ(r.code, 0) << r.err;
    }
    TempDir dir;
};

struct Case {
    const char* name;
    bool compressed;
    bool checksum;
    std::function<void(const fs::path& set, const fs::path& other)> damage;
    int code;
    const char* key;
    std::string numbers;  // what follows the key's text
    // The verdict is against the set's checksum file: it is named, with the way past it.
    bool namesChecksum = false;
};

void FlipByte(const fs::path& file, std::int64_t offset) {
    std::string bytes = ReadFile(file);
    bytes[static_cast<std::size_t>(offset)] =
        static_cast<char>(bytes[static_cast<std::size_t>(offset)] ^ 0x20);
    WriteFile(file, bytes);
}

TEST_F(Verify, NamesTheVerdictAndThePortionAndWritesNothing) {
    const auto none = [](const fs::path&, const fs::path&) {};
    const Case cases[] = {
        {"whole stored", false, false, none, 0, "VerifyWholeUnchecked", ""},
        {"whole compressed", true, false, none, 0, "VerifyWhole", ""},
        {"whole with checksum file", false, true, none, 0, "VerifyWhole", ""},
        {"missing middle portion", false, false, [](auto& s, auto&) { fs::remove(s / "NAME.DAT.2"); }, 1,
         "VerifyGap", "2"},
        {"stray after the last", false, false,
         [](auto& s, auto&) { fs::copy_file(s / "NAME.DAT.2", s / "NAME.DAT.5"); }, 1, "VerifyStray", "5"},
        {"portion of another set, checksum file", false, true,
         [](auto& s, auto& o) {
             fs::copy_file(o / "NAME.DAT.2", s / "NAME.DAT.2", fs::copy_options::overwrite_existing);
         },
         1, "VerifyChecksumDiffers", "2", true},
        {"portion of another set, compressed", true, false,
         [](auto& s, auto& o) {
             fs::copy_file(o / "NAME.DAT.2", s / "NAME.DAT.2", fs::copy_options::overwrite_existing);
         },
         1, "VerifyDamaged", "2"},
        // A stored set without a checksum file has nothing to check its bytes against, and
        // its verdict says so instead of calling the set whole.
        {"portion of another set, stored", false, false,
         [](auto& s, auto& o) {
             fs::copy_file(o / "NAME.DAT.2", s / "NAME.DAT.2", fs::copy_options::overwrite_existing);
         },
         0, "VerifyWholeUnchecked", ""},
        {"flipped byte, stored", false, false, [](auto& s, auto&) { FlipByte(s / "NAME.DAT.2", 777); }, 0,
         "VerifyWholeUnchecked", ""},
        {"flipped byte, stored, checksum file", false, true,
         [](auto& s, auto&) { FlipByte(s / "NAME.DAT.2", 777); }, 1, "VerifyChecksumDiffers", "2", true},
        // A set whose name differs only in letter case lends no portion.
        {"missing portion, another case's set beside it", false, false,
         [](auto& s, auto& o) {
             for (const char* n : {"1", "2", "3"}) {
                 fs::copy_file(o / ("NAME.DAT." + std::string(n)), s / ("Name.dat." + std::string(n)));
             }
             fs::remove(s / "NAME.DAT.2");
         },
         1, "VerifyGap", "2"},
        // The checksum file of an earlier split of another file, left beside the set.
        {"checksum file of another split", false, false,
         [](auto& s, auto& o) { fs::copy_file(o / "NAME.DAT.sha256", s / "NAME.DAT.sha256"); }, 1,
         "VerifyChecksumDiffers", "1", true},
        {"checksum file with an unparsable line", false, true,
         [](auto& s, auto&) { WriteFile(s / "NAME.DAT.sha256", ReadFile(s / "NAME.DAT.sha256") + "x\n"); }, 1,
         "VerifyChecksumFile", "", true},
        {"checksum file is a folder", false, false,
         [](auto& s, auto&) { fs::create_directory(s / "NAME.DAT.sha256"); }, 1, "VerifyChecksumFile", "",
         true},
        {"checksum file of a set in another case", false, false,
         [](auto& s, auto& o) { fs::copy_file(o / "NAME.DAT.sha256", s / "name.dat.sha256"); }, 0,
         "VerifyWholeUnchecked", ""},
        // Damage that still decodes shows only at the check value, at the end of the set.
        {"flipped byte, compressed", true, false, [](auto& s, auto&) { FlipByte(s / "NAME.DAT.3", 777); }, 1,
         "VerifyDamaged", "3"},
        {"truncated last portion", false, false,
         [](auto& s, auto&) { fs::resize_file(s / "NAME.DAT.3", 30000); }, 1, "VerifyNoEnd", "3"},
        {"truncated last portion, compressed", true, false,
         [](auto& s, auto&) { fs::resize_file(s / "NAME.DAT.3", 100); }, 1, "VerifyNoEnd", "3"},
    };
    // Three portions of 60,000 bytes at most: stored 150,000 bytes, compressed 500,000.
    const std::string stored = Words(150000, 1);
    const std::string storedOther = Words(150000, 2);
    const std::string text = Words(500000, 3);
    const std::string textOther = Words(500000, 4);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path set = dir / ("set" + std::to_string(index));
        const fs::path other = dir / ("other" + std::to_string(index++));
        const std::string options = std::string("--size 60000") + (c.compressed ? " --compress normal" : "");
        Split(c.compressed ? text : stored, set, options + (c.checksum ? " --checksum" : ""));
        // The other set always has its checksum file, for the cases that borrow it.
        Split(c.compressed ? textOther : storedOther, other, options + " --checksum");
        ASSERT_TRUE(fs::exists(set / "NAME.DAT.3"));
        ASSERT_FALSE(fs::exists(set / "NAME.DAT.4"));
        c.damage(set, other);

        const auto setBefore = Listing(set);
        const auto tmpBefore = Listing(dir / "tmp");
        const CliRun r = Exec("verify " + Q(set / "NAME.DAT.3"));
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        const std::string verdict = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
        std::string expected = Tr(c.key) + c.numbers;
        if (c.namesChecksum) {
            expected += Tr("ChecksumFileLabel") + (set / "NAME.DAT.sha256").string();
            if (std::string(c.key) == "VerifyChecksumFile" && c.checksum) {
                expected += Tr("ChecksumLineLabel") + "5";
            }
            expected += Tr("ChecksumGoOnOption");
        }
        EXPECT_EQ(verdict, expected + "\n") << r.out;
        EXPECT_EQ(Listing(set), setBefore);
        EXPECT_EQ(Listing(dir / "tmp"), tmpBefore);
    }
}

TEST_F(Verify, ListsThePortionsReadAndSpeaksFrench) {
    Split(Words(150000, 5), dir / "set", "--size 60000");
    fs::remove(dir / "set" / "NAME.DAT.2");
    fs::remove(dir / "set" / "NAME.DAT.3");
    fs::copy_file(dir / "set" / "NAME.DAT.1", dir / "set" / "NAME.DAT.4");
    // Past the portion that holds the end marker, a number is not missing.
    fs::copy_file(dir / "set" / "NAME.DAT.1", dir / "set" / "NAME.DAT.7");
    fs::rename(dir / "set" / "NAME.DAT.4", dir / "set" / "NAME.DAT.5");
    WriteFile(dir / "set" / "NAME.DAT.5", ReadFile(dir / "set" / "NAME.DAT.5") + "Zarnik, End of File");
    const CliRun r = Exec("verify " + Q(dir / "set" / "NAME.DAT.1") + " --lang fr");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, Tr("VerifyPortionsRead", 1) + "1\n" + Tr("VerifyGap", 1) + "2, 3, 4\n");
}

// --ignore-checksum verifies the set as if its checksum file were not there.
TEST_F(Verify, IgnoresTheChecksumFileWhenAsked) {
    Split(Words(150000, 7), dir / "set", "--size 60000");
    Split(Words(150000, 8), dir / "other", "--size 60000 --checksum");
    fs::copy_file(dir / "other" / "NAME.DAT.sha256", dir / "set" / "NAME.DAT.sha256");
    const std::string portion = Q(dir / "set" / "NAME.DAT.2");
    EXPECT_EQ(Exec("verify " + portion).code, 1);
    const CliRun r = Exec("verify " + portion + " --ignore-checksum");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(Tr("VerifyWholeUnchecked") + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(Exec("verify --ignore-checksum -- " + portion).code, 0);
}

TEST_F(Verify, RefusesBadUsage) {
    EXPECT_EQ(Exec("verify").code, 2);
    EXPECT_EQ(Exec("verify a b").code, 2);
    EXPECT_EQ(Exec("verify a --lang de").code, 2);
}

// After split --checksum the standard tool passes in the set's folder, whether or not the
// original file lies there, and the original's line checks a rebuilt file.
TEST_F(Verify, ChecksumFilePassesTheStandardTool) {
    const struct {
        const char* name;
        const char* options;
        const char* first;
    } splits[] = {
        {"plain", "", "NAME.DAT.1"},
        {"compressed", " --compress fastest", "NAME.DAT.1"},
        {"self-rebuilding", " --self-rebuilding", "NAME.DAT.exe"},
    };
    int index = 0;
    for (const auto& s : splits) {
        SCOPED_TRACE(s.name);
        const fs::path set = dir / ("set" + std::to_string(index++));
        const std::string data = Words(200000, 6);
        Split(data, set, std::string("--size 60000 --checksum") + s.options);
        ASSERT_TRUE(fs::exists(set / s.first));
        const std::string sums = ReadFile(set / "NAME.DAT.sha256");
        EXPECT_NE(sums.find(std::string("  ") + s.first + "\n"), std::string::npos) << sums;
        EXPECT_EQ(test::RunShell("cd " + Q(set) + " && sha256sum --quiet -c NAME.DAT.sha256").exitCode, 0)
            << sums;
        const CliRun r = Exec("verify " + Q(set / s.first));
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(Tr("VerifyWhole") + "\n"), std::string::npos) << r.out;
        // The rebuilt file's line, behind "# ", is a line the standard tool checks too.
        WriteFile(set / "NAME.DAT", data);
        const std::string rebuilt =
            "cd " + Q(set) + " && sed -n 's/^# //p' NAME.DAT.sha256 | sha256sum --quiet -c -";
        EXPECT_EQ(test::RunShell(rebuilt).exitCode, 0) << sums;
    }
}

}  // namespace
}  // namespace zarnik
