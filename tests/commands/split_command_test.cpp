// SPDX-License-Identifier: MIT
#include "commands/split_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "commands/messages.h"
#include "commands/rebuild_command.h"
#include "core/engine/engine_messages.h"
#include "core/format/checksum_file.h"
#include "core/sealed/secret.h"
#include "fake_drives.h"
#include "lang/translation_table.h"
#include "message_rows.h"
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

// Every message of both tables, up to the last enumerator, has its row and its texts in both
// languages.
TEST(CommandMessages, EveryRowIsCompleteInBothLanguages) {
    for (const std::string& problem : IncompleteRows<CommandMessage>(MainTableWords())) {
        ADD_FAILURE() << "commands: " << problem;
    }
    for (const std::string& problem : IncompleteRows<EngineMessage>(MainTableWords())) {
        ADD_FAILURE() << "engines: " << problem;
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

// A password-protected set's self-rebuilder is the Linux one of such sets: a Windows one, or
// any where the build made none, is refused before anything is written, with the message
// that says which to choose.
TEST_F(SplitCommand, SealedSelfRebuildersThatCannotBeMadeAreRefused) {
    WriteFile(dir / "REPORT.DOC", std::string(100000, 'x'));
    std::filesystem::create_directories(dir / "nostubs");
    sealed::Password password;
    password.Append("pw", 2);
    EngineContext bare{host, drives, table, dir / "nostubs", record};
    struct Row {
        StubSystem system;
        EngineContext* context;
        const char* text;
    };
    const Row rows[] = {{StubSystem::Windows, &ctx, "SealNoWindowsRebuilder"},
                        {StubSystem::Linux, &bare, "SealNoSelfRebuilder"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        host.events.clear();
        SplitRequest request = Request();
        request.password = &password;
        request.selfRebuilding = true;
        request.stubSystem = row.system;
        EXPECT_EQ(RunSplitCommand(request, *row.context), CommandOutcome::Refused);
        ASSERT_EQ(host.Messages().size(), 1u);
        EXPECT_EQ(host.Messages()[0].text, Tr(row.text));
        EXPECT_FALSE(std::filesystem::exists(dir / "REPORT.DOC.exe"));
        EXPECT_FALSE(std::filesystem::exists(dir / "REPORT.DOC.1"));
    }
    EXPECT_NE(Tr("SealNoWindowsRebuilder").find("--self-rebuilding=linux"), std::string::npos);
}

// A split asked to be password-protected is refused, not written in the clear, when its
// password is missing or empty.
TEST_F(SplitCommand, ASealedSplitWithoutItsPasswordIsRefused) {
    WriteFile(dir / "REPORT.DOC", std::string(100000, 'x'));
    sealed::Password empty;
    const sealed::Password* const passwords[] = {nullptr, &empty};
    for (const sealed::Password* password : passwords) {
        host.events.clear();
        SplitRequest request = Request();
        request.sealed = true;
        request.password = password;
        EXPECT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Refused);
        ASSERT_EQ(host.Messages().size(), 1u);
        EXPECT_EQ(host.Messages()[0].text, Tr("SealEmptyPassword"));
        EXPECT_FALSE(std::filesystem::exists(dir / "REPORT.DOC.1"));
    }
}

TEST_F(SplitCommand, OutcomesOfTheDriver) {
    SplitRequest request = Request();
    EXPECT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Failed);
    ASSERT_EQ(host.Messages().size(), 1u);
    // A source that does not exist is said to be missing, not unreadable for its rights.
    EXPECT_EQ(host.Messages()[0].text, Tr("SourceMissing"));
    EXPECT_EQ(host.Messages()[0].cue, Cue::SplitList);

    host.events.clear();
    WriteFile(dir / "REPORT.DOC", std::string(100000, 'x'));
    EXPECT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Done);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text, Tr("SplitOK"));
}

// Bytes that deflate a little, so that a compressed set still spans several portions.
std::string Noise(std::size_t size) {
    std::string data(size, '\0');
    std::uint32_t x = 12345;
    for (char& c : data) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>((x >> 16) & 0x3F);
    }
    return data;
}

// The standard tool, run in `folder`; true when every line it reads checks.
bool Sha256sumPasses(const std::filesystem::path& folder, const std::string& input) {
    const std::string command = "cd '" + folder.string() + "' && " + input + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// With the checksum file option the split writes REPORT.DOC.sha256 beside its portions from
// the bytes as they passed: sha256sum checks every portion in the set's folder, the line of
// the original checks the source, and a rebuild that hashes its output as it writes it
// accepts the set.
TEST_F(SplitCommand, ChecksumFileChecksWithTheStandardTool) {
    std::filesystem::create_directories(dir / "stubs");
    const char* stubs[] = {"Zarnikue.dat", "Zarnikuf.dat", "Zarnikce.dat", "Zarnikcf.dat"};
    for (int i = 0; i < 4; ++i) {
        WriteFile(dir / "stubs" / stubs[i], std::string(static_cast<std::size_t>(9000 + 1000 * i), 'A' + i));
    }
    ctx.stubFolder = dir / "stubs";
    const std::string data = Noise(400000);
    WriteFile(dir / "REPORT.DOC", data);
    struct Row {
        const char* name;
        bool compressed;
        bool selfRebuilding;
        std::size_t ioChunk;
        int threads;
        const char* first;
    };
    const Row rows[] = {
        {"stored", false, false, kCopyChunk, 1, "REPORT.DOC.1"},
        {"stored, small reads", false, false, 4093, 1, "REPORT.DOC.1"},
        {"compressed", true, false, kCopyChunk, 1, "REPORT.DOC.1"},
        {"compressed, two threads", true, false, 5000, 2, "REPORT.DOC.1"},
        {"self-rebuilding", false, true, kCopyChunk, 1, "REPORT.DOC.exe"},
        {"self-rebuilding, compressed", true, true, 4093, 2, "REPORT.DOC.exe"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TempDir set;
        host.events.clear();
        SplitRequest request = Request();
        request.destination = set.path();
        request.compressed = row.compressed;
        request.selfRebuilding = row.selfRebuilding;
        request.ioChunk = row.ioChunk;
        request.threads = row.threads;
        request.deflateBlock = 30000;
        request.checksumFile = true;
        ASSERT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Done);
        ASSERT_TRUE(std::filesystem::exists(set / "REPORT.DOC.3"));
        ChecksumList list;
        ASSERT_EQ(ReadChecksumFile(set / "REPORT.DOC.sha256", list), ChecksumFileStatus::Ok);
        ASSERT_FALSE(list.portions.empty());
        EXPECT_EQ(list.portions.front().name, row.first);
        // Every portion of the folder is listed, and nothing else is left there.
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(set.path())) {
            (void)entry;
            ++files;
        }
        EXPECT_EQ(files, list.portions.size() + 1);
        EXPECT_TRUE(Sha256sumPasses(set.path(), "sha256sum --strict -c REPORT.DOC.sha256"));
        EXPECT_TRUE(Sha256sumPasses(dir.path(), "sed -n 's/^# //p' '" + (set / "REPORT.DOC.sha256").string() +
                                                    "' | sha256sum --strict -c"));

        const TempDir out;
        drives.Add(out.path(), DriveType::Fixed, std::int64_t{1} << 32);
        RebuildRequest rebuild;
        rebuild.folder = set.path();
        rebuild.entry = row.first;
        rebuild.outputFile = out / "REPORT.DOC";
        rebuild.progressBars = false;
        EXPECT_EQ(RebuildSplitFile(rebuild, ctx).outcome, CommandOutcome::Done);
        EXPECT_TRUE(ReadFile(out / "REPORT.DOC") == data);
    }
}

// A split that is cancelled, or that fails, leaves no checksum file and no temporary one.
TEST_F(SplitCommand, NoChecksumFileWithoutACompletedSplit) {
    WriteFile(dir / "REPORT.DOC", Noise(400000));
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        const TempDir set;
        host.events.clear();
        host.pumps = 0;
        host.onPump = [this](int pump) { host.cancel = host.cancel || pump == 3; };
        SplitRequest request = Request();
        request.destination = set.path();
        request.compressed = compressed;
        request.ioChunk = 4096;
        request.checksumFile = true;
        EXPECT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Cancelled);
        EXPECT_EQ(host.Messages().back().text, Tr("Cancelled"));
        EXPECT_TRUE(std::filesystem::is_empty(set.path()));
        host.onPump = nullptr;
    }
}

// The names in a folder.
std::set<std::string> Names(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// One question about the older set: Cancel leaves it as it was and says "Operation Cancelled"
// once; Overwrite replaces it with exactly the new set, and success is all that is said.
TEST_F(SplitCommand, OlderSetIsReplacedWholeOrLeftAlone) {
    WriteFile(dir / "REPORT.DOC", Noise(100000));
    const std::set<std::string> older = {"REPORT.DOC.1", "REPORT.DOC.2", "REPORT.DOC.3", "REPORT.DOC.exe",
                                         "REPORT.DOC.sha256"};
    for (const std::string& name : older) {
        WriteFile(dir / name, "older");
    }
    SplitRequest request = Request();
    EXPECT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Cancelled);
    ASSERT_EQ(host.events.size(), 2u);
    EXPECT_EQ(host.events[0].kind, ScriptedHost::Kind::FileExists);
    EXPECT_EQ(host.events[0].text, (dir / "REPORT.DOC.1").string());
    EXPECT_EQ(host.events[1].text, Tr("Cancelled"));
    for (const std::string& name : older) {
        EXPECT_EQ(ReadFile(dir / name), "older") << name;
    }

    host.events.clear();
    host.fileExistsAnswers = {FileExistsAnswer::Overwrite};
    EXPECT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Done);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text, Tr("SplitOK"));
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"REPORT.DOC", "REPORT.DOC.1", "REPORT.DOC.2"}));
}

// A checksum file that cannot be written is error 31, shown once after the split has taken its
// portions away: no success, and nothing of the split is left to list as a set.
TEST_F(SplitCommand, ChecksumFileNotWrittenLeavesNoSet) {
    WriteFile(dir / "REPORT.DOC", Noise(200000));
    std::filesystem::create_directories(dir / "REPORT.DOC.sha256");
    host.fileExistsAnswers = {FileExistsAnswer::Overwrite};
    SplitRequest request = Request();
    request.checksumFile = true;
    EXPECT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Failed);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text, Tr("ChecksumWriteFailed"));
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"REPORT.DOC", "REPORT.DOC.sha256"}));
}

}  // namespace
}  // namespace zarnik::test
