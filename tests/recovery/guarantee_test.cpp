// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "recovery_fixture.h"

namespace zarnik {
namespace {

using recovery::RecoveryAmount;
using recovery::RepairResult;
namespace fs = std::filesystem;

// Seven portions of 60,000 bytes (the last 25,000): 16 slices of 3,752 bytes a portion, 103
// slices in all. Recovery files are at most a portion large: 14 slices each beside the
// description.
constexpr std::size_t kPortions = 7;
constexpr std::size_t kPortion = 60000;
constexpr std::size_t kLast = 25000;

struct Case {
    const char* what;
    RecoveryAmount amount;
    bool selfRebuilding;
    std::vector<std::size_t> lost;     // portion numbers deleted
    std::vector<std::size_t> damaged;  // one byte changed in each, at the offsets below
    std::vector<std::size_t> damageAt;
    std::vector<std::size_t> recoveryLost;  // recovery files deleted: 0 the index file, 1 the first volume …
    bool repairable;
};

RecoveryAmount Portions(std::uint32_t n) {
    return {RecoveryAmount::Kind::Portions, n};
}
RecoveryAmount Percent(std::uint32_t n) {
    return {RecoveryAmount::Kind::Percent, n};
}

// Scattered damage: one byte in each of `count` different slices of portion 2.
std::vector<std::size_t> SliceOffsets(std::size_t count) {
    std::vector<std::size_t> at;
    for (std::size_t k = 0; k < count; ++k) {
        at.push_back(k * 3752 + 100);
    }
    return at;
}

TEST(RecoveryGuarantee, AnyKLostPortionsAndFewerBadSlicesThanRecoverySlicesAreRepaired) {
    const std::vector<Case> cases = {
        {"the first portion, NAME.exe", Portions(1), true, {1}, {}, {}, {}, true},
        {"the first portion, NAME.1", Portions(1), false, {1}, {}, {}, {}, true},
        {"the last portion", Portions(1), false, {7}, {}, {}, {}, true},
        {"first and last of two", Portions(2), true, {1, 7}, {}, {}, {}, true},
        {"two in the middle", Portions(2), false, {3, 5}, {}, {}, {}, true},
        {"three lost, two portions' worth", Portions(2), false, {2, 4, 6}, {}, {}, {}, false},
        {"one lost and one damaged", Portions(2), false, {4}, {2}, {100}, {}, true},
        {"every portion lost", Portions(7), true, {1, 2, 3, 4, 5, 6, 7}, {}, {}, {}, true},
        {"11 bad slices, 10% = 11 recovery slices",
         Percent(10),
         false,
         {},
         {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
         SliceOffsets(11),
         {},
         true},
        {"12 bad slices, 11 recovery slices",
         Percent(10),
         false,
         {},
         {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
         SliceOffsets(12),
         {},
         false},
        {"the index file lost", Portions(1), false, {3}, {}, {}, {0}, true},
        {"a recovery file lost, two portions left", Portions(3), false, {2, 6}, {}, {}, {1}, true},
        {"a recovery file lost, too little left", Portions(2), false, {2, 6}, {}, {}, {2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        test::RecoveredSet set;
        set.folder = dir.path();
        set.Write(kPortions, kPortion, kLast, c.selfRebuilding, c.amount);
        ASSERT_EQ(set.result, recovery::RecoveryWriteResult::Written);
        ASSERT_EQ(set.written.sliceSize, 3752u);
        ASSERT_EQ(set.written.slicesPerFile, std::min(14u, set.written.recoverySlices));
        for (const std::string& name : set.written.files) {
            EXPECT_LE(fs::file_size(dir / name), kPortion) << name;
        }
        for (const std::size_t n : c.lost) {
            fs::remove(dir / set.names[n - 1]);
        }
        for (std::size_t i = 0; i < c.damaged.size(); ++i) {
            set.Damage(set.names[c.damaged[i] - 1], c.damageAt[i]);
        }
        for (const std::size_t index : c.recoveryLost) {
            ASSERT_LT(index, set.written.files.size());
            ASSERT_TRUE(fs::remove(dir / set.written.files[index]));
        }
        const auto before = test::Snapshot(dir.path());
        const RepairResult result = set.Repair();
        if (c.repairable) {
            EXPECT_EQ(result, RepairResult::Repaired);
            EXPECT_TRUE(set.Whole());
        } else {
            EXPECT_EQ(result, RepairResult::NotEnough);
            EXPECT_TRUE(test::Snapshot(dir.path()) == before) << "the folder changed";
        }
    }
}

TEST(RecoveryGuarantee, AnIntactSetNeedsNothing) {
    test::TempDir dir;
    test::RecoveredSet set;
    set.folder = dir.path();
    set.Write(kPortions, kPortion, kLast, false, Portions(1));
    const auto before = test::Snapshot(dir.path());
    EXPECT_EQ(set.Repair(), RepairResult::NothingToDo);
    EXPECT_TRUE(test::Snapshot(dir.path()) == before) << "the folder changed";
}

// A portion cut short or grown longer is rewritten to its length.
TEST(RecoveryGuarantee, APortionOfTheWrongLengthIsRestored) {
    test::TempDir dir;
    test::RecoveredSet set;
    set.folder = dir.path();
    set.Write(kPortions, kPortion, kLast, false, Portions(1));
    const std::string second = set.contents["NAME.2"];
    test::WriteFile(dir / "NAME.2", second.substr(0, 59000));
    test::WriteFile(dir / "NAME.3", set.contents["NAME.3"] + "extra");
    recovery::RecoveryCheck check;
    EXPECT_EQ(set.Repair(&check), RepairResult::Repaired);
    EXPECT_EQ(check.files.size(), kPortions);
    EXPECT_EQ(check.badSlices, 1u);  // the last slice of NAME.2; NAME.3's slices are whole
    EXPECT_TRUE(set.Whole());
}

// Slices larger than the stripe memory: the checksums take a read of their own and the
// recovery data is computed stripe by stripe.
TEST(RecoveryGuarantee, SetsWithSlicesWiderThanAStripeRepairToo) {
    test::TempDir dir;
    test::RecoveredSet set;
    set.folder = dir.path();
    // Two portions of 17 MiB: 32 slices of 1.0625 MiB; with 100% recovery, 32 recovery slices
    // and 32 input slices do not fit the stripe memory whole.
    set.Write(2, 17 << 20, 17 << 20, false, Percent(100));
    ASSERT_EQ(set.written.slicesPerFile, 15u);
    ASSERT_EQ(set.result, recovery::RecoveryWriteResult::Written);
    fs::remove(dir / "NAME.2");
    set.Damage("NAME.1", 5);
    EXPECT_EQ(set.Repair(), RepairResult::Repaired);
    EXPECT_TRUE(set.Whole());
}

}  // namespace
}  // namespace zarnik
