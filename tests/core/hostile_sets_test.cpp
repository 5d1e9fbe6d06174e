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

}  // namespace
}  // namespace zarnik::test
