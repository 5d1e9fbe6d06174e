// SPDX-License-Identifier: MIT
#include "commands/verify_command.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "core/format/checksum_file.h"
#include "fake_drives.h"
#include "lang/translation_table.h"
#include "scripted_host.h"
#include "split_sets.h"
#include "temp_dir.h"

namespace zarnik::test {
namespace {

// A stored set of REPORT.DOC in two portions beside the checksum file of another set's split.
struct VerifyCommand : ::testing::Test {
    TempDir sets;
    ScriptedHost host;
    FakeDrives drives;
    TranslationTable table{MainTableWords()};
    TempFileRecord record;
    EngineContext ctx{host, drives, table, {}, record};

    void SetUp() override {
        WriteStoredSet(sets.path(), "REPORT.DOC", "/x/REPORT.DOC", std::string(80000, 'v'), {40000});
        ChecksumList stale;
        for (const char* name : {"REPORT.DOC.1", "REPORT.DOC.2"}) {
            stale.portions.push_back({std::string(64, 'a'), name});
        }
        ASSERT_TRUE(WriteChecksumFile(sets / "REPORT.DOC.sha256", stale));
    }
    VerifyRequest Request(ChecksumChoice choice) const {
        VerifyRequest request;
        request.folder = sets.path();
        request.entry = "REPORT.DOC.2";
        request.progressBars = false;
        request.checksum = choice;
        return request;
    }
    std::string Tr(const char* key) const { return table.Translate(key); }
};

// A verdict against the checksum file names it and offers to verify the set again without it:
// Cancel, the default, leaves that verdict; OK reads the set again as if the file were not there.
TEST_F(VerifyCommand, AVerdictAgainstTheChecksumFileOffersToGoOnWithoutIt) {
    const struct {
        const char* name;
        ChecksumChoice choice;
        std::deque<Answer> answers;
        VerifyVerdict verdict;
        std::size_t messages;
    } cases[] = {
        {"asked, Cancel", ChecksumChoice::Ask, {Answer::Cancel}, VerifyVerdict::Fault, 1},
        {"asked, OK", ChecksumChoice::Ask, {Answer::Ok}, VerifyVerdict::WholeUnchecked, 2},
        {"ignored", ChecksumChoice::Ignore, {}, VerifyVerdict::WholeUnchecked, 1},
    };
    const std::string named = Tr("ChecksumFileLabel") + (sets / "REPORT.DOC.sha256").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host = ScriptedHost();
        host.answers = c.answers;
        const VerifyReport report = VerifySplitSet(Request(c.choice), ctx);
        EXPECT_EQ(report.verdict, c.verdict);
        const auto messages = host.Messages();
        ASSERT_EQ(messages.size(), c.messages);
        if (c.choice == ChecksumChoice::Ask) {
            EXPECT_NE(
                messages[0].text.find(Tr("VerifyChecksumDiffers") + "1" + named + Tr("ChecksumGoOnAsk")),
                std::string::npos)
                << messages[0].text;
            EXPECT_EQ(messages[0].buttons, Buttons::OkCancel);
        }
        EXPECT_TRUE(messages.back().text.ends_with(
            c.verdict == VerifyVerdict::Fault ? Tr("ChecksumGoOnAsk") : Tr("VerifyWholeUnchecked")))
            << messages.back().text;
    }
}

}  // namespace
}  // namespace zarnik::test
