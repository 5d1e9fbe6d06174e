// SPDX-License-Identifier: MIT
// zarnik-cli and the self-rebuilder on a full disk, with a full temporary folder, and run by a
// user without rights to the files: an honest message, exit code 1, no temporary file left,
// and the source, the set and any existing output byte for byte as they were.
//
// The small disks are tmpfs filesystems mounted in a mount namespace of this test program's
// own, seen only by it and the programs it runs; the tests skip where no such namespace can be
// made (not root, or a container that forbids it).

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "lang/translation_table.h"
#include "mount_namespace.h"
#include "process_runner.h"
#include "temp_dir.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

const std::string kCli = std::string(ZARNIK_BIN_DIR) + "/zarnik-cli";

// A mount on a new, empty folder in /tmp, seen only by this program and the programs it runs;
// unmounted and the folder removed at the end. /tmp is used whatever TMPDIR says: every user
// can reach a folder there, which the runs as another user need.
class PrivateMount {
public:
    // A tmpfs that holds at most `bytes` bytes; everybody may write in it.
    static PrivateMount Tmpfs(std::int64_t bytes) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        return PrivateMount("tmpfs", "tmpfs", 0, options.c_str());
    }
    // `folder` itself, seen at this mount's path.
    static PrivateMount Bind(const fs::path& folder) {
        return PrivateMount(folder.c_str(), nullptr, MS_BIND, nullptr);
    }

    PrivateMount(PrivateMount&& other) noexcept
        : m_path(std::exchange(other.m_path, {})), m_mounted(std::exchange(other.m_mounted, false)) {}
    PrivateMount& operator=(PrivateMount&&) = delete;
    ~PrivateMount() {
        if (m_mounted) {
            ::umount2(m_path.c_str(), MNT_DETACH);
        }
        if (!m_path.empty()) {
            ::rmdir(m_path.c_str());
        }
    }
    bool Mounted() const { return m_mounted; }
    const fs::path& path() const { return m_path; }
    fs::path operator/(const std::string& name) const { return m_path / name; }

    // Takes every free byte with the file "filler".
    void Fill() const {
        const std::string block(4096, 'F');
        FILE* f = std::fopen((m_path / "filler").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::setvbuf(f, nullptr, _IONBF, 0);
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
        }
        std::fclose(f);
    }

private:
    PrivateMount(const char* source, const char* type, unsigned long flags, const char* options) {
        std::string pattern = "/tmp/zarnik-mount-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        m_path = pattern;
        ::chmod(m_path.c_str(), 0755);
        m_mounted = ::mount(source, m_path.c_str(), type, flags, options) == 0;
    }
    fs::path m_path;
    bool m_mounted = false;
};

// Bytes that deflate cannot shrink, so a compressed set is as large as a stored one.
std::string Noise(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

// Every file below `folder` (links and folders by their kind) with its bytes.
std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        files[entry.path().lexically_relative(folder).string()] =
            entry.is_regular_file() ? ReadFile(entry.path()) : "<folder>";
    }
    return files;
}

int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

std::string Tr(std::string_view key) {
    static const TranslationTable table(MainTableWords());
    return table.Translate(key);
}

struct Variant {
    const char* name;
    std::vector<std::string> options;
    const char* first;  // the first portion's name
};
const Variant kVariants[] = {
    {"plain", {}, "SRC.1"},
    {"compressed", {"--compress", "normal"}, "SRC.1"},
    {"self-rebuilding", {"--self-rebuilding"}, "SRC.exe"},
};

class DiskFaults : public ::testing::Test {
protected:
    void SetUp() override {
        if (!MountNamespaceRefusal().empty()) {
            GTEST_SKIP() << MountNamespaceRefusal();
        }
        WriteFile(src / "SRC", original);
    }
    // zarnik-cli with its temporary folder at `tmp`.
    ProcessResult Cli(std::vector<std::string> words, const fs::path& tmp) const {
        words.insert(words.begin(), kCli);
        return RunProcess(words, {"TMPDIR=" + tmp.string()});
    }
    // A whole set of the source, made by zarnik-cli in `folder`.
    void MakeSet(const Variant& v, const fs::path& folder) const {
        std::vector<std::string> words = {
            "split", (src / "SRC").string(), "--dest", folder.string(), "--size", "60000", "--quiet"};
        words.insert(words.end(), v.options.begin(), v.options.end());
        const ProcessResult r = Cli(words, tmp.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    const std::string original = Noise(300000);
    TempDir src, tmp;
};

// A split that runs out of room stops with its message and takes away what it wrote: nothing
// is left to be taken for a set, and nothing else on the disk or in the temporary folder
// changes.
TEST_F(DiskFaults, SplitOntoAFullDisk) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        auto disk = PrivateMount::Tmpfs(128 * 1024);
        ASSERT_TRUE(disk.Mounted());
        WriteFile(disk / "KEEP", "a file of the user's own");
        std::vector<std::string> words = {
            "split", (src / "SRC").string(), "--dest", disk.path().string(), "--size", "60000", "--quiet"};
        words.insert(words.end(), v.options.begin(), v.options.end());
        const ProcessResult r = Cli(words, tmp.path());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(Tr("Cancelled")), std::string::npos) << r.err;
        EXPECT_TRUE(ReadFile(src / "SRC") == original);
        EXPECT_EQ(ReadFile(disk / "KEEP"), "a file of the user's own");
        EXPECT_TRUE(fs::is_empty(tmp.path()));
        for (const auto& [name, bytes] : Files(disk.path())) {
            EXPECT_EQ(name, "KEEP");
        }
    }
}

// Out of room while the portions are written and their recovery data is taken along with
// them: nothing of the set is left either.
TEST_F(DiskFaults, SplitWithRecoveryDataOntoAFullDisk) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        auto disk = PrivateMount::Tmpfs(128 * 1024);
        ASSERT_TRUE(disk.Mounted());
        WriteFile(disk / "KEEP", "a file of the user's own");
        std::vector<std::string> words = {"split",      (src / "SRC").string(),
                                          "--dest",     disk.path().string(),
                                          "--size",     "60000",
                                          "--recovery", "1p",
                                          "--quiet"};
        words.insert(words.end(), v.options.begin(), v.options.end());
        const ProcessResult r = Cli(words, tmp.path());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(Tr("Cancelled")), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_empty(tmp.path()));
        for (const auto& [name, bytes] : Files(disk.path())) {
            EXPECT_EQ(name, "KEEP");
        }
    }
}

// Room for the portions but not for the recovery files: the split is undone as a whole, and
// the disk holds what it held before.
TEST_F(DiskFaults, RecoveryFilesOntoAFullDisk) {
    auto disk = PrivateMount::Tmpfs(400 * 1024);
    ASSERT_TRUE(disk.Mounted());
    WriteFile(disk / "KEEP", "a file of the user's own");
    const ProcessResult r = Cli({"split", (src / "SRC").string(), "--dest", disk.path().string(), "--size",
                                 "60000", "--recovery", "2p", "--quiet"},
                                tmp.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(Tr("RecoveryWriteFailed")), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(tmp.path()));
    for (const auto& [name, bytes] : Files(disk.path())) {
        EXPECT_EQ(name, "KEEP");
    }
}

// A rebuild onto a disk without room for the file is refused before it writes: a file already
// under the name stays as it was. The self-rebuilder, which does not measure first, runs out
// of room while it writes and removes what it wrote.
TEST_F(DiskFaults, RebuildOntoAFullDisk) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        TempDir set;
        MakeSet(v, set.path());
        const auto setBefore = Files(set.path());
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(existing ? "over an existing file" : "a new file");
            auto disk = PrivateMount::Tmpfs(128 * 1024);
            ASSERT_TRUE(disk.Mounted());
            if (existing) {
                WriteFile(disk / "SRC", "the user's older SRC");
            }
            const auto diskBefore = Files(disk.path());
            const ProcessResult r = Cli({"rebuild", (set / v.first).string(), "--dest", disk.path().string(),
                                         "--overwrite", "--quiet"},
                                        tmp.path());
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(r.err,
                      "zarnik-cli: " + Tr("OutputNoRoom") + "\n  File: " + (disk / "SRC").string() + "\n");
            EXPECT_EQ(Files(disk.path()), diskBefore);
            EXPECT_TRUE(fs::is_empty(tmp.path()));
            EXPECT_TRUE(Files(set.path()) == setBefore);
        }
        if (std::string(v.first) == "SRC.exe") {
            // The set on a disk with room for itself and 64 KiB more.
            std::int64_t setBytes = 0;
            for (const auto& [name, bytes] : setBefore) {
                setBytes += static_cast<std::int64_t>(bytes.size()) + 4096;
            }
            auto disk = PrivateMount::Tmpfs(setBytes + 64 * 1024);
            ASSERT_TRUE(disk.Mounted());
            for (const auto& [name, bytes] : setBefore) {
                WriteFile(disk / name, bytes);
            }
            fs::permissions(disk / "SRC.exe", fs::perms::owner_exec, fs::perm_options::add);
            const ProcessResult r = RunProcess({(disk / "SRC.exe").string()}, {}, tmp.path());
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
            EXPECT_TRUE(Files(disk.path()) == setBefore);
        }
    }
}

// A repair on a disk without room, or on one mounted read-only, fails with its message, the
// file or folder it could not write and the system's reason, and so does a rebuild onto it;
// nothing on the disk changes.
TEST_F(DiskFaults, RepairAndRebuildOnAFullOrReadOnlyDisk) {
    TempDir made;
    const ProcessResult split = Cli({"split", (src / "SRC").string(), "--dest", made.path().string(),
                                     "--size", "60000", "--recovery", "1p", "--quiet"},
                                    tmp.path());
    ASSERT_EQ(split.exitCode, 0) << split.err;
    std::int64_t setBytes = 0;
    for (const auto& [name, bytes] : Files(made.path())) {
        setBytes += static_cast<std::int64_t>(bytes.size()) + 4096;
    }
    struct Case {
        const char* name;
        bool readOnly;
        std::string file;  // under the disk: where the repair was refused
        int error;
        const char* rebuildKey;  // the rebuild's message
        bool rebuildReason;      // whether the system gave the rebuild a reason
    };
    const Case cases[] = {
        {"a full disk", false, "SRC.3", ENOSPC, "OutputNoRoom", false},
        {"a read-only disk", true, "", EROFS, "UnableOpenWrite", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto disk = PrivateMount::Tmpfs(setBytes + 64 * 1024);
        ASSERT_TRUE(disk.Mounted());
        // The set without its third portion, which the repair is to restore.
        for (const auto& [name, bytes] : Files(made.path())) {
            if (name != "SRC.3") {
                WriteFile(disk / name, bytes);
            }
        }
        if (c.readOnly) {
            ASSERT_EQ(::mount(nullptr, disk.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
                << std::strerror(errno);
        } else {
            disk.Fill();
        }
        const auto before = Files(disk.path());
        const fs::path file = c.file.empty() ? disk.path() : disk / c.file;
        const ProcessResult r = Cli({"repair", (disk / "SRC.1").string(), "--quiet"}, tmp.path());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "zarnik-cli: " + Tr("RepairFailed") + "\n  File: " + file.string() +
                             "\n  Reason: " + std::strerror(c.error) + "\n");
        EXPECT_EQ(Files(disk.path()), before);

        const ProcessResult rebuild = Cli(
            {"rebuild", (made / "SRC.1").string(), "--dest", disk.path().string(), "--quiet"}, tmp.path());
        EXPECT_EQ(rebuild.exitCode, 2);
        EXPECT_EQ(rebuild.err,
                  "zarnik-cli: " + Tr(c.rebuildKey) + "\n  File: " + (disk / "SRC").string() + "\n" +
                      (c.rebuildReason ? "  Reason: " + std::string(std::strerror(c.error)) + "\n" : ""));
        EXPECT_EQ(Files(disk.path()), before);
        EXPECT_TRUE(fs::is_empty(tmp.path()));
    }
}

// Splits, rebuilds and compares need no temporary file and work with the temporary folder
// full; a compare holds the set against its original as it rebuilds it, and writes nothing.
TEST_F(DiskFaults, FullTemporaryFolder) {
    auto full = PrivateMount::Tmpfs(64 * 1024);
    ASSERT_TRUE(full.Mounted());
    full.Fill();
    const auto fullBefore = Files(full.path());
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        TempDir set, dest;
        std::vector<std::string> words = {
            "split", (src / "SRC").string(), "--dest", set.path().string(), "--size", "60000", "--quiet"};
        words.insert(words.end(), v.options.begin(), v.options.end());
        const ProcessResult split = Cli(words, full.path());
        EXPECT_EQ(split.exitCode, 0) << split.err;
        const auto setBefore = Files(set.path());

        const ProcessResult rebuild = Cli(
            {"rebuild", (set / v.first).string(), "--dest", dest.path().string(), "--quiet"}, full.path());
        EXPECT_EQ(rebuild.exitCode, 0) << rebuild.err;
        EXPECT_TRUE(ReadFile(dest / "SRC") == original);

        const ProcessResult compare = Cli({"compare", (set / v.first).string()}, full.path());
        EXPECT_EQ(compare.exitCode, 0) << compare.err;
        EXPECT_EQ(compare.out, Tr("CompareSame") + "\n");
        EXPECT_EQ(compare.err, "");
        EXPECT_EQ(Files(full.path()), fullBefore);
        EXPECT_TRUE(Files(set.path()) == setBefore);
        EXPECT_TRUE(ReadFile(src / "SRC") == original);
    }
}

// Run as a user without rights to the files: each refusal is said once, with exit code 1, and
// nothing is written anywhere.
TEST_F(DiskFaults, FilesTheUserMayNotReadOrWrite) {
    const std::vector<std::string> asNobody = {"setpriv", "--reuid=nobody", "--regid=nogroup",
                                               "--clear-groups"};
    // The build's programs, seen where any user can reach them, whatever folder the build lies in.
    const auto programs = PrivateMount::Bind(ZARNIK_BIN_DIR);
    ASSERT_TRUE(programs.Mounted());
    const std::string cli = (programs / "zarnik-cli").string();
    std::vector<std::string> probe = asNobody;
    probe.insert(probe.end(), {cli, "--version"});
    if (RunProcess(probe).exitCode != 0) {
        GTEST_SKIP() << "setpriv cannot run zarnik-cli as nobody here";
    }
    auto disk = PrivateMount::Tmpfs(8 * 1024 * 1024);
    ASSERT_TRUE(disk.Mounted());
    // Everything belongs to root; what nobody may use is opened to all.
    const fs::path source = disk / "source", sets = disk / "sets", closed = disk / "closed",
                   open = disk / "open", temp = disk / "tmp";
    for (const fs::path& folder : {source, sets, closed, open, temp}) {
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms::all);
    }
    fs::permissions(closed, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    WriteFile(source / "SRC", original);
    WriteFile(source / "SECRET", original);
    ::chmod((source / "SECRET").c_str(), 0600);
    for (const Variant& v : kVariants) {
        std::vector<std::string> words = {
            "split",  (source / "SRC").string(), "--dest", (sets / v.name).string(), "--size", "60000",
            "--quiet"};
        fs::create_directory(sets / v.name);
        fs::permissions(sets / v.name, fs::perms::all);
        words.insert(words.end(), v.options.begin(), v.options.end());
        ASSERT_EQ(Cli(words, tmp.path()).exitCode, 0);
        ::chmod((sets / v.name / "SRC.2").c_str(), 0600);
    }
    const fs::path plainSet = sets / "plain", selfSet = sets / "self-rebuilding";
    // A set with recovery files and a lost portion, in a folder that only root may write.
    const fs::path repairSet = sets / "repair";
    fs::create_directory(repairSet);
    ASSERT_EQ(Cli({"split", (source / "SRC").string(), "--dest", repairSet.string(), "--size", "60000",
                   "--recovery", "1p", "--quiet"},
                  tmp.path())
                  .exitCode,
              0);
    fs::remove(repairSet / "SRC.3");
    ::chmod(repairSet.c_str(), 0755);

    struct Row {
        const char* name;
        std::vector<std::string> words;  // zarnik-cli's, or a program's path first
        std::string message;
        std::string cause;  // the lines under the message that name the file and the reason
    };
    const std::string denied = std::string("  Reason: ") + std::strerror(EACCES) + "\n";
    const Row rows[] = {
        {"split of an unreadable source",
         {cli, "split", (source / "SECRET").string(), "--dest", open.string(), "--size", "60000", "--quiet"},
         Tr("UnableOpenRead"),
         Tr("UnableOpenRead") + "\n  File: " + (source / "SECRET").string() + "\n" + denied},
        {"split into a folder without write rights",
         {cli, "split", (source / "SRC").string(), "--dest", closed.string(), "--size", "60000", "--quiet"},
         Tr("UnableOpenWrite"),
         ""},
        {"rebuild of a set with an unreadable portion",
         {cli, "rebuild", (plainSet / "SRC.1").string(), "--dest", open.string(), "--quiet"},
         Tr("UnableOpenRead"),
         (plainSet / "SRC.2").string() + "\n" + denied},
        {"rebuild into a folder without write rights",
         {cli, "rebuild", (plainSet / "SRC.1").string(), "--output", (closed / "SRC").string(), "--quiet"},
         Tr("UnableOpenWrite"),
         Tr("UnableOpenWrite") + "\n  File: " + (closed / "SRC").string() + "\n" + denied},
        {"repair in a folder without write rights",
         {cli, "repair", (repairSet / "SRC.1").string(), "--quiet"},
         Tr("RepairFailed"),
         Tr("RepairFailed") + "\n  File: " + repairSet.string() + "\n" + denied},
        {"verify of a set with an unreadable portion",
         {cli, "verify", (plainSet / "SRC.1").string(), "--quiet"},
         Tr("UnableOpenRead"),
         ""},
        {"self-rebuilder with an unreadable portion",
         {(selfSet / "SRC.exe").string()},
         "cannot open portion",
         ""},
    };
    const auto before = Files(disk.path());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> words = asNobody;
        words.insert(words.end(), row.words.begin(), row.words.end());
        const ProcessResult r = RunProcess(words, {"TMPDIR=" + temp.string()});
        // Files without rights are trouble (2) to zarnik-cli; the self-rebuilder fails with 1.
        EXPECT_EQ(r.exitCode, row.words[0] == cli ? 2 : 1) << r.out << r.err;
        EXPECT_EQ(Occurrences(r.out + r.err, row.message), 1) << r.out << r.err;
        if (!row.cause.empty()) {
            EXPECT_EQ(Occurrences(r.err, row.cause), 1) << r.err;
        }
        EXPECT_TRUE(Files(disk.path()) == before);
    }
}

}  // namespace
}  // namespace zarnik::test
