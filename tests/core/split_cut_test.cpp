#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/split_cut.h"

namespace zarnik {
namespace {

constexpr std::int64_t B = kTransferBlock;

// The transfer step as its loop reads, one block at a time: the reference for DecideCut.
CutDecision StepByStep(std::int64_t remaining, std::int64_t room, CutWriter writer) {
    room = room < 0 ? 0 : room;
    const bool step = writer == CutWriter::Plain ? remaining > room : remaining > B;
    if (!step) {
        return {true, remaining};
    }
    const std::int64_t startRoom = room;
    while (room > B && remaining > B) {
        room -= B;
        remaining -= B;
    }
    if (remaining < B || (remaining == B && room > B)) {
        return {true, 0};
    }
    return {false, startRoom};
}

// Data bytes of each portion for a data stream of `total` bytes.
std::vector<std::int64_t> PortionData(std::int64_t total, std::int64_t firstRoom, std::int64_t room,
                                      CutWriter writer) {
    std::vector<std::int64_t> out;
    std::int64_t cursor = 0;
    std::int64_t r = firstRoom;
    for (;;) {
        const CutDecision cut = DecideCut(total - cursor, r, writer);
        if (cut.last) {
            out.push_back(total - cursor);
            return out;
        }
        out.push_back(cut.take);
        cursor += cut.take;
        r = room;
    }
}

struct CutCase {
    const char* name;
    CutWriter writer;
    std::int64_t total, firstRoom, room;
    std::vector<std::int64_t> data;
};

TEST(SplitCut, WorkedExamples) {
    const std::vector<CutCase> cases = {
        // 100,000 bytes, 28-byte header, portions of 60,000.
        {"plain two portions", CutWriter::Plain, 100000, 59972, 60000, {59972, 40028}},
        // 62,000 bytes, 27-byte header: less than a block would be left for a second portion.
        {"plain rest stays", CutWriter::Plain, 62000, 59973, 60000, {62000}},
        {"plain three floppies", CutWriter::Plain, 3000000, 1457635, 1457664, {1457635, 1457664, 84701}},
        // One block copied into portion 2, then exactly one block left with more room.
        {"compressed 165,507", CutWriter::Compressed, 165507, 99971, 100000, {99971, 65536}},
        // Portion 2 filled exactly; portion 3 holds only the end marker.
        {"compressed 131,043", CutWriter::Compressed, 131043, 65507, 65536, {65507, 65536, 0}},
        // The plain writer keeps exactly `room` remaining bytes in the current portion.
        {"plain 131,043", CutWriter::Plain, 131043, 65507, 65536, {65507, 65536}},
        {"exactly one portion", CutWriter::Plain, 60000 - 28, 59972, 60000, {59972}},
        // Exactly `room` left: the compressed writer ends with a portion of the marker alone
        // only when the room is a whole number of blocks; the plain writer never does.
        {"compressed 0-byte remainder",
         CutWriter::Compressed,
         59972 + 65536,
         59972,
         65536,
         {59972, 65536, 0}},
        {"compressed room not whole blocks",
         CutWriter::Compressed,
         59972 + 60000,
         59972,
         60000,
         {59972, 60000}},
        {"plain exactly room left", CutWriter::Plain, 59972 + 65536, 59972, 65536, {59972, 65536}},
    };
    for (const CutCase& c : cases) {
        EXPECT_EQ(PortionData(c.total, c.firstRoom, c.room, c.writer), c.data) << c.name;
    }
}

TEST(SplitCut, ClosedFormMatchesTheBlockLoop) {
    std::mt19937_64 random(7);
    const std::vector<std::int64_t> near = {0,         1,     B - 1,     B,     B + 1,
                                            2 * B - 1, 2 * B, 2 * B + 1, 5 * B, 5 * B + 3};
    for (const CutWriter writer : {CutWriter::Plain, CutWriter::Compressed}) {
        for (const std::int64_t remaining : near) {
            for (const std::int64_t room : near) {
                const CutDecision a = DecideCut(remaining, room, writer);
                const CutDecision b = StepByStep(remaining, room, writer);
                ASSERT_EQ(a.last, b.last) << remaining << " " << room;
                if (!a.last) {
                    ASSERT_EQ(a.take, b.take);
                }
            }
        }
        for (int i = 0; i < 20000; ++i) {
            const std::int64_t remaining = static_cast<std::int64_t>(random() % (40 * B));
            const std::int64_t room = static_cast<std::int64_t>(random() % (40 * B)) - B;
            const CutDecision a = DecideCut(remaining, room, writer);
            const CutDecision b = StepByStep(remaining, room, writer);
            ASSERT_EQ(a.last, b.last) << remaining << " " << room;
            if (!a.last) {
                ASSERT_EQ(a.take, b.take);
            }
        }
    }
}

// The streaming form of the compressed cut: the portion is the last exactly below the
// threshold, and the threshold never lies more than a block and a byte beyond the room.
TEST(SplitCut, CompressedThresholdDecidesAsTheBlockLoop) {
    std::mt19937_64 random(11);
    const std::vector<std::int64_t> near = {0,         1,     B - 1,     B,     B + 1,
                                            2 * B - 1, 2 * B, 2 * B + 1, 5 * B, 5 * B + 3};
    const auto check = [](std::int64_t remaining, std::int64_t room) {
        const std::int64_t threshold = CompressedCutThreshold(room);
        const CutDecision loop = StepByStep(remaining, room, CutWriter::Compressed);
        ASSERT_EQ(loop.last, remaining < threshold) << remaining << " " << room;
        if (!loop.last) {
            ASSERT_EQ(loop.take, room < 0 ? 0 : room);
        }
        ASSERT_LE(threshold - (room < 0 ? 0 : room), B + 1);
    };
    for (const std::int64_t remaining : near) {
        for (const std::int64_t room : near) {
            check(remaining, room);
        }
    }
    for (int i = 0; i < 20000; ++i) {
        check(static_cast<std::int64_t>(random() % (40 * B)),
              static_cast<std::int64_t>(random() % (40 * B)) - B);
    }
}

}  // namespace
}  // namespace zarnik
