// SPDX-License-Identifier: MIT
// A split writes its set as one unit: one question about the older files under its names
// before anything is written, nothing touched without agreement, the older set replaced whole
// with it, names taken meanwhile left alone, and modes as a copy of the source gets them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "split_test_fixture.h"

namespace zarnik::test {
namespace {

using Kind = ScriptedHost::Kind;
using Files = std::map<std::string, std::string>;

// A host that looks at the folder when the success message is shown.
class WatchingHost : public ScriptedHost {
public:
    std::function<void(const std::string&)> onBox;
    Answer Tell(const Message& message) override {
        if (onBox && LookOf(message.id).form == MessageForm::Box) {
            onBox(message.text);
        }
        return ScriptedHost::Tell(message);
    }
};

class SplitUnit : public SplitFixture {
protected:
    void SetUp() override {
        SplitFixture::SetUp();
        const char* names[] = {"Zarnikue.dat", "Zarnikuf.dat", "Zarnikce.dat", "Zarnikcf.dat"};
        for (int i = 0; i < 4; ++i) {
            WriteFile(dir / "stubs" / names[i],
                      std::string(static_cast<std::size_t>(9000 + 1000 * i), 'A' + i));
        }
        m_source = MakeSource("REPORT.DOC", NoiseBytes(200000));
    }

    static Files FilesIn(const std::filesystem::path& folder) {
        Files out;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            out[entry.path().filename().string()] =
                entry.is_regular_file() ? ReadFile(entry.path()) : "<folder>";
        }
        return out;
    }
    static void Put(const std::filesystem::path& folder, const Files& files) {
        for (const auto& [name, bytes] : files) {
            WriteFile(folder / name, bytes);
        }
    }
    static mode_t ModeOf(const std::filesystem::path& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }
    void Fresh() {
        std::filesystem::remove_all(Dest());
        std::filesystem::create_directories(Dest());
        host = ScriptedHost();
    }
    std::vector<std::string> Questions() const {
        std::vector<std::string> out;
        for (const auto& e : host.events) {
            if (e.kind == Kind::FileExists) {
                out.push_back(e.text);
            }
        }
        return out;
    }
    std::string P(const std::string& name) const { return (Dest() / name).string(); }

    std::filesystem::path m_source;
};

// The older files under the set's names: the split's first name, every REPORT.DOC.<number>,
// REPORT.DOC.exe and REPORT.DOC.sha256, whatever this split writes. Files of other names are
// no part of it. Cancel leaves every file as it was; Overwrite and All replace the older set
// with exactly the new one.
TEST_F(SplitUnit, OlderSetIsAskedAboutOnceAndReplacedWhole) {
    struct Row {
        const char* name;
        Files older;
        bool selfRebuilding, checksum, compressed;
        const char* firstClash;
    };
    const Row rows[] = {
        {"self-rebuilding over an older self-rebuilding set",
         {{"REPORT.DOC.exe", "old exe"}, {"REPORT.DOC.2", "old 2"}, {"REPORT.DOC.3", "old 3"}},
         true,
         false,
         false,
         "REPORT.DOC.exe"},
        {"checksum and self-rebuilding over the person's own files",
         {{"REPORT.DOC.sha256", "mine"}, {"REPORT.DOC.exe", "mine too"}},
         true,
         true,
         false,
         "REPORT.DOC.exe"},
        {"a checksum file alone", {{"REPORT.DOC.sha256", "mine"}}, false, true, false, "REPORT.DOC.sha256"},
        {"a self-rebuilding portion alone, plain split",
         {{"REPORT.DOC.exe", "old exe"}},
         false,
         false,
         false,
         "REPORT.DOC.exe"},
        {"a longer older set",
         {{"REPORT.DOC.1", "1"},
          {"REPORT.DOC.2", "2"},
          {"REPORT.DOC.3", "3"},
          {"REPORT.DOC.4", "4"},
          {"REPORT.DOC.5", "5"},
          {"REPORT.DOC.10", "10"},
          {"REPORT.DOC.9", "9"}},
         false,
         false,
         true,
         "REPORT.DOC.1"},
        {"an older self-rebuilding set with a checksum file, plain split now",
         {{"REPORT.DOC.sha256", "sums"},
          {"REPORT.DOC.exe", "exe"},
          {"REPORT.DOC.3", "3"},
          {"REPORT.DOC.2", "2"}},
         false,
         false,
         false,
         "REPORT.DOC.2"},
        {"an older plain set, self-rebuilding now",
         {{"REPORT.DOC.1", "1"}, {"REPORT.DOC.2", "2"}},
         true,
         true,
         false,
         "REPORT.DOC.1"},
    };
    const Files bystanders = {{"REPORT.DOC.txt", "a"}, {"REPORT.DOCX.1", "b"}, {"REPORT.DOC.1.bak", "c"},
                              {"report.doc.2", "d"},   {"REPORT.DOC.", "e"},   {"REPORT.DOC.2x", "f"},
                              {"REPORT.DOC.EXE2", "g"}};
    for (const Row& row : rows) {
        SplitRequest request = Request(m_source, 60000);
        request.selfRebuilding = row.selfRebuilding;
        request.checksumFile = row.checksum;
        request.compressed = row.compressed;

        // The set as it comes out in an empty folder.
        Fresh();
        ASSERT_EQ(SplitFile(request, ctx), SplitOutcome::Completed);
        ASSERT_TRUE(Questions().empty());
        Files expected = FilesIn(Dest());
        expected.insert(bystanders.begin(), bystanders.end());

        for (const FileExistsAnswer answer :
             {FileExistsAnswer::Cancel, FileExistsAnswer::Overwrite, FileExistsAnswer::All}) {
            SCOPED_TRACE(std::string(row.name) + " / answer " + std::to_string(static_cast<int>(answer)));
            Fresh();
            Put(Dest(), row.older);
            Put(Dest(), bystanders);
            const Files before = FilesIn(Dest());
            host.fileExistsAnswers = {answer};
            SplitReport report;
            const SplitOutcome outcome = SplitFile(request, ctx, &report);
            EXPECT_EQ(Questions(), std::vector<std::string>{P(row.firstClash)});
            if (answer == FileExistsAnswer::Cancel) {
                EXPECT_EQ(outcome, SplitOutcome::Cancelled);
                EXPECT_FALSE(report.completed);
                EXPECT_TRUE(host.Messages().empty());
                EXPECT_EQ(FilesIn(Dest()), before);
            } else {
                EXPECT_EQ(outcome, SplitOutcome::Completed);
                EXPECT_TRUE(report.completed);
                EXPECT_TRUE(FilesIn(Dest()) == expected);
            }
        }
    }
}

// A name that was free when the set was checked, or that held the file the person agreed to
// replace, may have been taken by another file since: that file stays as it is, the split
// stops naming it and takes away what it wrote.
TEST_F(SplitUnit, NameTakenMeanwhileIsNeverOverwritten) {
    struct Row {
        const char* name;
        Files older;
        bool checksum;
        const char* taken;
    };
    const Row rows[] = {
        {"a free portion name", {}, false, "REPORT.DOC.3"},
        {"the checksum file's free name", {}, true, "REPORT.DOC.sha256"},
        {"an older portion saved over since the question",
         {{"REPORT.DOC.3", "old 3"}},
         false,
         "REPORT.DOC.3"},
        {"an older checksum file saved over since the question",
         {{"REPORT.DOC.sha256", "old sums"}},
         true,
         "REPORT.DOC.sha256"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh();
        Put(Dest(), row.older);
        host.fileExistsAnswers = {FileExistsAnswer::Overwrite};
        const std::filesystem::path taken = Dest() / row.taken;
        host.onPump = [&](int pump) {
            if (pump == 1) {
                // Written beside and renamed over: never the inode of a file removed just now.
                WriteFile(Dest() / "saving", "saved meanwhile");
                std::filesystem::rename(Dest() / "saving", taken);
            }
        };
        SplitRequest request = Request(m_source, 60000);
        request.ioChunk = 16384;
        request.checksumFile = row.checksum;
        SplitReport report;
        EXPECT_EQ(SplitFile(request, ctx, &report), SplitOutcome::Stopped);
        EXPECT_FALSE(report.completed);
        const auto messages = host.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, table.Translate("SplitNameTaken") + taken.string());
        EXPECT_EQ(messages[0].kind, Kind::Dialog);
        EXPECT_EQ(messages[0].helpTopic, 40);
        EXPECT_EQ(FilesIn(Dest()), (Files{{row.taken, "saved meanwhile"}}));
        EXPECT_TRUE(TmpEmpty());
    }
}

// Every file of the set gets the source's permission bits masked by the umask, as a copy
// does; the self-rebuilding portion is also executable where it is readable. A file that
// replaces an older one is never readable or writable by more than the one it replaces.
TEST_F(SplitUnit, ModesFollowTheSourceAndTheUmask) {
    struct Row {
        mode_t umask, source;
        Files older;
        mode_t olderMode;
        mode_t portion, program, checksum;
        std::map<std::string, mode_t> replaced;
    };
    const Row rows[] = {
        {077, 0644, {}, 0, 0600, 0700, 0600, {}},
        {022, 0600, {}, 0, 0600, 0700, 0600, {}},
        {022, 0640, {}, 0, 0640, 0750, 0640, {}},
        {002, 0664, {}, 0, 0664, 0775, 0664, {}},
        {022, 0604, {}, 0, 0604, 0705, 0604, {}},
        {022,
         0644,
         {{"REPORT.DOC.2", "old"}, {"REPORT.DOC.sha256", "old"}, {"REPORT.DOC.exe", "old"}},
         0640,
         0644,
         0755,
         0644,
         {{"REPORT.DOC.2", 0640}, {"REPORT.DOC.sha256", 0640}, {"REPORT.DOC.exe", 0750}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("umask " + std::to_string(row.umask) + " source " + std::to_string(row.source));
        Fresh();
        for (const auto& [name, bytes] : row.older) {
            WriteFile(Dest() / name, bytes);
            std::filesystem::permissions(Dest() / name, static_cast<std::filesystem::perms>(row.olderMode));
        }
        host.fileExistsAnswers = {FileExistsAnswer::Overwrite};
        std::filesystem::permissions(m_source, static_cast<std::filesystem::perms>(row.source));
        SplitRequest request = Request(m_source, 60000);
        request.selfRebuilding = true;
        request.checksumFile = true;
        const mode_t old = ::umask(row.umask);
        SplitReport report;
        const SplitOutcome outcome = SplitFile(request, ctx, &report);
        ::umask(old);
        ASSERT_EQ(outcome, SplitOutcome::Completed);
        ASSERT_TRUE(report.completed);
        for (const auto& [name, bytes] : FilesIn(Dest())) {
            mode_t want = row.portion;
            if (name == "REPORT.DOC.exe") {
                want = row.program;
            } else if (name == "REPORT.DOC.sha256") {
                want = row.checksum;
            }
            if (row.replaced.count(name) != 0) {
                want = row.replaced.at(name);
            }
            EXPECT_EQ(ModeOf(Dest() / name), want) << name;
        }
        EXPECT_EQ(FilesIn(Dest()).count("REPORT.DOC.exe"), 1u);
        EXPECT_EQ(FilesIn(Dest()).count("REPORT.DOC.sha256"), 1u);
    }
    std::filesystem::permissions(m_source, static_cast<std::filesystem::perms>(0644));
}

// "Split completed successfully" is shown once everything is in place: the checksum file
// written, the older set's leftovers gone, the progress at its end.
TEST_F(SplitUnit, SuccessIsShownOnlyWhenTheSetIsComplete) {
    WatchingHost watching;
    EngineContext watched{watching, drives, table, dir / "stubs", tempFile};
    Put(Dest(), {{"REPORT.DOC.exe", "old"}, {"REPORT.DOC.7", "old"}, {"REPORT.DOC.2", "old"}});
    watching.fileExistsAnswers = {FileExistsAnswer::All};
    Files atSuccess;
    std::int64_t bars[2] = {0, 0};
    watching.onBox = [&](const std::string& text) {
        if (text == table.Translate("SplitOK")) {
            atSuccess = FilesIn(Dest());
            bars[0] = watching.barPos[0];
            bars[1] = watching.barPos[1];
        }
    };
    SplitRequest request = Request(m_source, 60000);
    request.checksumFile = true;
    SplitReport report;
    ASSERT_EQ(SplitFile(request, watched, &report), SplitOutcome::Completed);
    ASSERT_TRUE(report.completed);
    const Files after = FilesIn(Dest());
    EXPECT_TRUE(atSuccess == after);
    EXPECT_EQ(after.count("REPORT.DOC.sha256"), 1u);
    EXPECT_EQ(after.count("REPORT.DOC.exe"), 0u);
    EXPECT_EQ(after.count("REPORT.DOC.7"), 0u);
    EXPECT_EQ(bars[0], 100);
    EXPECT_EQ(bars[1], 100);
}

}  // namespace
}  // namespace zarnik::test
