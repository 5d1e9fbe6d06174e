// SPDX-License-Identifier: MIT
#include "commands/portion_size.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/split_command.h"
#include "core/format/format.h"
#include "core/split/split_cut.h"
#include "fake_drives.h"
#include "lang/translation_table.h"
#include "scripted_host.h"
#include "temp_dir.h"

namespace zarnik::test {
namespace {

// Checks how a portion size is worked out from a wanted number of portions, by arithmetic alone
// and by real splits in a temporary folder. A fixture test fills a request, lets
// ChoosePortionSizeForParts write the size into it, runs RunSplitCommand with the same context,
// then measures the files through Portions. The arithmetic tests compare the quick count with
// CountStepByStep, which cuts one portion at a time. The context is built from the members above
// it, so it has to stay declared after them.
struct PortionSizes : ::testing::Test {
    TempDir dir;
    ScriptedHost host;
    FakeDrives drives;
    TranslationTable table{MainTableWords()};
    TempFileRecord record;
    EngineContext ctx{host, drives, table, {}, record};

    PortionSizes() { drives.Add(dir.path(), DriveType::Fixed, std::int64_t{1} << 40); }

    // The folder "out" is only named here. A test that splits creates it first, and the refusal
    // test relies on its absence.
    SplitRequest Request(const std::string& name) const {
        SplitRequest request;
        request.source = dir / name;
        request.destination = dir / "out";
        request.progressBars = false;
        request.ioChunk = 7001;
        return request;
    }

    // The sizes of the portions a split of `request` wrote, in portion order.
    std::vector<std::int64_t> Portions(const SplitRequest& request) const {
        std::vector<std::int64_t> sizes;
        const std::string base = request.source.filename().string() + ".";
        for (const std::int64_t n : ListPortionNumbers(request.destination, base)) {
            // Numbers must run 1, 2, 3 without a gap. An ASSERT cannot stand here, because it
            // returns void and this method returns the sizes.
            EXPECT_EQ(n, static_cast<std::int64_t>(sizes.size()) + 1);
            sizes.push_back(static_cast<std::int64_t>(
                std::filesystem::file_size(PortionName(request.destination, base, n))));
        }
        return sizes;
    }
};

std::string Bytes(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // 131 is odd, so the first term alone would repeat every 256 bytes and portions of 65,536
        // bytes would look alike. Adding i / 977 shifts the pattern by one every 977 bytes: byte
        // 977 is 244 where the first term alone gives 243.
        data[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
    }
    return data;
}

// The count as the writers reach it, one portion at a time.
std::int64_t CountStepByStep(std::int64_t dataSize, std::int64_t firstPortionBytes,
                             std::int64_t portionSize) {
    std::int64_t remaining = dataSize;
    // Only the first portion gives up room to what stands before the data. With 40 such bytes and
    // a size of 60,000 it has 59,960 left, and later portions start again from the full 60,000.
    std::int64_t room = portionSize - firstPortionBytes;
    for (std::int64_t count = 1;; ++count) {
        const CutDecision cut = DecideCut(remaining, room, CutWriter::Plain);
        if (cut.last) {
            return count;
        }
        remaining -= cut.take;
        room = portionSize;
    }
}

TEST(MediaSizes, NamesAndBytes) {
    const std::pair<const char*, std::int64_t> cases[] = {
        {"fat32", 4294967295},  {"cd", 734003200},   {"dvd", 4697620480},
        {"dvd-dl", 8522825728}, {"bd", 24159191040}, {"mail", 20971520},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_EQ(MediaPortionSize(name), bytes) << name;
    }
    // Names are matched exactly, so "FAT32" is refused although "fat32" is known. "1.44M" and
    // "free" are sizes the terminal option accepts, but they are not media names.
    for (const char* name : {"", "FAT32", "dvd9", "1.44M", "free"}) {
        EXPECT_FALSE(MediaPortionSize(name)) << name;
    }
    EXPECT_EQ(kPortionCountIndex, 11);
}

// The pair around 180,000 sits on an edge: 179,941 data bytes, 40 in front and the 19 of the end
// marker fill three portions of 60,000 exactly, and the next row has one byte more. With a limit
// of 5 the answer is 6, which says "more than 5" and not the real count of well over 100,000.
TEST(MediaSizes, CountingSkipsRunsOfFullPortionsExactly) {
    const std::int64_t kGiB = std::int64_t{1} << 30;
    const std::int64_t cases[][3] = {
        // data bytes, first portion's stub and header, portion size
        {10 * kGiB, 40, 60000},
        {10 * kGiB + 12345, 16971, 4294967295},
        {25 * kGiB, 40, 734003200},
        {200000, 40, 60000},
        {180000 - 40 - 19, 40, 60000},
        {180000 - 40 - 18, 40, 60000},
        {2 * 32768 * 7 + 5, 40, 32768 * 2 + 100},
    };
    for (const auto& c : cases) {
        // INT64_MAX as the limit keeps the count from stopping early, so both ways must agree on
        // the full number.
        EXPECT_EQ(CountPortions(c[0], c[1], c[2], INT64_MAX), CountStepByStep(c[0], c[1], c[2]))
            << c[0] << " " << c[2];
    }
    // Counting stops once it has passed the limit.
    EXPECT_EQ(CountPortions(10 * kGiB, 40, 60000, 5), 6);
}

TEST(MediaSizes, PartsOfLargeFilesNeedSizesBeyond32Bits) {
    const std::int64_t kGiB = std::int64_t{1} << 30;
    for (const std::int64_t parts : {2, 3, 7, 1000}) {
        const PartsPortionSize size = PortionSizeForParts(30 * kGiB + 17, 45, parts, 30 * kGiB + 17);
        ASSERT_EQ(size.status, PartsPortionSize::Status::Ok) << parts;
        EXPECT_EQ(CountStepByStep(30 * kGiB + 17, 45, size.portionSize), parts);
        // The smallest such size: one byte less makes one portion more.
        EXPECT_GT(CountStepByStep(30 * kGiB + 17, 45, size.portionSize - 1), parts);
    }
    // A third of 30 GiB is about 10 GiB, a size that a 32-bit value could not hold.
    EXPECT_GT(PortionSizeForParts(30 * kGiB, 45, 3, 30 * kGiB).portionSize, 4 * kGiB);
}

// A split into N portions makes N, all of one size but the last, which is smaller.
TEST_F(PortionSizes, SplitMakesExactlyThatManyPortions) {
    const std::pair<std::size_t, std::int64_t> cases[] = {
        {120100, 2}, {200000, 2}, {200000, 3}, {1000003, 7}, {1000003, 16}, {65536 * 3 + 1, 3},
    };
    for (const auto& [bytes, parts] : cases) {
        SCOPED_TRACE(std::to_string(bytes) + " in " + std::to_string(parts));
        // Portions counts whatever lies in the folder, so files left by the row before would spoil
        // this one.
        std::filesystem::remove_all(dir / "out");
        std::filesystem::create_directory(dir / "out");
        WriteFile(dir / "DATA.BIN", Bytes(bytes));
        SplitRequest request = Request("DATA.BIN");
        ASSERT_TRUE(ChoosePortionSizeForParts(request, parts, ctx));
        EXPECT_GE(request.portionSize, kSmallestPortion);
        EXPECT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Done);
        const std::vector<std::int64_t> sizes = Portions(request);
        // The checks below need at least one entry, since back() on an empty list is undefined.
        ASSERT_EQ(static_cast<std::int64_t>(sizes.size()), parts);
        for (std::size_t i = 0; i + 1 < sizes.size(); ++i) {
            EXPECT_EQ(sizes[i], request.portionSize) << i;
        }
        // The last portion may also come out exactly full, hence no strict comparison.
        EXPECT_LE(sizes.back(), request.portionSize);
    }
}

// A compressed split is sized for the longest stream its data can give: data that does not
// shrink still makes no more portions than asked, data that shrinks makes fewer.
TEST_F(PortionSizes, CompressedSplitMakesNoMoreThanThatMany) {
    std::string noise(400000, '\0');
    std::uint32_t state = 24;
    for (char& c : noise) {
        state = state * 1664525u + 1013904223u;
        // The top eight bits are taken because the low bits of this generator repeat quickly; the
        // lowest one merely alternates. The fixed seed gives the same noise on each run.
        c = static_cast<char>(state >> 24);
    }
    const std::pair<std::string, std::int64_t> cases[] = {
        {noise, 3}, {noise, 6}, {std::string(400000, 'z'), 2}};
    for (const auto& [bytes, parts] : cases) {
        SCOPED_TRACE(std::to_string(parts));
        std::filesystem::remove_all(dir / "out");
        std::filesystem::create_directory(dir / "out");
        WriteFile(dir / "DATA.BIN", bytes);
        SplitRequest request = Request("DATA.BIN");
        // Set before the size is chosen, since the choice allows for a compressed stream that
        // outgrows its data.
        request.compressed = true;
        ASSERT_TRUE(ChoosePortionSizeForParts(request, parts, ctx));
        EXPECT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Done);
        const std::vector<std::int64_t> sizes = Portions(request);
        // Without this lower bound, a split that wrote nothing would pass the upper one.
        EXPECT_GE(static_cast<std::int64_t>(sizes.size()), 1);
        EXPECT_LE(static_cast<std::int64_t>(sizes.size()), parts);
        // Noise must reach the full count, which shows that the allowance is not so generous that
        // a portion is lost. The run of one letter shrinks and is held to the upper bound alone.
        if (bytes == noise) {
            EXPECT_EQ(static_cast<std::int64_t>(sizes.size()), parts);
        }
    }
}

TEST_F(PortionSizes, RefusesCountsNoSizeGives) {
    WriteFile(dir / "ONE.BIN", "x");
    WriteFile(dir / "DATA.BIN", Bytes(200000));
    // Five portions of 200,000 bytes would need a size near 40,000, below the smallest allowed, so
    // the message offers 4.
    const std::string most = table.Translate("PartsTooMany1") + "4" + table.Translate("PartsTooMany2");
    const struct {
        const char* name;
        std::int64_t parts;
        std::string text;
    } cases[] = {
        {"DATA.BIN", 1, table.Translate("PartsTooFew")},
        {"DATA.BIN", 0, table.Translate("PartsTooFew")},
        {"ONE.BIN", 1, table.Translate("PartsTooFew")},  // as many portions as bytes
        {"DATA.BIN", 5, most},                           // 60,000-byte portions make 4
        {"DATA.BIN", 200000, most},                      // one portion per byte
        {"DATA.BIN", 200001, most},                      // more portions than bytes
        {"ONE.BIN", 2, table.Translate("PartsTooMany1") + "1" + table.Translate("PartsTooMany2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.parts));
        // The host is shared by all rows, and the check for exactly one message would otherwise
        // count earlier ones.
        host.events.clear();
        SplitRequest request = Request(c.name);
        EXPECT_FALSE(ChoosePortionSizeForParts(request, c.parts, ctx));
        const auto messages = host.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.text);
        EXPECT_EQ(messages[0].caption, table.Translate("ErrorText"));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

// A sparse source larger than 4 GiB: the sizes are worked out and compared in 64 bits,
// without a byte of it being written anywhere.
TEST_F(PortionSizes, SourcesBeyond4GiB) {
    const std::int64_t size = (std::int64_t{6} << 30) + 3;
    {
        const int fd = ::open((dir / "BIG.ISO").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // Extending the empty file sets its length without writing data, so the test needs no 6
        // GiB of disk where sparse files are supported.
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    }
    std::filesystem::create_directory(dir / "out");
    SplitRequest request = Request("BIG.ISO");
    ASSERT_TRUE(ChoosePortionSizeForParts(request, 2, ctx));
    // Half of the source is just over 3 GiB. A length cut to 32 bits would be 2 GiB + 3 and give
    // only about 1 GiB.
    EXPECT_GT(request.portionSize, std::int64_t{3} << 30);
    // The header holds the source path, whose length changes with the temporary folder, so its
    // size is measured here and not written as a constant.
    const std::int64_t header =
        static_cast<std::int64_t>(MakeSplitHeader(StorablePath(request.source.string()), size, false).size());
    EXPECT_EQ(CountStepByStep(size, header, request.portionSize), 2);
    // A Blu-ray portion is larger than the file: refused before anything is written.
    request.portionSize = *MediaPortionSize("bd");
    EXPECT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Failed);
    ASSERT_FALSE(host.Messages().empty());
    EXPECT_EQ(host.Messages().back().text, table.Translate("FileSmallerThanPortion"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
}

}  // namespace
}  // namespace zarnik::test
