// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/format/format.h"
#include "core/split/split_cut.h"

namespace zarnik {
namespace {

constexpr std::int64_t B = kTransferBlock;

// The transfer step as its loop reads, one block at a time: the reference for TransferCut.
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

// Data bytes of each portion for a data stream of `total` bytes, cut by `decide`.
template <typename Decide>
std::vector<std::int64_t> PortionData(std::int64_t total, std::int64_t firstRoom, std::int64_t room,
                                      CutWriter writer, Decide decide) {
    std::vector<std::int64_t> out;
    std::int64_t cursor = 0;
    std::int64_t r = firstRoom;
    for (;;) {
        const CutDecision cut = decide(total - cursor, r, writer);
        if (cut.last) {
            out.push_back(total - cursor);
            return out;
        }
        out.push_back(cut.take);
        cursor += cut.take;
        r = room;
    }
}

std::vector<std::int64_t> PortionData(std::int64_t total, std::int64_t firstRoom, std::int64_t room,
                                      CutWriter writer) {
    return PortionData(total, firstRoom, room, writer, DecideCut);
}

struct CutCase {
    const char* name;
    CutWriter writer;
    std::int64_t total, firstRoom, room;
    std::vector<std::int64_t> data;
};

TEST(SplitCut, WorkedExamples) {
    const std::int64_t M = kEndMarkerLength;
    const std::vector<CutCase> cases = {
        // 100,000 bytes, 28-byte header, portions of 60,000.
        {"plain two portions", CutWriter::Plain, 100000, 59972, 60000, {59972, 40028}},
        // 62,000 bytes, 27-byte header: the transfer step leaves the rest in the first portion,
        // which would then overflow; it keeps its room and a second portion takes the rest.
        {"plain rest stays", CutWriter::Plain, 62000, 59973, 60000, {59973, 2027}},
        {"plain three floppies", CutWriter::Plain, 3000000, 1457635, 1457664, {1457635, 1457664, 84701}},
        // Three floppies and 100 bytes, 30-byte header: the third portion would hold 130 data
        // bytes beyond its room; it is filled and a fourth takes them with the marker.
        {"plain three floppies and 100 bytes",
         CutWriter::Plain,
         3 * 1457664 + 100,
         1457664 - 30,
         1457664,
         {1457634, 1457664, 1457664, 130}},
        // One block copied into portion 2, then exactly one block left with more room.
        {"compressed 165,507", CutWriter::Compressed, 165507, 99971, 100000, {99971, 65536}},
        // Portion 2 filled exactly; portion 3 holds only the end marker.
        {"compressed 131,043", CutWriter::Compressed, 131043, 65507, 65536, {65507, 65536, 0}},
        // Exactly `room` bytes left: the plain writer's last portion would have no room for
        // the marker, so it gives its last data byte to one more portion.
        {"plain 131,043", CutWriter::Plain, 131043, 65507, 65536, {65507, 65535, 1}},
        {"data exactly fills the first portion", CutWriter::Plain, 60000 - 28, 59972, 60000, {59971, 1}},
        {"one portion with its marker", CutWriter::Plain, 60000 - 28 - M, 59972, 60000, {59972 - M}},
        {"a byte short of room for the marker",
         CutWriter::Plain,
         60000 - 28 - M + 1,
         59972,
         60000,
         {59972 - M, 1}},
        // Exactly `room` left: the compressed writer ends with a portion of the marker alone
        // only when the room is a whole number of blocks.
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
         {59972, 59999, 1}},
        {"plain exactly room left", CutWriter::Plain, 59972 + 65536, 59972, 65536, {59972, 65535, 1}},
        // The most the transfer step leaves beyond a room: a block less two, on a room of two
        // blocks and a byte. That and the marker still fit the smallest portion size.
        {"plain largest overflow",
         CutWriter::Plain,
         65536 + 2 * B + 1 + B - 2,
         65536,
         2 * B + 1,
         {65536, 2 * B + 1, B - 2}},
        {"compressed largest overflow",
         CutWriter::Compressed,
         65536 + 2 * B + 1 + B - 2,
         65536,
         2 * B + 1,
         {65536, 2 * B + 1, B - 2}},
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
                const CutDecision a = TransferCut(remaining, room, writer);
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
            const CutDecision a = TransferCut(remaining, room, writer);
            const CutDecision b = StepByStep(remaining, room, writer);
            ASSERT_EQ(a.last, b.last) << remaining << " " << room;
            if (!a.last) {
                ASSERT_EQ(a.take, b.take);
            }
        }
    }
}

TEST(SplitCut, TheLastPortionKeepsWhatFitsWithTheMarker) {
    const std::int64_t M = kEndMarkerLength;
    struct Case {
        std::int64_t remaining, room, keeps;
    };
    const Case cases[] = {
        {1000, 1000 + M, 1000},     // data and marker exactly fill the room
        {1000, 1000 + M - 1, 999},  // a byte short: the last data byte goes with the marker
        {1000, 1000, 999},          // data alone fills the room
        {1000, 999, 999},           // data beyond the room: the room is filled
        {1000, 1, 1},               // a room of one byte takes its byte
        {0, 10, 0},                 // the marker alone stays where it is, whatever the room
        {1, 5, 1},                  // no cut leaves a portion without data
        {5, 0, 5},                  // (a room of none is never given: the split refuses it)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LastPortionKeeps(c.remaining, c.room), c.keeps) << c.remaining << " " << c.room;
    }
}

// Against the transfer step alone, the rule changes only the last portion: it keeps what fits
// with the marker and one more portion takes the rest, which always fits a portion of the
// smallest size (60,000 bytes): it holds less than one block of data, and the marker.
TEST(SplitCut, OnlyTheLastPortionChangesAndEveryPortionFits) {
    std::mt19937_64 random(23);
    for (const CutWriter writer : {CutWriter::Plain, CutWriter::Compressed}) {
        for (int i = 0; i < 20000; ++i) {
            const std::int64_t room = 60000 + static_cast<std::int64_t>(random() % (3 * B));
            // A first room of at least the marker's length plus a byte: below that a portion of
            // one data byte and the marker cannot fit anywhere.
            const std::int64_t firstRoom =
                kEndMarkerLength + 1 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(room));
            const std::int64_t total = static_cast<std::int64_t>(random() % (8 * B));
            const auto today = PortionData(total, firstRoom, room, writer, TransferCut);
            const auto now = PortionData(total, firstRoom, room, writer);
            const std::string what =
                std::to_string(total) + " " + std::to_string(firstRoom) + " " + std::to_string(room);
            ASSERT_TRUE(now.size() == today.size() || now.size() == today.size() + 1) << what;
            for (std::size_t k = 0; k + 1 < today.size(); ++k) {
                ASSERT_EQ(now[k], today[k]) << what;
            }
            if (now.size() > today.size()) {
                ASSERT_EQ(now[now.size() - 2] + now.back(), today.back()) << what;
                ASSERT_LT(now.back(), B) << what;
            }
            for (std::size_t k = 0; k < now.size(); ++k) {
                const std::int64_t r = k == 0 ? firstRoom : room;
                ASSERT_LE(now[k] + (k + 1 == now.size() ? kEndMarkerLength : 0), r) << what << " #" << k;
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
