// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "rebuild_fixture.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Sets that are damaged or hostile on purpose. Every one is refused honestly, at once (no
// portion is read to an end it does not have, no open waits), names the portion at fault,
// and leaves no output and nothing in the temporary folder.
TEST(HostileSets, AreRefusedWithTheFaultyPortionNamedAndNothingLeft) {
    const std::string original = Pattern(40000);
    const std::string zeros(4 * kMiB, '\0');
    struct Case {
        const char* name;
        bool compressed;
        std::int64_t headerSize;  // the size the header claims
        std::string data;         // the data stream the portions hold
        std::function<void(const fs::path&)> spoil;
        const char* key;
        int topic;
        const char* faulty;  // the portion the message names
    };
    const auto link = [](const char* target) {
        return [target](const fs::path& folder) {
            fs::remove(folder / "R.2");
            fs::create_symlink(target, folder / "R.2");
        };
    };
    const auto fifo = [](const fs::path& folder) {
        fs::remove(folder / "R.2");
        ASSERT_EQ(::mkfifo((folder / "R.2").c_str(), 0600), 0);
    };
    const auto folder = [](const fs::path& folder) {
        fs::remove(folder / "R.2");
        fs::create_directory(folder / "R.2");
    };
    const auto truncate = [](const fs::path& folder) {
        fs::resize_file(folder / "R.2", fs::file_size(folder / "R.2") - 10);
    };
    const std::int64_t size = static_cast<std::int64_t>(original.size());
    const Case cases[] = {
        {"portion links to /dev/zero", false, size, original, link("/dev/zero"), "UnableOpenRead", 45, "R.2"},
        {"portion links to /dev/zero, compressed", true, size, Deflate(original), link("/dev/zero"),
         "UnableOpenRead", 45, "R.2"},
        {"portion is a FIFO", false, size, original, fifo, "UnableOpenRead", 45, "R.2"},
        {"portion is a FIFO, compressed", true, size, Deflate(original), fifo, "UnableOpenRead", 45, "R.2"},
        {"portion is a folder", false, size, original, folder, "UnableOpenRead", 45, "R.2"},
        {"stored set holds more than its header says", false, 1000, original, nullptr, "DamagedData", 41,
         "R.1"},
        {"compressed bomb", true, 1000, Deflate(zeros), nullptr, "DamagedData", 41, nullptr},
        {"last portion cut short", false, size, original, truncate, "UnexpEOF", 41, "R.2"},
        {"last portion cut short, compressed", true, size, Deflate(original), truncate, "UnexpEOF", 41,
         "R.2"},
    };
    for (const Case& c : cases) {
        RebuildFixture f;
        WriteSet(f.folder(), "R.1", "R.", MakeSplitHeader("/d/R", c.headerSize, c.compressed), c.data,
                 {std::min<std::size_t>(c.data.size() / 2, 20000)});
        if (c.spoil) {
            c.spoil(f.folder());
        }
        const auto r = f.Run("R.1");
        ASSERT_TRUE(r.opened) << c.name;
        EXPECT_EQ(r.outcome, RebuildOutcome::RebuildFailed) << c.name;
        const auto messages = f.host.Messages();
        ASSERT_EQ(messages.size(), 1u) << c.name;
        std::string text = f.Tr(c.key);
        if (c.faulty != nullptr) {
            text += "  " + f.Tr("PortionAtFault") + (f.folder() / c.faulty).string();
        }
        EXPECT_EQ(messages[0].text, text) << c.name;
        EXPECT_EQ(messages[0].helpTopic, c.topic) << c.name;
        EXPECT_FALSE(r.outputExists) << c.name;
        EXPECT_TRUE(f.TempFolderEmpty()) << c.name;
        // No more is read than the header allows: its size, the marker and one byte more.
        if (!c.compressed) {
            EXPECT_LE(f.host.counter, c.headerSize + kEndMarkerLength + 1) << c.name;
        }
    }
}

TEST(HostileSets, FirstPortionThatIsNoFileIsRefusedAtOnce) {
    RebuildFixture f;
    ASSERT_EQ(::mkfifo((f.folder() / "R.1").c_str(), 0600), 0);
    const auto r = f.Run("R.1");
    EXPECT_FALSE(r.opened);
    const auto messages = f.host.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, f.Tr("UnableOpenRead"));
}

// Two sets whose names differ only in letter case share a folder: neither takes a portion of
// the other. A missing portion is missing, said as a verify says it, and a missing first
// portion is not replaced by the other set's.
TEST(HostileSets, ASetInAnotherLetterCaseLendsNoPortion) {
    const std::string original = Pattern(40000);
    const std::string other = Pattern(40000, 3);
    const auto header = MakeSplitHeader("/d/report.doc", static_cast<std::int64_t>(original.size()), false);
    const struct {
        const char* name;
        const char* removed;
        const char* entry;
        bool opened;
        std::string text;  // relative to the folder: the message's text after its key
        const char* key;
        int topic;
    } cases[] = {
        {"middle portion missing", "report.doc.3", "report.doc.1", true, "3", "VerifyGap", 45},
        {"last portion missing", "report.doc.4", "report.doc.2", true, "report.doc.3", "VerifyNoEnd", 41},
        {"first portion missing", "report.doc.1", "report.doc.2", false, "", "FirstPortionMissingOpen", 43},
    };
    for (const auto& c : cases) {
        RebuildFixture f;
        WriteSet(f.folder(), "report.doc.1", "report.doc.", header, original, {10000, 10000, 10000});
        WriteSet(f.folder(), "Report.doc.1", "Report.doc.", header, other, {10000, 10000, 10000});
        fs::remove(f.folder() / c.removed);
        const auto r = f.Run(c.entry);
        EXPECT_EQ(r.opened, c.opened) << c.name;
        EXPECT_FALSE(r.outcome == RebuildOutcome::RebuildCompleted) << c.name;
        EXPECT_FALSE(r.outputExists) << c.name;
        const auto messages = f.host.Messages();
        ASSERT_EQ(messages.size(), 1u) << c.name;
        const std::string detail =
            std::string(c.key) == "VerifyNoEnd" ? (f.folder() / c.text).string() : c.text;
        EXPECT_EQ(messages[0].text, f.Tr(c.key) + detail) << c.name;
        EXPECT_EQ(messages[0].helpTopic, c.topic) << c.name;
        EXPECT_TRUE(f.TempFolderEmpty()) << c.name;
    }
}

// A header whose size is beyond what its portions can hold is a damaged header, reported when
// the set is opened; judged only when every portion of the set is there to see.
TEST(HostileSets, HeaderSizeBeyondThePortionsIsADamagedHeader) {
    const std::string original = Pattern(40000);
    const std::string zeros(1 << 20, '\0');
    constexpr std::int64_t kPetabyte = std::int64_t{1} << 50;
    const struct {
        const char* name;
        bool compressed;
        std::int64_t headerSize;
        std::string data;
        const char* removed;  // a portion taken away first
        bool opened;
        const char* key;
    } cases[] = {
        {"stored, 1 PB", false, kPetabyte, original, nullptr, false, "HeaderSizeBeyond"},
        {"stored, one byte more than the portions", false, 40001, original, nullptr, false,
         "HeaderSizeBeyond"},
        {"compressed, 1 PB", true, kPetabyte, Deflate(original), nullptr, false, "HeaderSizeBeyond"},
        // A megabyte of zeros deflates about a thousandfold, within the bound.
        {"compressed, as large as it inflates", true, 1 << 20, Deflate(zeros), nullptr, true, nullptr},
        {"stored, 1 PB, a portion missing", false, kPetabyte, original, "R.2", true, "VerifyGap"},
        {"stored, 1 PB, the last portion missing", false, kPetabyte, original, "R.3", true, "VerifyNoEnd"},
    };
    for (const auto& c : cases) {
        RebuildFixture f;
        WriteSet(f.folder(), "R.1", "R.", MakeSplitHeader("/d/R", c.headerSize, c.compressed), c.data,
                 {c.data.size() / 3, c.data.size() / 3});
        if (c.removed != nullptr) {
            fs::remove(f.folder() / c.removed);
        }
        const auto r = f.Run("R.1");
        EXPECT_EQ(r.opened, c.opened) << c.name;
        const auto messages = f.host.Messages();
        if (c.key == nullptr) {
            EXPECT_EQ(r.outcome, RebuildOutcome::RebuildCompleted) << c.name;
            EXPECT_TRUE(messages.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_TRUE(messages[0].text.starts_with(f.Tr(c.key))) << c.name << ": " << messages[0].text;
        EXPECT_FALSE(r.outcome == RebuildOutcome::RebuildCompleted) << c.name;
    }
}

}  // namespace
}  // namespace zarnik::test
