// SPDX-License-Identifier: MIT
#include "commands/rebuild_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>

#include "core/format/checksum_file.h"
#include "core/format/format.h"
#include "core/format/sha256.h"
#include "fake_drives.h"
#include "file_size_limit.h"
#include "lang/translation_table.h"
#include "noise.h"
#include "scripted_host.h"
#include "split_sets.h"
#include "temp_dir.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

// `data` as one zlib stream, as a compressed set holds it.
std::string ZlibStream(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return out;
}

// A stored set of REPORT.DOC in two portions, and a folder to rebuild into.
struct RebuildCommand : ::testing::Test {
    TempDir sets, out;
    ScriptedHost host;
    FakeDrives drives;
    TranslationTable table{MainTableWords()};
    TempFileRecord record;
    EngineContext ctx{host, drives, table, {}, record};
    std::string original = std::string(50000, 'a') + std::string(30000, 'b');

    void SetUp() override {
        WriteStoredSet(sets.path(), "REPORT.DOC", "/x/REPORT.DOC", original, {40000});
        drives.Add(out.path(), DriveType::Fixed, std::int64_t{1} << 32);
    }
    RebuildRequest Request(RebuildMode mode = RebuildMode::Build) const {
        RebuildRequest request;
        request.mode = mode;
        request.folder = sets.path();
        request.entry = "REPORT.DOC.1";
        request.progressBars = false;
        return request;
    }
    std::string Tr(const char* key) const { return table.Translate(key); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& e : host.Messages()) {
            texts.push_back(e.text);
        }
        return texts;
    }
    // Only the files a test put there: no hidden or partial file beside them.
    std::vector<std::string> OutNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(out.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The checksum file a split with --checksum writes for the set.
    void WriteChecksumFile() const {
        ChecksumList list;
        for (const char* name : {"REPORT.DOC.1", "REPORT.DOC.2"}) {
            list.portions.push_back({Sha256::Of(ReadFile(sets / name)), name});
        }
        list.original = ChecksumEntry{Sha256::Of(original), "REPORT.DOC"};
        ASSERT_TRUE(zarnik::WriteChecksumFile(sets / "REPORT.DOC.sha256", list));
    }
    void DamageFirstPortion() const {
        std::string first = ReadFile(sets / "REPORT.DOC.1");
        first[first.size() - 10] ^= 0x01;
        WriteFile(sets / "REPORT.DOC.1", first);
    }
    // "  Checksum file: .../REPORT.DOC.sha256"
    std::string Named() const { return Tr("ChecksumFileLabel") + (sets / "REPORT.DOC.sha256").string(); }
};

TEST_F(RebuildCommand, TheChosenFolderGetsTheFileWithTheUsualPermissions) {
    host.folderAnswers = {out.path()};
    const RebuildReport report = RebuildSplitFile(Request(), ctx);
    EXPECT_EQ(report.outcome, CommandOutcome::Done);
    EXPECT_EQ(report.output, out / "REPORT.DOC");
    ASSERT_EQ(host.folderQuestions.size(), 1u);
    EXPECT_EQ(host.folderQuestions[0], (std::pair<std::string, std::int64_t>{"REPORT.DOC", 80000}));
    EXPECT_EQ(Texts(), std::vector<std::string>{Tr("RebuildOK")});
    EXPECT_TRUE(ReadFile(out / "REPORT.DOC") == original);
    EXPECT_EQ(OutNames(), std::vector<std::string>{"REPORT.DOC"});
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat((out / "REPORT.DOC").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

// An existing file stays exactly as it was until the rebuilt one is verified.
TEST_F(RebuildCommand, AnExistingFileIsReplacedOnlyBySuccess) {
    struct Row {
        const char* name;
        FileExistsAnswer answer;
        bool damaged;
        std::vector<std::string> texts;
        std::string after;
    };
    const std::string mine = "the user's own file";
    const Row rows[] = {
        {"overwrite", FileExistsAnswer::Overwrite, false, {Tr("RebuildOK")}, original},
        // Without its last portion the set ends too early, in the last portion there is.
        {"overwrite, set damaged",
         FileExistsAnswer::Overwrite,
         true,
         {Tr("VerifyNoEnd") + (sets / "REPORT.DOC.1").string()},
         mine},
        {"cancel", FileExistsAnswer::Cancel, false, {Tr("Cancelled")}, mine},
        {"rename dismissed", FileExistsAnswer::Rename, false, {Tr("Cancelled")}, mine},
    };
    const std::string second = ReadFile(sets / "REPORT.DOC.2");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host = ScriptedHost();
        WriteFile(out / "REPORT.DOC", mine);
        if (row.damaged) {
            fs::remove(sets / "REPORT.DOC.2");
        } else {
            WriteFile(sets / "REPORT.DOC.2", second);
        }
        host.folderAnswers = {out.path()};
        host.fileExistsAnswers = {row.answer};
        RebuildSplitFile(Request(), ctx);
        EXPECT_EQ(Texts(), row.texts);
        EXPECT_TRUE(ReadFile(out / "REPORT.DOC") == row.after);
        EXPECT_EQ(OutNames(), std::vector<std::string>{"REPORT.DOC"});
    }
}

TEST_F(RebuildCommand, RenameWritesTheChosenFile) {
    WriteFile(out / "REPORT.DOC", "mine");
    host.folderAnswers = {out.path()};
    host.fileExistsAnswers = {FileExistsAnswer::Rename};
    host.saveNameAnswers = {out / "copy.doc"};
    EXPECT_EQ(RebuildSplitFile(Request(), ctx).outcome, CommandOutcome::Done);
    EXPECT_EQ(host.saveNameQuestions, 1);
    // The save dialog opens in the chosen folder with the original's name.
    EXPECT_EQ(host.saveNameProposals, std::vector<fs::path>{out / "REPORT.DOC"});
    EXPECT_EQ(ReadFile(out / "REPORT.DOC"), "mine");
    EXPECT_TRUE(ReadFile(out / "copy.doc") == original);
}

// Refusals before anything is written: the folder is gone, the disk cannot hold the file,
// the output would be a portion of the set (by name in any letter case, link or hard link).
TEST_F(RebuildCommand, RefusedOutputs) {
    fs::create_symlink(sets / "REPORT.DOC.1", out / "link");
    fs::create_hard_link(sets / "REPORT.DOC.2", out / "hard");
    drives.Add(out / "small", DriveType::Fixed, 1000);
    fs::create_directories(out / "small");
    struct Row {
        fs::path output;
        std::string text;
        fs::path cause;  // the file the message is about, where it does not name it
    };
    const auto portion = [this](const char* name) {
        return Tr("OutputIsPortion1") + name + Tr("OutputIsPortion2");
    };
    const Row rows[] = {
        {out / "gone" / "REPORT.DOC", Tr("DestFolderMissing"), {}},
        {out / "small" / "REPORT.DOC", Tr("OutputNoRoom"), out / "small" / "REPORT.DOC"},
        {sets / "report.doc.2", portion("report.doc.2"), {}},
        {sets / "REPORT.DOC.7", portion("REPORT.DOC.7"), {}},
        {out / "link", portion("REPORT.DOC.1"), {}},
        {out / "hard", portion("REPORT.DOC.2"), {}},
    };
    const std::string set = ReadFile(sets / "REPORT.DOC.1") + ReadFile(sets / "REPORT.DOC.2");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.output.string());
        host = ScriptedHost();
        host.fileExistsAnswers = {FileExistsAnswer::Overwrite};
        RebuildRequest request = Request();
        request.outputFile = row.output;
        EXPECT_EQ(RebuildSplitFile(request, ctx).outcome, CommandOutcome::Refused);
        EXPECT_EQ(Texts(), std::vector<std::string>{row.text});
        EXPECT_EQ(host.Messages().at(0).causeFile, row.cause);
        EXPECT_EQ(ReadFile(sets / "REPORT.DOC.1") + ReadFile(sets / "REPORT.DOC.2"), set);
    }
    EXPECT_EQ(OutNames(), (std::vector<std::string>{"hard", "link", "small"}));
    EXPECT_TRUE(fs::is_empty(out / "small"));
}

// Every situation of the output name, from the start of a rebuild to its end. What stands
// under the name, or comes there while the file is written (at the first pump, once the
// rebuild has begun), decides: the rebuilt file takes a name only while it is free, replaces
// only the file the person agreed to, never takes a name of the system's or the place of
// anything but a regular file, and gets the first portion's permission bits under the umask,
// never wider than those of the file it replaces. No hidden file is ever left.
TEST_F(RebuildCommand, OutputSituations) {
    TempDir otherSet;
    const std::string theirs = std::string(20000, 'z');
    WriteStoredSet(otherSet.path(), "OTHER.DOC", "/y/REPORT.DOC", theirs, {15000});
    const fs::path target = out / "REPORT.DOC";
    const auto mine = [&](mode_t mode) {
        return [&, mode] {
            WriteFile(target, "mine");
            ::chmod(target.c_str(), mode);
        };
    };
    const auto nothing = [] {};
    struct Row {
        const char* name;
        std::function<void()> before;
        fs::path output;
        std::function<void()> meanwhile;
        CommandOutcome outcome;
        std::vector<std::string> texts;
        bool asked;                 // the file-exists question was asked (and answered Overwrite)
        std::string after;          // the bytes under the name afterwards
        mode_t mode = 0;            // its permission bits, when they matter
        mode_t umask = 022;         // while the rebuild runs
        mode_t portionMode = 0644;  // of the first portion
    };
    const std::string done = Tr("RebuildOK");
    const Row rows[] = {
        {"free name", nothing, target, nothing, CommandOutcome::Done, {done}, false, original, 0644},
        {"mode of the first portion under umask 077",
         nothing,
         target,
         nothing,
         CommandOutcome::Done,
         {done},
         false,
         original,
         0600,
         077},
        {"mode of a private first portion",
         nothing,
         target,
         nothing,
         CommandOutcome::Done,
         {done},
         false,
         original,
         0640,
         022,
         0640},
        // Another rebuild of another set with the same stored name, into the same folder.
        {"name taken during the run",
         nothing,
         target,
         [&] {
             ScriptedHost otherHost;
             otherHost.folderAnswers = {out.path()};
             EngineContext otherCtx{otherHost, drives, table, {}, record};
             RebuildRequest request = Request();
             request.folder = otherSet.path();
             request.entry = "OTHER.DOC.1";
             EXPECT_EQ(RebuildSplitFile(request, otherCtx).outcome, CommandOutcome::Done);
         },
         CommandOutcome::Failed,
         {Tr("OutputTaken1") + target.string() + Tr("OutputTaken2")},
         false,
         theirs},
        {"agreed replace", mine(0644), target, nothing, CommandOutcome::Done, {done}, true, original, 0644},
        {"agreed replace of a 0600 file",
         mine(0600),
         target,
         nothing,
         CommandOutcome::Done,
         {done},
         true,
         original,
         0600},
        {"agreed replace of a file swapped meanwhile",
         mine(0644),
         target,
         [&] {
             fs::remove(target);
             WriteFile(target, "swapped in");
         },
         CommandOutcome::Failed,
         {Tr("OutputChanged1") + target.string() + Tr("OutputChanged2")},
         true,
         "swapped in"},
        {"dangling link replaced",
         [&] { fs::create_symlink(out / "planted", target); },
         target,
         nothing,
         CommandOutcome::Done,
         {done},
         true,
         original,
         0644},
        {"/dev/stdout refused",
         nothing,
         "/dev/stdout",
         nothing,
         CommandOutcome::Refused,
         {Tr("OutputSystemName1") + "/dev/stdout" + Tr("OutputSystemName2")},
         false,
         ""},
        {"a folder that is /dev by a link refused",
         [&] { fs::create_directory_symlink("/dev", out / "dev"); },
         out / "dev" / "null",
         nothing,
         CommandOutcome::Refused,
         {Tr("OutputSystemName1") + (out / "dev" / "null").string() + Tr("OutputSystemName2")},
         false,
         ""},
        {"link to a pipe refused",
         [&] {
             ASSERT_EQ(::mkfifo((out / "pipe").c_str(), 0600), 0);
             fs::create_symlink(out / "pipe", target);
         },
         target,
         nothing,
         CommandOutcome::Refused,
         {Tr("OutputNotRegular1") + target.string() + Tr("OutputNotRegular2")},
         false,
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& entry : fs::directory_iterator(out.path())) {
            fs::remove(entry.path());
        }
        ::chmod((sets / "REPORT.DOC.1").c_str(), row.portionMode);
        row.before();
        const std::vector<std::string> namesBefore = OutNames();
        host = ScriptedHost();
        host.fileExistsAnswers = {FileExistsAnswer::Overwrite};
        host.onPump = [&row](int pump) {
            if (pump == 0) {
                row.meanwhile();
            }
        };
        RebuildRequest request = Request();
        request.outputFile = row.output;
        const mode_t umask = ::umask(row.umask);
        const RebuildReport report = RebuildSplitFile(request, ctx);
        ::umask(umask);
        EXPECT_EQ(report.outcome, row.outcome);
        EXPECT_EQ(Texts(), row.texts);
        EXPECT_EQ(host.fileExistsAnswers.empty(), row.asked);
        if (row.outcome == CommandOutcome::Refused) {
            EXPECT_EQ(OutNames(), namesBefore);
            continue;
        }
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_TRUE(ReadFile(target) == row.after);
        if (row.mode != 0) {
            struct stat info {};
            ASSERT_EQ(::stat(target.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, row.mode);
        }
        EXPECT_EQ(OutNames(), std::vector<std::string>{"REPORT.DOC"});
    }
    EXPECT_TRUE(fs::exists("/dev/stdout"));
}

// TMPDIR names a folder of the test's own while it lives.
class TemporaryFolder {
public:
    TemporaryFolder() : m_old(std::getenv("TMPDIR")) {
        if (m_old) {
            m_keep = *m_old;
        }
        ::setenv("TMPDIR", m_dir.path().c_str(), 1);
    }
    ~TemporaryFolder() {
        if (m_old) {
            ::setenv("TMPDIR", m_keep.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    const fs::path& path() const { return m_dir.path(); }

private:
    TempDir m_dir;
    const char* m_old;
    std::string m_keep;
};

// A memory file system of its own below /dev (/dev/shm) is an ordinary folder and takes a
// rebuilt file; /dev itself, the names of the system there, /proc and /sys never do.
TEST_F(RebuildCommand, AMemoryFileSystemBelowDevIsAnOrdinaryFolder) {
    struct Row {
        fs::path output;
        bool taken;
    };
    std::vector<Row> rows = {
        {"/dev/zarnik-rebuilt", false}, {"/dev/null", false}, {"/proc/self/zarnik-rebuilt", false},
        {"/sys/zarnik-rebuilt", false}, {"/dev/shm", false},
    };
    struct stat dev {};
    struct stat shm {};
    const bool shmOfItsOwn = ::stat("/dev", &dev) == 0 && ::stat("/dev/shm", &shm) == 0 &&
                             S_ISDIR(shm.st_mode) && shm.st_dev != dev.st_dev &&
                             ::access("/dev/shm", W_OK) == 0;
    std::optional<TempDir> inShm;
    if (shmOfItsOwn) {
        inShm.emplace("/dev/shm");
        rows.push_back({inShm->path() / "REPORT.DOC", true});
        // Through a link to it, and in a folder that is not there yet (which is then missing).
        fs::create_directory_symlink(inShm->path(), out / "shm");
        rows.push_back({out / "shm" / "linked", true});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.output.string());
        host.events.clear();
        RebuildRequest request = Request();
        request.outputFile = row.output;
        const RebuildReport report = RebuildSplitFile(request, ctx);
        if (row.taken) {
            EXPECT_EQ(report.outcome, CommandOutcome::Done);
            EXPECT_EQ(Texts(), std::vector<std::string>{Tr("RebuildOK")});
            EXPECT_TRUE(ReadFile(row.output) == original);
        } else {
            EXPECT_EQ(report.outcome, CommandOutcome::Refused);
            EXPECT_EQ(Texts(), std::vector<std::string>{Tr("OutputSystemName1") + row.output.string() +
                                                        Tr("OutputSystemName2")});
        }
    }
    if (shmOfItsOwn) {
        host.events.clear();
        RebuildRequest request = Request();
        request.outputFile = inShm->path() / "not-there" / "REPORT.DOC";
        EXPECT_EQ(RebuildSplitFile(request, ctx).outcome, CommandOutcome::Refused);
        EXPECT_EQ(Texts(), std::vector<std::string>{Tr("DestFolderMissing")});
    }
}

// A compare holds the set against its original as it is rebuilt: the window is shown the
// original and the set's first portion, never a copy, and nothing is written anywhere.
TEST_F(RebuildCommand, CompareHoldsTheSetAgainstItsOriginalWithNoCopy) {
    const TemporaryFolder tmp;
    WriteFile(out / "original", original);
    WriteStoredSet(sets.path(), "REPORT.DOC", (out / "original").string(), original, {40000});
    const auto setBefore = ReadFile(sets / "REPORT.DOC.1") + ReadFile(sets / "REPORT.DOC.2");
    const RebuildReport report = RebuildSplitFile(Request(RebuildMode::Compare), ctx);
    EXPECT_EQ(report.outcome, CommandOutcome::Done);
    EXPECT_EQ(report.comparison, CompareResult::Same);
    EXPECT_EQ(report.firstDifference, -1);
    // The comparison is the answer; the rebuild on its way is announced by nothing.
    EXPECT_TRUE(Texts().empty());
    ASSERT_EQ(host.comparisons.size(), 1u);
    EXPECT_EQ(host.comparisons[0].first, out / "original");
    EXPECT_EQ(host.comparisons[0].second, sets / "REPORT.DOC.1");
    ASSERT_EQ(host.verdicts.size(), 1u);
    EXPECT_EQ(host.verdicts[0].result, CompareResult::Same);
    EXPECT_TRUE(host.folderQuestions.empty());
    EXPECT_TRUE(fs::is_empty(tmp.path()));
    EXPECT_EQ(OutNames(), std::vector<std::string>{"original"});
    EXPECT_TRUE(ReadFile(sets / "REPORT.DOC.1") + ReadFile(sets / "REPORT.DOC.2") == setBefore);
}

// No temporary space is needed: a temporary folder that takes no file (nobody, root
// included, creates one in /proc), or a process that may write no byte at all, still
// compares.
TEST_F(RebuildCommand, CompareNeedsNoTemporaryFolderNorRoom) {
    WriteFile(out / "original", original);
    WriteStoredSet(sets.path(), "REPORT.DOC", (out / "original").string(), original, {40000});
    const char* old = std::getenv("TMPDIR");
    const std::string keep = old ? old : "";
    ::setenv("TMPDIR", "/proc/self/fdinfo", 1);
    RebuildReport report;
    {
        const FileSizeLimit full(0);
        report = RebuildSplitFile(Request(RebuildMode::Compare), ctx);
    }
    if (old) {
        ::setenv("TMPDIR", keep.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    EXPECT_EQ(report.outcome, CommandOutcome::Done);
    EXPECT_EQ(report.comparison, CompareResult::Same);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(host.verdicts.size(), 1u);
}

// The first difference, wherever it lies and whichever file is longer, is found as the set
// is rebuilt, stored or compressed, across portions and in sets of several read blocks.
TEST_F(RebuildCommand, CompareFindsTheFirstDifference) {
    const std::string data = Noise(3 * 1048576 + 123, 7);
    const std::int64_t size = static_cast<std::int64_t>(data.size());
    const auto changed = [&](std::size_t at) {
        std::string bytes = data;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string original;
        CompareResult result;
        std::int64_t firstDifference;
    };
    const Case cases[] = {
        {"the same", data, CompareResult::Same, -1},
        {"first byte", changed(0), CompareResult::Different, 0},
        {"last byte", changed(data.size() - 1), CompareResult::Different, size - 1},
        {"a byte in the second portion", changed(2 * 1048576 + 5), CompareResult::Different, 2 * 1048576 + 5},
        {"original longer", data + "x", CompareResult::Different, size},
        {"original shorter by a byte", data.substr(0, data.size() - 1), CompareResult::Different, size - 1},
        {"original shorter by a block", data.substr(0, 1048576), CompareResult::Different, 1048576},
        {"original empty", "", CompareResult::Different, 0},
    };
    for (const bool compressed : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (compressed ? ", compressed" : ", stored"));
            const TemporaryFolder tmp;
            for (const auto& entry : fs::directory_iterator(sets.path())) {
                fs::remove(entry.path());
            }
            const fs::path originalPath = out / "original";
            WriteFile(originalPath, c.original);
            const std::string header = MakeSplitHeader(originalPath.string(), size, compressed);
            const std::string stream = compressed ? ZlibStream(data) : data;
            WriteSet(sets.path(), "REPORT.DOC.1", "REPORT.DOC.", header, stream, {stream.size() / 2});
            host.events.clear();
            host.verdicts.clear();
            host.comparisons.clear();
            const RebuildReport report = RebuildSplitFile(Request(RebuildMode::Compare), ctx);
            EXPECT_EQ(report.outcome, CommandOutcome::Done);
            EXPECT_EQ(report.comparison, c.result);
            EXPECT_EQ(report.firstDifference, c.firstDifference);
            EXPECT_TRUE(Texts().empty());
            ASSERT_EQ(host.verdicts.size(), 1u);
            EXPECT_EQ(host.verdicts[0].result, c.result);
            EXPECT_EQ(host.verdicts[0].firstDifference, c.firstDifference);
            EXPECT_TRUE(fs::is_empty(tmp.path()));
            EXPECT_EQ(OutNames(), std::vector<std::string>{"original"});
        }
    }
}

// A cancelled compare says so, shows no verdict and leaves nothing, in the temporary folder
// or anywhere else, whether it stops in the first portion or after it.
TEST_F(RebuildCommand, ACancelledCompareLeavesNothing) {
    const std::string data = Noise(3 * 1048576, 11);
    WriteFile(out / "original", data);
    for (const bool compressed : {false, true}) {
        const std::string header =
            MakeSplitHeader((out / "original").string(), static_cast<std::int64_t>(data.size()), compressed);
        const std::string stream = compressed ? ZlibStream(data) : data;
        WriteSet(sets.path(), "REPORT.DOC.1", "REPORT.DOC.", header, stream, {stream.size() / 2});
        const std::vector<std::string> setNames = {"REPORT.DOC.1", "REPORT.DOC.2"};
        for (const int at : {0, 1, 3}) {
            SCOPED_TRACE(std::to_string(at) + (compressed ? ", compressed" : ", stored"));
            const TemporaryFolder tmp;
            host.events.clear();
            host.verdicts.clear();
            int pumps = 0;
            host.onPump = [this, at, &pumps](int) {
                if (pumps++ == at) {
                    host.cancel = true;
                }
            };
            const RebuildReport report = RebuildSplitFile(Request(RebuildMode::Compare), ctx);
            host.onPump = nullptr;
            EXPECT_EQ(report.outcome, CommandOutcome::Cancelled);
            EXPECT_EQ(Texts(), std::vector<std::string>{Tr("Cancelled")});
            EXPECT_TRUE(host.verdicts.empty());
            EXPECT_TRUE(fs::is_empty(tmp.path()));
            EXPECT_EQ(OutNames(), std::vector<std::string>{"original"});
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(sets.path())) {
                names.push_back(entry.path().filename().string());
            }
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, setNames);
            EXPECT_TRUE(ReadFile(out / "original") == data);
        }
    }
}

// A rebuilt file that cannot be written (here: past the largest file the process may make,
// as on a full disk) is named in the failure, by the name it was to take, with the reason.
TEST_F(RebuildCommand, AWriteThatFailsNamesTheRebuiltFile) {
    host.folderAnswers = {out.path()};
    {
        const FileSizeLimit full(1000);
        EXPECT_EQ(RebuildSplitFile(Request(), ctx).outcome, CommandOutcome::Failed);
    }
    EXPECT_EQ(Texts(), std::vector<std::string>{Tr("UnableWriteOut")});
    EXPECT_EQ(host.Messages()[0].causeFile, out / "REPORT.DOC");
    EXPECT_EQ(host.Messages()[0].causeError, EFBIG);
    EXPECT_TRUE(fs::is_empty(out.path()));
}

// A checksum file beside the set names the original's SHA-256: a rebuilt file of the right
// length that differs (a stored set has no check value of its own) never takes the name
// unless the person, asked, goes on without the file.
TEST_F(RebuildCommand, TheChecksumFileDecidesWhetherTheRebuiltFileIsTheOriginal) {
    for (const bool damaged : {false, true}) {
        SetUp();
        WriteChecksumFile();
        if (damaged) {
            DamageFirstPortion();
        }
        WriteFile(out / "REPORT.DOC", "old");
        host.fileExistsAnswers = {FileExistsAnswer::Overwrite};
        host.folderAnswers = {out.path()};
        host.events.clear();
        const RebuildReport report = RebuildSplitFile(Request(), ctx);
        if (damaged) {
            EXPECT_EQ(report.outcome, CommandOutcome::Failed);
            EXPECT_EQ(Texts(), std::vector<std::string>{Tr("ChecksumRebuiltDiffers") + Named() +
                                                        Tr("ChecksumGoOnAsk")});
            EXPECT_EQ(host.Messages()[0].buttons, Buttons::OkCancel);
            EXPECT_TRUE(ReadFile(out / "REPORT.DOC") == "old");
        } else {
            EXPECT_EQ(report.outcome, CommandOutcome::Done);
            EXPECT_TRUE(ReadFile(out / "REPORT.DOC") == original);
        }
        EXPECT_EQ(OutNames(), std::vector<std::string>{"REPORT.DOC"});
    }
}

// A checksum file that is there is evidence: one that cannot be used, or that describes
// another set, stops the command and is named, with the way on (the window's question, the
// terminal's option); it is never taken for a set without a checksum file.
TEST_F(RebuildCommand, AChecksumFileThatCannotBeUsedIsNamedWithTheWayOn) {
    const std::string hex(64, 'd');
    const auto sums = [this] { return sets / "REPORT.DOC.sha256"; };
    const auto garbageLine = [&] { WriteFile(sums(), ReadFile(sums()) + "garbage\n"); };
    const auto folder = [&] {
        fs::remove(sums());
        fs::create_directory(sums());
    };
    const auto otherNames = [&] { WriteFile(sums(), hex + "  NOTES.TXT.1\n" + hex + "  NOTES.TXT.2\n"); };
    const auto staleSameNames = [&] {
        WriteFile(sums(), hex + "  REPORT.DOC.1\n" + hex + "  REPORT.DOC.2\n# " + hex + "  REPORT.DOC\n");
    };
    const auto staleLonger = [&] {
        WriteFile(sums(), hex + "  REPORT.DOC.1\n" + hex + "  REPORT.DOC.2\n" + hex + "  REPORT.DOC.3\n# " +
                              hex + "  REPORT.DOC\n");
    };
    struct Case {
        const char* name;
        std::function<void()> spoil;
        bool damagedSet;
        RebuildMode mode;
        ChecksumChoice choice;
        std::deque<Answer> answers;
        CommandOutcome outcome;
        std::string text;  // the first message; empty for none but the outcome's
        bool rebuilt;
    };
    const std::string line4 = Tr("ChecksumLineLabel") + std::string("4");
    const Case cases[] = {
        {"an unparsable line, damaged set, terminal",
         garbageLine,
         true,
         RebuildMode::Build,
         ChecksumChoice::Refuse,
         {},
         CommandOutcome::Refused,
         Tr("VerifyChecksumFile") + Named() + line4 + Tr("ChecksumGoOnOption"),
         false},
        {"an unparsable line, window, Cancel",
         garbageLine,
         true,
         RebuildMode::Build,
         ChecksumChoice::Ask,
         {Answer::Cancel},
         CommandOutcome::Refused,
         Tr("VerifyChecksumFile") + Named() + line4 + Tr("ChecksumGoOnAsk"),
         false},
        {"a folder, terminal",
         folder,
         false,
         RebuildMode::Build,
         ChecksumChoice::Refuse,
         {},
         CommandOutcome::Refused,
         Tr("VerifyChecksumFile") + Named() + Tr("ChecksumGoOnOption"),
         false},
        {"another set's names, window, OK",
         otherNames,
         false,
         RebuildMode::Build,
         ChecksumChoice::Ask,
         {Answer::Ok},
         CommandOutcome::Done,
         Tr("ChecksumOtherSet") + Named() + Tr("ChecksumGoOnAsk"),
         true},
        {"stale, same names, terminal",
         staleSameNames,
         false,
         RebuildMode::Build,
         ChecksumChoice::Refuse,
         {},
         CommandOutcome::Failed,
         Tr("ChecksumRebuiltDiffers") + Named() + Tr("ChecksumGoOnOption"),
         false},
        {"stale, same names, window, OK",
         staleSameNames,
         false,
         RebuildMode::Build,
         ChecksumChoice::Ask,
         {Answer::Ok},
         CommandOutcome::Done,
         Tr("ChecksumRebuiltDiffers") + Named() + Tr("ChecksumGoOnAsk"),
         true},
        {"stale, more portions, terminal",
         staleLonger,
         false,
         RebuildMode::Build,
         ChecksumChoice::Refuse,
         {},
         CommandOutcome::Failed,
         Tr("ChecksumOtherSet") + Named() + Tr("ChecksumGoOnOption"),
         false},
        {"--ignore-checksum",
         garbageLine,
         false,
         RebuildMode::Build,
         ChecksumChoice::Ignore,
         {},
         CommandOutcome::Done,
         "",
         true},
        {"compare, an unparsable line, terminal",
         garbageLine,
         false,
         RebuildMode::Compare,
         ChecksumChoice::Refuse,
         {},
         CommandOutcome::Refused,
         Tr("VerifyChecksumFile") + Named() + line4 + Tr("ChecksumGoOnOption"),
         false},
    };
    const TemporaryFolder tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        fs::remove(out / "REPORT.DOC");
        fs::remove_all(sets / "REPORT.DOC.sha256");
        WriteChecksumFile();
        c.spoil();
        if (c.damagedSet) {
            DamageFirstPortion();
        }
        host = ScriptedHost();
        host.folderAnswers = {out.path()};
        host.answers = c.answers;
        RebuildRequest request = Request(c.mode);
        request.checksum = c.choice;
        EXPECT_EQ(RebuildSplitFile(request, ctx).outcome, c.outcome);
        const auto texts = Texts();
        if (c.text.empty()) {
            EXPECT_EQ(texts, std::vector<std::string>{Tr("RebuildOK")});
        } else {
            ASSERT_FALSE(texts.empty());
            EXPECT_EQ(texts[0], c.text);
            EXPECT_EQ(host.Messages()[0].buttons,
                      c.choice == ChecksumChoice::Ask ? Buttons::OkCancel : Buttons::Ok);
            EXPECT_EQ(texts.size(), c.outcome == CommandOutcome::Done ? 2u : 1u);
        }
        if (c.mode == RebuildMode::Build) {
            EXPECT_EQ(fs::exists(out / "REPORT.DOC"), c.rebuilt);
            if (c.rebuilt) {
                EXPECT_TRUE(ReadFile(out / "REPORT.DOC") == original);
            }
            // Evidence that cannot be used stops the command before the destination is asked.
            EXPECT_EQ(host.folderQuestions.empty(), c.outcome == CommandOutcome::Refused);
        } else {
            EXPECT_TRUE(host.comparisons.empty());
        }
        EXPECT_TRUE(fs::is_empty(tmp.path()));
    }
}

// Portions numbered after the one that holds the end marker: left from an older, longer set,
// or the set is really longer and the portion that seems to end it is another set's. Neither a
// Build nor a Compare uses the rebuilt data then, whatever a checksum file says; the portions
// are named as a verify names them, as an error, and every file stays as it was. On a
// removable drive only the next number is there to see.
TEST_F(RebuildCommand, PortionsAfterTheEndAreStraysAndNothingIsWritten) {
    const TemporaryFolder tmp;
    const struct {
        const char* name;
        RebuildMode mode;
        bool removable;
        bool checksum;
        std::vector<std::string> strays;
        std::string numbers;  // after the text of VerifyStray; none: the rebuild is done
    } cases[] = {
        {"one stray after a gap", RebuildMode::Build, false, false, {"REPORT.DOC.4"}, "4"},
        {"strays next and later", RebuildMode::Build, false, false, {"REPORT.DOC.3", "REPORT.DOC.5"}, "3, 5"},
        {"a checksum file that matches", RebuildMode::Build, false, true, {"REPORT.DOC.3"}, "3"},
        {"compare", RebuildMode::Compare, false, false, {"REPORT.DOC.3"}, "3"},
        {"removable, the next number",
         RebuildMode::Build,
         true,
         false,
         {"REPORT.DOC.3", "REPORT.DOC.5"},
         "3"},
        {"removable, a later number is on no disk in sight",
         RebuildMode::Build,
         true,
         false,
         {"REPORT.DOC.4"},
         ""},
        {"another set's name in another case", RebuildMode::Build, false, false, {"report.doc.3"}, ""},
    };
    const std::string mine = "the user's own file";
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path set = sets / ("set" + std::to_string(index++));
        fs::create_directories(set);
        WriteStoredSet(set, "REPORT.DOC", (out / "original").string(), original, {40000});
        WriteFile(out / "original", original);
        if (c.checksum) {
            ChecksumList list;
            for (const char* name : {"REPORT.DOC.1", "REPORT.DOC.2"}) {
                list.portions.push_back({Sha256::Of(ReadFile(set / name)), name});
            }
            list.original = ChecksumEntry{Sha256::Of(original), "REPORT.DOC"};
            ASSERT_TRUE(zarnik::WriteChecksumFile(set / "REPORT.DOC.sha256", list));
        }
        if (c.removable) {
            drives.Add(set, DriveType::Removable, 1457664);
        }
        for (const std::string& stray : c.strays) {
            fs::copy_file(set / "REPORT.DOC.2", set / stray);
        }
        std::map<std::string, std::string> before;
        for (const auto& entry : fs::directory_iterator(set)) {
            before[entry.path().filename().string()] = ReadFile(entry.path());
        }
        host = ScriptedHost();
        // The next-disk question, on a removable drive.
        host.answers = {Answer::Ok};
        host.fileExistsAnswers = {FileExistsAnswer::Overwrite};
        WriteFile(out / "REPORT.DOC", mine);
        RebuildRequest request = Request(c.mode);
        request.folder = set;
        request.outputFile = out / "REPORT.DOC";

        const RebuildReport report = RebuildSplitFile(request, ctx);
        const auto messages = host.Messages();
        ASSERT_FALSE(messages.empty());
        if (c.numbers.empty()) {
            EXPECT_EQ(report.outcome, CommandOutcome::Done);
            EXPECT_EQ(messages.back().text, Tr("RebuildOK"));
            EXPECT_TRUE(ReadFile(out / "REPORT.DOC") == original);
            continue;
        }
        EXPECT_EQ(report.outcome, CommandOutcome::Failed);
        EXPECT_EQ(messages.back().text, Tr("VerifyStray") + c.numbers);
        EXPECT_EQ(messages.back().kind, ScriptedHost::Kind::Dialog);
        EXPECT_EQ(messages.back().dialogKind, DialogKind::Error);
        EXPECT_EQ(messages.back().helpTopic, 45);
        // Nothing before it but the next-disk question.
        EXPECT_EQ(messages.size(), c.removable ? 2u : 1u);
        EXPECT_TRUE(host.comparisons.empty());
        EXPECT_EQ(ReadFile(out / "REPORT.DOC"), mine);
        EXPECT_EQ(OutNames(), (std::vector<std::string>{"REPORT.DOC", "original"}));
        std::map<std::string, std::string> after;
        for (const auto& entry : fs::directory_iterator(set)) {
            after[entry.path().filename().string()] = ReadFile(entry.path());
        }
        EXPECT_TRUE(after == before);
        EXPECT_TRUE(fs::is_empty(tmp.path()));
    }
}

TEST_F(RebuildCommand, NothingSelected) {
    RebuildRequest request = Request();
    request.entry.clear();
    EXPECT_EQ(RebuildSplitFile(request, ctx).outcome, CommandOutcome::Refused);
    request.mode = RebuildMode::Compare;
    RebuildSplitFile(request, ctx);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Tr("SelectFileToRebuild"), Tr("SelectFileToCompare")}));
    EXPECT_EQ(host.Messages()[0].helpTopic, 43);
}

}  // namespace
}  // namespace zarnik::test
