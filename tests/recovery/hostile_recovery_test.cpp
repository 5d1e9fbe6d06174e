// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/recovery/par2_packets.h"
#include "recovery_fixture.h"

namespace zarnik {
namespace {

using recovery::RecoveryAmount;
using recovery::RecoveryLoad;
using recovery::RepairResult;
namespace fs = std::filesystem;

constexpr std::size_t kPortion = 60000;

// A set of five portions with one portion's worth of recovery data in a few volumes.
class HostileRecovery : public ::testing::Test {
protected:
    void SetUp() override {
        set.folder = dir.path();
        set.Write(5, kPortion, 30000, false, {RecoveryAmount::Kind::Portions, 1});
        ASSERT_EQ(set.result, recovery::RecoveryWriteResult::Written);
        ASSERT_GE(set.written.files.size(), 3u);
    }
    fs::path Volume(std::size_t index) const { return dir / set.written.files.at(index); }

    // Whatever the recovery files hold, the repair either restores the portions exactly or
    // leaves the folder as it was.
    void ExpectNoWrongRepair(RepairResult expected) {
        const auto before = test::Snapshot(dir.path());
        const RepairResult result = set.Repair();
        EXPECT_EQ(result, expected);
        if (result == RepairResult::Repaired) {
            EXPECT_TRUE(set.Whole());
        } else {
            EXPECT_TRUE(test::Snapshot(dir.path()) == before) << "the folder changed";
        }
    }

    test::TempDir dir;
    test::RecoveredSet set;
};

TEST_F(HostileRecovery, ATruncatedVolumeLosesOnlyItsCutSlice) {
    // The last volume cut inside its first slice: the first volume's 14 slices are left, fewer
    // than the 16 of a lost portion, but enough for a damaged slice.
    const std::string bytes = test::ReadFile(Volume(2));
    test::WriteFile(Volume(2), bytes.substr(0, 1000));
    fs::remove(dir / "NAME.3");
    ExpectNoWrongRepair(RepairResult::NotEnough);
    // With only a few slices of damage, what is left suffices.
    set.Damage("NAME.3", 10);
    test::WriteFile(dir / "NAME.3", set.contents["NAME.3"]);
    set.Damage("NAME.3", 10);
    ExpectNoWrongRepair(RepairResult::Repaired);
}

TEST_F(HostileRecovery, ASliceWhosePacketFailsItsMd5IsNotUsed) {
    std::string bytes = test::ReadFile(Volume(1));
    bytes[200] = static_cast<char>(bytes[200] ^ 1);  // inside the first recovery slice's data
    test::WriteFile(Volume(1), bytes);
    fs::remove(dir / "NAME.5");  // the last portion: 8 slices
    recovery::RecoverySet loaded;
    ASSERT_EQ(recovery::LoadRecoverySet(dir.path(), "NAME.", loaded), RecoveryLoad::Ok);
    EXPECT_EQ(loaded.slices.size(), set.written.recoverySlices - 1);
    ExpectNoWrongRepair(RepairResult::Repaired);
}

// A slice whose packet was rewritten with a matching MD5 but wrong data: the rebuilt portion
// does not have its described MD5, and nothing is placed.
TEST_F(HostileRecovery, AWellFormedButWrongSliceNeverGivesAWrongPortion) {
    std::string bytes = test::ReadFile(Volume(1));
    const std::size_t data = recovery::kPacketHeaderSize + 4;
    ASSERT_EQ(bytes.substr(48, 16), std::string(recovery::kRecoverySliceType));
    bytes[data + 10] = static_cast<char>(bytes[data + 10] ^ 0x40);
    const std::uint64_t length = recovery::GetLe64(reinterpret_cast<const unsigned char*>(bytes.data()) + 8);
    const recovery::Md5Digest md5 = recovery::Md5::Of(std::string_view(bytes).substr(32, length - 32));
    bytes.replace(16, 16, reinterpret_cast<const char*>(md5.data()), 16);
    test::WriteFile(Volume(1), bytes);
    fs::remove(dir / "NAME.2");
    ExpectNoWrongRepair(RepairResult::Mismatch);
}

// Recovery volumes of another set under the set's names: their slices belong to another
// recovery set id and are left out.
TEST_F(HostileRecovery, VolumesOfAnotherSetAreLeftOut) {
    test::TempDir otherDir;
    test::RecoveredSet other;
    other.folder = otherDir.path();
    other.Write(5, kPortion, 31000, false, {RecoveryAmount::Kind::Portions, 1});
    ASSERT_EQ(other.written.files, set.written.files);
    for (std::size_t i = 1; i < set.written.files.size(); ++i) {
        fs::copy_file(otherDir / other.written.files[i], Volume(i), fs::copy_options::overwrite_existing);
    }
    fs::remove(dir / "NAME.4");
    recovery::RecoverySet loaded;
    ASSERT_EQ(recovery::LoadRecoverySet(dir.path(), "NAME.", loaded), RecoveryLoad::Ok);
    EXPECT_TRUE(loaded.slices.empty());
    ExpectNoWrongRepair(RepairResult::NotEnough);
}

TEST_F(HostileRecovery, DescriptionsThatDoNotHoldTogetherAreUnusable) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"junk", test::Noise(5000, 7)},
        {"magics only", std::string(4000, '\0').replace(0, 8, recovery::kPacketMagic)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        for (std::size_t i = 0; i < set.written.files.size(); ++i) {
            test::WriteFile(Volume(i), bytes);
        }
        recovery::RecoverySet loaded;
        EXPECT_EQ(recovery::LoadRecoverySet(dir.path(), "NAME.", loaded), RecoveryLoad::Unusable);
    }
}

// Packets whose fields claim more than the file holds, or counts beyond any set.
TEST(HostilePackets, LengthsAndCountsFromTheFileAreNotTrusted) {
    const recovery::Md5Digest setId{};
    std::string main;
    recovery::PutLe64(main, 4096);
    recovery::PutLe32(main, 0xFFFFFFFFu);  // files in the set
    const std::string huge = recovery::MakePacket(setId, recovery::kMainType, main);
    std::string longer = huge;
    longer.replace(8, 8, std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8));
    std::string odd = huge;
    odd[8] = static_cast<char>(odd[8] + 2);
    std::string shortLength = huge;
    shortLength.replace(8, 8, std::string("\x10\0\0\0\0\0\0\0", 8));
    for (const std::string& bytes : {huge, longer, odd, shortLength, huge.substr(0, 70)}) {
        recovery::MemorySource source(bytes);
        const auto packets = recovery::ScanPackets(source);
        std::vector<recovery::PacketsOfFile> files{{"x", packets, true}};
        recovery::RecoverySet loaded;
        EXPECT_EQ(recovery::AssembleRecoverySet(files, loaded), RecoveryLoad::Unusable);
    }
    // The one whole packet is found, but a main packet naming four billion files is no set.
    recovery::MemorySource source(huge);
    EXPECT_EQ(recovery::ScanPackets(source).size(), 1u);
}

TEST(HostilePackets, APacketIsFoundBehindDamage) {
    const recovery::Md5Digest setId{};
    const std::string packet = recovery::MakePacket(setId, recovery::kCreatorType, "someone");
    const std::string bytes = test::Noise(1001, 3) + std::string(recovery::kPacketMagic) + "garbage" + packet;
    recovery::MemorySource source(bytes);
    const auto packets = recovery::ScanPackets(source);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].kind, recovery::PacketKind::Creator);
    EXPECT_EQ(packets[0].offset, static_cast<std::int64_t>(bytes.size() - packet.size()));
}

}  // namespace
}  // namespace zarnik
