// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "core/recovery/gf16.h"
#include "core/recovery/recovery_plan.h"
#include "core/split/split_request.h"

namespace zarnik::recovery {
namespace {

// The library's default field for w=16 must be the recovery files' field, 0x1100B: x^16
// reduces to x^12 + x^3 + x + 1, and every product agrees with our own log tables.
TEST(Gf16, LibraryDefaultFieldIsTheRecoveryFilesField) {
    const Gf16& field = Gf16::Get();
    // Doubling 0x8000 gives 0x10000, one bit too wide; XOR with 0x1100B brings it back to 0x100B.
    // A field built on another polynomial would give another value here.
    EXPECT_EQ(field.LibraryMultiply(0x8000, 2), 0x100B);
    EXPECT_EQ(field.Multiply(0x8000, 2), 0x100B);
    std::uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        // A fixed seed gives the same pairs in every run. The unsigned product wraps at 32 bits,
        // as intended; a is taken from the upper half and b from the lower.
        seed = seed * 1664525u + 1013904223u;
        const auto a = static_cast<std::uint16_t>(seed >> 16);
        const auto b = static_cast<std::uint16_t>(seed);
        ASSERT_EQ(field.LibraryMultiply(a, b), field.Multiply(a, b)) << a << " * " << b;
    }
}

// Both ways through a region, whatever this machine's byte order: the library on the region
// itself (a little-endian machine) and the words copied into the machine's order (any other),
// over regions shorter and longer than one copy.
TEST(Gf16, RegionMultiplyAddsTheProductOfEveryWord) {
    const Gf16& field = Gf16::Get();
    // Every size is even, since the region is made of two-byte words.
    const std::size_t sizes[] = {2, 62, 4096, 4100, 64 * 1024, 2 * 64 * 1024 + 6};
    for (const std::endian machine : {std::endian::little, std::endian::big}) {
        for (const std::size_t bytes : sizes) {
            AlignedBuffer in(bytes);
            AlignedBuffer out(bytes);
            for (std::size_t i = 0; i < bytes; ++i) {
                // The bytes of i * 7 repeat every 256; adding i / 251 shifts the pattern, so that
                // a block read from the wrong place shows.
                in.data()[i] = static_cast<unsigned char>(i * 7 + 3 + i / 251);
                // The target starts with data of its own, so a multiply that overwrites instead of
                // adding is caught.
                out.data()[i] = static_cast<unsigned char>(i * 13 + 1);
            }
            std::vector<std::uint16_t> expected(bytes / 2);
            for (std::size_t w = 0; w < bytes / 2; ++w) {
                // Words lie low byte first in the region on every machine. The first two bytes are
                // 3 and 10, which make 0x0A03.
                const auto word = static_cast<std::uint16_t>(in.data()[2 * w] | in.data()[2 * w + 1] << 8);
                const auto before =
                    static_cast<std::uint16_t>(out.data()[2 * w] | out.data()[2 * w + 1] << 8);
                // Adding in this field is XOR, with no carry between bits.
                expected[w] = before ^ field.Multiply(word, 0xBEEF);
            }
            const std::vector<unsigned char> source(in.data(), in.data() + bytes);
            // This machine's own order goes through the call without an order, as its default; the
            // other order is passed by hand. The expected words are the same for both, as the
            // region's layout does not depend on the machine.
            if (machine == std::endian::native) {
                field.MultiplyAdd(in.data(), out.data(), 0xBEEF, bytes);
            } else {
                field.MultiplyAdd(in.data(), out.data(), 0xBEEF, bytes, machine);
            }
            const bool little = machine == std::endian::little;
            for (std::size_t w = 0; w < bytes / 2; ++w) {
                ASSERT_EQ(out.data()[2 * w] | out.data()[2 * w + 1] << 8, expected[w])
                    << (little ? "little-endian, " : "big-endian, ") << bytes << " bytes, word " << w;
            }
            EXPECT_EQ(std::vector<unsigned char>(in.data(), in.data() + bytes), source)
                << "the source changed";
        }
    }
}

TEST(Gf16, DivisionUndoesMultiplication) {
    const Gf16& field = Gf16::Get();
    // Both start at 1: zero cannot be a divisor. The counters are 32 bits wide because a 16-bit
    // one could never reach 65536. The steps give 68 by 54 pairs.
    for (std::uint32_t a = 1; a < 65536; a += 977) {
        for (std::uint32_t b = 1; b < 65536; b += 1231) {
            const auto x = static_cast<std::uint16_t>(a);
            const auto y = static_cast<std::uint16_t>(b);
            ASSERT_EQ(field.Divide(field.Multiply(x, y), y), x);
        }
    }
}

// The input slice constants begin 2, 4, 16, 128, 256, 2048, 8192, 16384, 4107, 32856, 17132.
TEST(Gf16, InputConstantsSkipExponentsOfShortOrder) {
    const std::vector<std::uint16_t> first = {2, 4, 16, 128, 256, 2048, 8192, 16384, 4107, 32856, 17132};
    for (std::uint32_t i = 0; i < first.size(); ++i) {
        // The exponents are 1, 2, 4, 7, 8, 11, 13, 14, 16, 19, 22: those that share a factor with
        // 65535 = 3 * 5 * 17 * 257 are left out.
        EXPECT_EQ(Gf16::Get().PowerOfTwo(InputConstantLog(i)), first[i]) << i;
    }
    // Powers of two repeat after 65535 exponents, so the last one must stay below that for all the
    // constants to differ.
    const std::uint32_t last = InputConstantLog(kMaxInputSlices - 1);
    EXPECT_LT(last, 65535u);
    EXPECT_TRUE(last % 3 && last % 5 && last % 17 && last % 257);
}

struct SliceRuleCase {
    const char* what;
    std::uint64_t portion;
    std::uint64_t portions;
    std::uint64_t sliceSize;
    std::uint32_t slicesPerPortion;
};

// The three sizes the rule was made for: each portion is a whole number of slices.
TEST(SliceRule, GivesWholeSlicesForTheUsualPortionSizes) {
    const SliceRuleCase cases[] = {
        {"1.44M, 100 portions", kFloppy144M, 100, 91104, 16},
        {"1.44M, 1000 portions", kFloppy144M, 1000, 364416, 4},
        {"1.44M, 3000 portions", kFloppy144M, 3000, 728832, 2},
        {"25M, 40 portions", 26214400, 40, 1638400, 16},
        {"25M, 400 portions", 26214400, 400, 2621440, 10},
        {"4 GiB, 10 portions", std::uint64_t{1} << 32, 10, 268435456, 16},
    };
    for (const SliceRuleCase& c : cases) {
        const std::uint32_t m = SlicesPerPortion(c.portions);
        EXPECT_EQ(m, c.slicesPerPortion) << c.what;
        const std::uint64_t slice = SliceSizeFor(c.portion, m);
        EXPECT_EQ(slice, c.sliceSize) << c.what;
        // PAR2 wants a slice size that is a multiple of four.
        EXPECT_EQ(slice % 4, 0u) << c.what;
        // Counting back from the size must give the same number: 1457664 bytes in slices of 91104
        // are 16.
        EXPECT_EQ(SlicesOf(c.portion, slice), m) << c.what;
        EXPECT_LE(c.portions * m, kMaxInputSlices) << c.what;
    }
}

TEST(SliceRule, RecoveryCountFollowsTheAmount) {
    // Portions count in whole portions, 2 * 16 = 32. A percentage is of the input slices and
    // rounds up: 10% of 101 is 10.1, so 11.
    EXPECT_EQ(RecoverySliceCount({RecoveryAmount::Kind::Portions, 2}, 100, 16), 32u);
    EXPECT_EQ(RecoverySliceCount({RecoveryAmount::Kind::Percent, 10}, 101, 16), 11u);
    EXPECT_EQ(RecoverySliceCount({RecoveryAmount::Kind::Percent, 100}, 101, 16), 101u);
    // More than the set itself could never be needed.
    EXPECT_EQ(RecoverySliceCount({RecoveryAmount::Kind::Portions, 50}, 40, 16), 40u);
    // An amount left at its default asks for no recovery data.
    EXPECT_EQ(RecoverySliceCount({}, 40, 16), 0u);
}

TEST(RecoveryAmountText, ReadsPercentAndPortions) {
    struct Case {
        const char* text;
        bool valid;
        RecoveryAmount::Kind kind;
        std::uint32_t value;
    };
    // A bare number is a percentage, at most 100, and a "p" after it makes it portions. Zero of
    // either kind becomes None. For refused texts the last two fields are not looked at.
    const Case cases[] = {
        {"10", true, RecoveryAmount::Kind::Percent, 10},
        {"10%", true, RecoveryAmount::Kind::Percent, 10},
        {"100", true, RecoveryAmount::Kind::Percent, 100},
        {"2p", true, RecoveryAmount::Kind::Portions, 2},
        {"0", true, RecoveryAmount::Kind::None, 0},
        {"0p", true, RecoveryAmount::Kind::None, 0},
        {"101", false, {}, 0},
        {"", false, {}, 0},
        {"p", false, {}, 0},
        {"-1", false, {}, 0},
        {"1.5", false, {}, 0},
        {"999999p", false, {}, 0},
        {"5x", false, {}, 0},
    };
    for (const Case& c : cases) {
        const auto amount = ParseRecoveryAmount(c.text);
        ASSERT_EQ(amount.has_value(), c.valid) << c.text;
        if (amount) {
            EXPECT_EQ(amount->kind, c.kind) << c.text;
            EXPECT_EQ(amount->value, c.value) << c.text;
        }
    }
}

TEST(RecoveryNames, VolumesCarryTheirExponents) {
    // The base name brings its own final dot.
    EXPECT_EQ(IndexFileName("REPORT.DOC."), "REPORT.DOC.par2");
    // First exponent, then how many follow from it: 0 and 15 stand for exponents 0 to 14. The last
    // argument is the number of digits, to which both numbers are padded with zeros.
    EXPECT_EQ(VolumeFileName("REPORT.DOC.", 0, 15, 2), "REPORT.DOC.vol00+15.par2");
    EXPECT_EQ(VolumeFileName("REPORT.DOC.", 30, 2, 3), "REPORT.DOC.vol030+002.par2");
}

}  // namespace
}  // namespace zarnik::recovery
