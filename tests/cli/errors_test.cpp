// SPDX-License-Identifier: MIT
// zarnik-cli's errors as a Linux user expects them, command by command: on stderr alone, with
// exit status 2 for trouble and bad usage and 1 only for a damaged set or files that differ,
// naming the file or folder they are about, with the system's reason in the locale's language;
// and the locale's language chosen as gettext chooses it, LANGUAGE included.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lang/translation_table.h"
#include "process_runner.h"
#include "system_reason.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

std::string Tr(const char* key, int language) {
    TranslationTable t(MainTableWords());
    t.SetActiveLanguage(language);
    return t.Translate(key);
}

class Errors : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "tmp");
        std::string data(100000, '\0');
        for (std::size_t i = 0; i < data.size(); ++i) {
            data[i] = static_cast<char>((i * 7919) >> 3);
        }
        WriteFile(dir / "REPORT.DOC", data);
        WriteFile(dir / "other", data.substr(1) + "x");
        WriteFile(dir / "notes.1", "Notes, not a portion.\n");
        for (const char* folder : {"set", "cut"}) {
            fs::create_directory(dir / folder);
            ASSERT_EQ(Exec(std::string("split REPORT.DOC --size 60000 --quiet --dest ") + folder, {}).code,
                      0);
        }
        // A set whose last portion is gone: damaged, as its verify says.
        fs::remove(dir / "cut/REPORT.DOC.2");
    }
    struct Run {
        int code;
        std::string out, err;
    };
    // zarnik-cli in the test's folder under the given locale variables (none of the test's own).
    Run Exec(const std::string& args, const std::vector<std::string>& locale) {
        test::ProcessOptions options;
        options.workDir = dir.path();
        options.tmpDir = "tmp";
        options.environment = {"LC_ALL=", "LC_MESSAGES=", "LANG=", "LANGUAGE="};
        options.environment.insert(options.environment.end(), locale.begin(), locale.end());
        const test::ProcessResult run = test::RunCli(args, options);
        return {run.exitCode, run.out, run.err};
    }

    TempDir dir;
};

// Every command's failures: the status, the stream, the file or folder named, and the reason.
TEST_F(Errors, EveryCommandsFailuresTheirStatusStreamNameAndReason) {
    const std::string full = dir.path().string();
    struct Case {
        std::string args;
        int code;
        std::string key;       // the message's text in the main table; empty for the terminal's own
        std::string named;     // the file or folder the message names; empty when it is about none
        int reason;            // the system's reason under it; 0 for none
        bool verdict = false;  // a verdict on stdout instead of an error on stderr
    };
    const Case cases[] = {
        // split
        {"split missing --size 60000", 2, "SourceMissing", full + "/missing", ENOENT},
        {"split REPORT.DOC --size 10K", 2, "BitTooSmall", "", 0},
        {"split REPORT.DOC --size 60000 --dest nowhere", 2, "DestFolderMissing", full + "/nowhere", ENOENT},
        {"split REPORT.DOC --size 60000 --dest other", 2, "DestFolderMissing", full + "/other", ENOTDIR},
        {"split REPORT.DOC --size 60000 --dest set", 2, "CliFileExists", "set/REPORT.DOC.1", 0},
        {"split REPORT.DOC --parts 3", 2, "PartsTooMany1", "", 0},
        {"split REPORT.DOC --size 1.5M", 2, "", "", 0},
        // info
        {"info missing.1", 2, "UnableOpenRead", "missing.1", ENOENT},
        {"info other", 2, "NotZarnikFile", "other", 0},
        // rebuild
        {"rebuild missing.1", 2, "FirstPortionMissingOpen", "./missing.1", ENOENT},
        {"rebuild set/REPORT.DOC.1 --dest out", 2, "DestFolderMissing", "out", ENOENT},
        {"rebuild set/REPORT.DOC.1 --output nowhere/copy", 2, "DestFolderMissing", "nowhere", ENOENT},
        {"rebuild set/REPORT.DOC.1 --dest .", 2, "CliFileExists", "REPORT.DOC", 0},
        {"rebuild cut/REPORT.DOC.1 --output copy", 1, "VerifyNoEnd", "cut/REPORT.DOC.1", 0},
        // compare
        {"compare missing.1", 2, "FirstPortionMissingOpen", "./missing.1", ENOENT},
        {"compare REPORT.DOC missing", 2, "CompareCantOpen2", "missing", ENOENT},
        {"compare cut/REPORT.DOC.1", 1, "VerifyNoEnd", "cut/REPORT.DOC.1", 0},
        {"compare REPORT.DOC other", 1, "CompareDifferent", "", 0, true},
        // list and search
        {"list nowhere", 2, "", "nowhere", ENOENT},
        {"list other", 2, "", "other", 0},
        {"search nowhere", 2, "", "nowhere", ENOENT},
        // verify
        {"verify missing.1", 2, "VerifyFirstMissing", "./missing.1", ENOENT},
        {"verify notes.1", 2, "NotZarnikFile", "notes.1", 0},
        // A verdict, which names the portions by their numbers.
        {"verify cut/REPORT.DOC.1", 1, "VerifyNoEnd", "", 0, true},
        // repair
        {"repair missing.1", 2, "UnableOpenRead", "missing.1", ENOENT},
        {"repair set/REPORT.DOC.1", 2, "RepairNoRecoveryFiles", "set/REPORT.DOC.par2", ENOENT},
    };
    // French by the locale alone, as a French user's terminal has it.
    const std::vector<std::string> french = {"LANG=fr_FR.UTF-8"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Run r = Exec(c.args, french);
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        const std::string& said = c.verdict ? r.out : r.err;
        EXPECT_EQ(c.verdict ? r.err : r.out, "");
        ASSERT_FALSE(said.empty());
        if (!c.verdict) {
            EXPECT_TRUE(said.starts_with("zarnik-cli: ")) << said;
        }
        if (!c.key.empty()) {
            EXPECT_NE(said.find(Tr(c.key.c_str(), 1)), std::string::npos) << said;
        }
        if (!c.named.empty()) {
            EXPECT_NE(said.find(c.named), std::string::npos) << said;
        }
        const std::string reason = "  Raison : " + test::FrenchReason(c.reason) + "\n";
        EXPECT_EQ(said.find(reason) != std::string::npos, c.reason != 0) << said;
        // One reason at most, on the line that says it is one.
        EXPECT_EQ(said.find("Raison") == said.rfind("Raison"), true) << said;
    }
    // Nothing was made by any of them.
    EXPECT_FALSE(fs::exists(dir / "copy"));
    EXPECT_FALSE(fs::exists(dir / "REPORT.DOC.1"));
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

// Where the French locale is installed, the reason is the system's French one, as other
// programs give it, and not its English one; --lang en makes it English again, and --lang fr
// makes it French under an English locale.
TEST_F(Errors, TheSystemsReasonSpeaksTheLanguageOfTheMessages) {
    if (!test::HaveFrenchLocale()) {
        GTEST_SKIP() << "the fr_FR.UTF-8 locale is not installed (scripts/setup makes it)";
    }
    const std::string french = test::FrenchReason(ENOENT);
    ASSERT_NE(french, std::strerror(ENOENT));
    const struct {
        std::vector<std::string> locale;
        std::string args;
        std::string reason;
    } cases[] = {
        {{"LANG=fr_FR.UTF-8"}, "info missing.1", "  Raison : " + french},
        {{"LC_ALL=fr_FR.UTF-8"}, "verify missing.1", "  Raison : " + french},
        {{"LANG=fr_FR.UTF-8"}, "--lang en info missing.1", std::string("  Reason: ") + std::strerror(ENOENT)},
        {{"LANG=C.UTF-8"}, "--lang fr info missing.1", "  Raison : " + french},
        {{"LANG=C.UTF-8", "LANGUAGE=de"}, "info missing.1 --lang fr", "  Raison : " + french},
        {{"LANG=C.UTF-8", "LANGUAGE=fr"}, "info missing.1", "  Raison : " + french},
        {{}, "info missing.1", std::string("  Reason: ") + std::strerror(ENOENT)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args + (c.locale.empty() ? "" : " under " + c.locale[0]));
        const Run r = Exec(c.args, c.locale);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.reason + "\n"), std::string::npos) << r.err;
    }
}

// LANGUAGE names the language of Zarnik's own texts before LC_ALL, LC_MESSAGES and LANG, by
// its first entry that Zarnik has, except under the C or POSIX locale, as gettext has it.
TEST_F(Errors, LanguageComesFirstOutsideThePlainLocale) {
    const std::string english = "Usage: zarnik-cli [OPTION]...";
    const std::string french = "Utilisation : zarnik-cli [OPTION]...";
    const struct {
        std::vector<std::string> locale;
        std::string usage;
    } cases[] = {
        {{"LANG=C.UTF-8", "LANGUAGE=fr"}, french},
        {{"LANG=en_GB.UTF-8", "LANGUAGE=de:fr_CA:en"}, french},
        {{"LANG=fr_FR.UTF-8", "LANGUAGE=en"}, english},
        {{"LANG=fr_FR.UTF-8", "LANGUAGE=de"}, french},
        {{"LANG=fr_FR.UTF-8", "LANGUAGE="}, french},
        {{"LC_ALL=C", "LANG=fr_FR.UTF-8", "LANGUAGE=fr"}, english},
        {{"LC_ALL=POSIX", "LANGUAGE=fr"}, english},
        {{"LANGUAGE=fr"}, english},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const std::string& v : c.locale) {
            label += v + " ";
        }
        SCOPED_TRACE(label);
        const Run r = Exec("--help", c.locale);
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(r.out.starts_with(c.usage)) << r.out.substr(0, 80);
        // And a usage error in the same language.
        const Run bad = Exec("frobnicate", c.locale);
        EXPECT_EQ(bad.code, 2);
        EXPECT_TRUE(bad.err.starts_with(c.usage == french ? "zarnik-cli: commande inconnue"
                                                          : "zarnik-cli: unknown command"))
            << bad.err;
    }
}

// The locale gives the messages and the character type only: under a French LC_ALL, every
// result, its numbers and dates included, is what --lang fr gives under the C locale.
TEST_F(Errors, TheLocaleChangesNothingButTheLanguage) {
    for (const std::string args :
         {"--help", "split --help", "info set/REPORT.DOC.1", "list set", "verify set/REPORT.DOC.1",
          "verify cut/REPORT.DOC.1", "compare set/REPORT.DOC.1", "search set"}) {
        SCOPED_TRACE(args);
        const Run local = Exec(args, {"LC_ALL=fr_FR.UTF-8"});
        const Run chosen = Exec("--lang fr " + args, {"LC_ALL=C"});
        EXPECT_EQ(local.code, chosen.code);
        EXPECT_EQ(local.out, chosen.out);
        EXPECT_EQ(local.err, chosen.err);
    }
    const Run local = Exec("split REPORT.DOC --size 60000 --checksum --recovery 1p --dest set --overwrite",
                           {"LC_ALL=fr_FR.UTF-8"});
    const Run chosen =
        Exec("--lang fr split REPORT.DOC --size 60000 --checksum --recovery 1p --dest set --overwrite",
             {"LC_ALL=C"});
    EXPECT_EQ(local.code, 0) << local.err;
    EXPECT_EQ(local.out, chosen.out);
}

}  // namespace
}  // namespace zarnik
