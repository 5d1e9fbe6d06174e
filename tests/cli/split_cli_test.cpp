#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lang/translation_table.h"
#include "process_runner.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct CliRun {
    int code;
    std::string out, err;
};

// Runs zarnik-cli with the given arguments, stdin closed, in a temporary folder of its own.
class Cli : public ::testing::Test {
protected:
    CliRun Exec(const std::string& args) {
        test::ProcessOptions options;
        options.tmpDir = dir / "tmp";
        const test::ProcessResult run = test::RunCli(args, options);
        return {run.exitCode, run.out, run.err};
    }
    void SetUp() override {
        std::filesystem::create_directories(dir / "tmp");
        std::filesystem::create_directories(dir / "out");
        data = std::string(100000, '\0');
        for (std::size_t i = 0; i < data.size(); ++i) {
            data[i] = static_cast<char>((i * 7919) >> 3);
        }
        WriteFile(dir / "REPORT.DOC", data);
    }
    std::string Tr(const char* key, int language = 0) {
        TranslationTable t(MainTableWords());
        t.SetActiveLanguage(language);
        return t.Translate(key);
    }
    std::string Q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

    TempDir dir;
    std::string data;
};

TEST_F(Cli, SplitsIntoTheSourceFolderAndRefusesToOverwriteWithoutBeingTold) {
    CliRun r = Exec("split " + Q(dir / "REPORT.DOC") + " --size 60000");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, Tr("SplitOK") + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(dir / "REPORT.DOC.1").size(), 60000u);
    const std::string second = ReadFile(dir / "REPORT.DOC.2");
    EXPECT_EQ(second.size(), 40000u + (dir / "REPORT.DOC").string().size() + 10 + 19);

    WriteFile(dir / "REPORT.DOC.2", "mine");
    r = Exec("split " + Q(dir / "REPORT.DOC") + " --size 60000");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(Tr("Cancelled")), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "REPORT.DOC.2"), "mine");

    r = Exec("split " + Q(dir / "REPORT.DOC") +
             " --size 60000 --overwrite --compress best --threads 3 --lang fr");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, Tr("SplitOK", 1) + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));

    r = Exec("info " + Q(dir / "REPORT.DOC.1"));
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("format: 1.5"), std::string::npos);
    EXPECT_NE(r.out.find("stored path: " + (dir / "REPORT.DOC").string()), std::string::npos);
    EXPECT_NE(r.out.find("original size: 100000"), std::string::npos);
    EXPECT_NE(r.out.find("compressed: yes"), std::string::npos);
    EXPECT_NE(r.out.find("header length: " + std::to_string((dir / "REPORT.DOC").string().size() + 10)),
              std::string::npos);
}

TEST_F(Cli, RefusalsAndBadUsage) {
    struct Case {
        std::string args;
        int code;
        std::string message;  // the whole of stderr, or empty to skip
    };
    const Case cases[] = {
        {"split " + Q(dir / "REPORT.DOC") + " --size 59999", 1,
         Tr("BitTooSmall") + "60000 " + Tr("BytesText") + "\n"},
        {"split " + Q(dir / "REPORT.DOC") + " --size 59999 --lang fr", 1,
         Tr("BitTooSmall", 1) + "60000 " + Tr("BytesText", 1) + "\n"},
        {"split " + Q(dir / "NONE.DOC") + " --size 60000", 1,
         Tr("UnableOpenRead") + "\n  File: " + (dir / "NONE.DOC").string() +
             "\n  Reason: " + std::strerror(ENOENT) + "\n"},
        {"split " + Q(dir / "REPORT.DOC"), 1, Tr("FileSmallerThanPortion") + "\n"},
        {"split " + Q(dir / "REPORT.DOC") + " --size 720K", 1, Tr("FileSmallerThanPortion") + "\n"},
        {"split", 2, ""},
        {"split " + Q(dir / "REPORT.DOC") + " --size 2K", 1,
         Tr("BitTooSmall") + "60000 " + Tr("BytesText") + "\n"},
        {"split " + Q(dir / "REPORT.DOC") + " --size 2X", 2, ""},
        {"split " + Q(dir / "REPORT.DOC") + " --compress fast", 2, ""},
        {"split " + Q(dir / "REPORT.DOC") + " --lang de", 2, ""},
        {"split " + Q(dir / "REPORT.DOC") + " --size 60000 --compress best --threads 0", 2, ""},
        {"split " + Q(dir / "REPORT.DOC") + " --size 60000 --compress best --threads two", 2, ""},
        {"split " + Q(dir / "REPORT.DOC") + " --size 60000 --dest " + Q(dir / "nowhere"), 1,
         Tr("DestFolderMissing") + "\n"},
        {"split --help", 0, ""},
        {"info " + Q(dir / "REPORT.DOC"), 1, Tr("NotZarnikFile") + "\n"},
        {"info " + Q(dir / "NONE"), 1,
         Tr("UnableOpenRead") + "\n  File: " + (dir / "NONE").string() +
             "\n  Reason: " + std::strerror(ENOENT) + "\n"},
        {"info", 2, ""},
    };
    for (const Case& c : cases) {
        const CliRun r = Exec(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        if (!c.message.empty()) {
            EXPECT_EQ(r.err, c.message) << c.args;
        }
    }
    // Nothing was written by any refusal.
    EXPECT_FALSE(std::filesystem::exists(dir / "REPORT.DOC.1"));
}

TEST_F(Cli, FirstPortionThatCannotBeCreated) {
    std::filesystem::create_directories(dir / "out" / "REPORT.DOC.1");
    const CliRun r =
        Exec("split " + Q(dir / "REPORT.DOC") + " --size 60000 --dest " + Q(dir / "out") + " --overwrite");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, Tr("UnableOpenWrite") + "1" + Tr("UnableOpenWrite2") + "\n");
}

// Three 1.44M floppies' worth and 100 bytes: the third portion fills its floppy and a fourth
// takes the rest with the end marker. The list shows the set, verify finds it whole against
// its checksum file, and it rebuilds byte for byte, also from its last portion.
TEST_F(Cli, ASetOneHundredBytesOverThreeFloppiesFitsItsFloppies) {
    const std::int64_t P = 1457664;
    std::string big(static_cast<std::size_t>(3 * P + 100), '\0');
    std::uint32_t x = 99;
    for (char& c : big) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    std::filesystem::create_directories(dir / "set");
    WriteFile(dir / "BIG.BIN", big);
    CliRun r = Exec("split " + Q(dir / "BIG.BIN") + " --size 1.44M --checksum --dest " + Q(dir / "set"));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::int64_t header =
        static_cast<std::int64_t>((dir / "BIG.BIN").string().size()) + 1 + 1 + 7 + 1 + 1;
    const std::int64_t sizes[] = {P, P, P, 100 + header + 19};
    for (int n = 1; n <= 4; ++n) {
        const auto portion = dir / "set" / ("BIG.BIN." + std::to_string(n));
        EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(portion)), sizes[n - 1]) << n;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "set" / "BIG.BIN.5"));

    r = Exec("list " + Q(dir / "set"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("BIG.BIN.1\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\tBIG.BIN\t"), std::string::npos) << r.out;

    r = Exec("verify " + Q(dir / "set" / "BIG.BIN.4"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(Tr("VerifyWhole")), std::string::npos) << r.out;

    r = Exec("rebuild " + Q(dir / "set" / "BIG.BIN.4") + " --dest " + Q(dir / "out"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(ReadFile(dir / "out" / "BIG.BIN") == big);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
}

}  // namespace
}  // namespace zarnik
