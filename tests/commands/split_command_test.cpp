#include "commands/split_command.h"

#include <gtest/gtest.h>

#include "commands/messages.h"
#include "fake_drives.h"
#include "lang/translation_table.h"
#include "scripted_host.h"
#include "temp_dir.h"

namespace zarnik::test {
namespace {

struct SplitCommand : ::testing::Test {
    TempDir dir;
    ScriptedHost host;
    FakeDrives drives;
    TranslationTable table{MainTableWords()};
    TempFileRecord record;
    EngineContext ctx{host, drives, table, {}, record};

    SplitRequest Request() const {
        SplitRequest request;
        request.source = dir / "REPORT.DOC";
        request.destination = dir.path();
        request.portionSize = 60000;
        request.progressBars = false;
        return request;
    }
    std::string Tr(const char* key) const { return table.Translate(key); }
};

// Every message of the table has its texts in both languages.
TEST(CommandMessages, EveryKeyIsInBothLanguages) {
    for (const int language : {0, 1}) {
        TranslationTable table(MainTableWords());
        table.SetActiveLanguage(language);
        bool missing = false;
        table.SetNotFoundHandler([&](const std::string&, std::string&) { missing = true; });
        for (int id = 0; id <= static_cast<int>(CommandMessage::RebuildDone); ++id) {
            const MessageEntry& entry = EntryOf(static_cast<CommandMessage>(id));
            EXPECT_EQ(static_cast<int>(entry.id), id);
            table.Translate(entry.key);
            if (!entry.keyAfter.empty()) {
                table.Translate(entry.keyAfter);
            }
        }
        EXPECT_FALSE(missing) << language;
    }
}

// The refusals come in a fixed order, each before anything is written, each once.
TEST_F(SplitCommand, RefusalsInTheirOrder) {
    WriteFile(dir / "REPORT.DOC", std::string(100000, 'x'));
    drives.Add(dir / "cd", DriveType::CdRom, 0);
    std::filesystem::create_directories(dir / "cd");
    struct Row {
        const char* name;
        void (*change)(SplitRequest&, const TempDir&);
        std::string text;
        ScriptedHost::Kind kind;
        int topic;
        Cue cue;
    };
    const Row rows[] = {
        {"no source",
         [](SplitRequest& r, const TempDir&) {
             r.source.clear();
             r.portionSize = 1;
         },
         Tr("SelFileFirst"), ScriptedHost::Kind::Dialog, 36, Cue::SplitList},
        {"too small",
         [](SplitRequest& r, const TempDir& d) {
             r.portionSize = 59999;
             r.destination = d / "none";
         },
         Tr("BitTooSmall") + "60000 " + Tr("BytesText"), ScriptedHost::Kind::Box, 0, Cue::None},
        {"no such folder", [](SplitRequest& r, const TempDir& d) { r.destination = d / "none"; },
         Tr("DestFolderMissing"), ScriptedHost::Kind::Dialog, 39, Cue::Destination},
        {"cd-rom", [](SplitRequest& r, const TempDir& d) { r.destination = d / "cd"; },
         Tr("ROMedia1") + "cdrom" + Tr("ROMedia2"), ScriptedHost::Kind::Dialog, 39, Cue::Destination},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.events.clear();
        SplitRequest request = Request();
        row.change(request, dir);
        EXPECT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Refused);
        ASSERT_EQ(host.events.size(), 1u);
        EXPECT_EQ(host.events[0].text, row.text);
        EXPECT_EQ(host.events[0].kind, row.kind);
        EXPECT_EQ(host.events[0].helpTopic, row.topic);
        EXPECT_EQ(host.events[0].cue, row.cue);
        if (row.kind == ScriptedHost::Kind::Box) {
            EXPECT_EQ(host.events[0].caption, Tr("ErrorText"));
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "REPORT.DOC.1"));
    }
}

TEST_F(SplitCommand, OutcomesOfTheDriver) {
    SplitRequest request = Request();
    EXPECT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Failed);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text, Tr("UnableOpenRead"));
    EXPECT_EQ(host.Messages()[0].cue, Cue::SplitList);

    host.events.clear();
    WriteFile(dir / "REPORT.DOC", std::string(100000, 'x'));
    EXPECT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Done);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text, Tr("SplitOK"));
}

}  // namespace
}  // namespace zarnik::test
