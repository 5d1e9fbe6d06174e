// SPDX-License-Identifier: MIT
// Recovery files can make the program do no more work and hold no more memory than the files
// really here allow: slice sizes, packet lengths and copies of one file are held to what lies
// on disk, contradictory descriptions are refused, and a stop is heard at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/recovery/par2_packets.h"
#include "process_runner.h"
#include "recovery_fixture.h"

namespace zarnik {
namespace {

using recovery::Md5;
using recovery::Md5Digest;
using recovery::RecoveryAmount;
using recovery::RecoveryLoad;
namespace fs = std::filesystem;

constexpr std::size_t kPortion = 60000;
constexpr std::int64_t kTiB = std::int64_t{1} << 40;

std::string MainPacket(const Md5Digest& setId, std::uint64_t sliceSize, const std::vector<Md5Digest>& ids) {
    return recovery::MakePacket(setId, recovery::kMainType, recovery::MainBody(sliceSize, ids));
}

std::string DescPacket(const Md5Digest& setId, const Md5Digest& id, std::string_view name,
                       std::uint64_t length, const Md5Digest& md5 = {}) {
    return recovery::MakePacket(setId, recovery::kFileDescType,
                                recovery::FileDescBody(id, md5, Md5Digest{}, length, name));
}

std::string ChecksPacket(const Md5Digest& setId, const Md5Digest& id, std::size_t slices,
                         std::uint32_t crc = 0) {
    return recovery::MakePacket(
        setId, recovery::kSliceChecksumType,
        recovery::SliceChecksumBody(id, std::vector<recovery::SliceCheck>(slices, {{}, crc})));
}

std::string SlicePacket(const Md5Digest& setId, std::uint32_t exponent, std::size_t dataLength) {
    std::string body;
    recovery::PutLe32(body, exponent);
    body += test::Noise(dataLength, exponent + 1);
    return recovery::MakePacket(setId, recovery::kRecoverySliceType, body);
}

// A packet header that claims `length` bytes with an MD5 that its bytes do not have.
std::string FalseHeader(std::uint64_t length, std::string_view type) {
    return recovery::MakePacketHeader(length - recovery::kPacketHeaderSize, Md5::Of("not it"), Md5::Of("set"),
                                      type);
}

RecoveryLoad AssembleBytes(const std::string& bytes, recovery::RecoverySet& set) {
    recovery::MemorySource source(bytes);
    const std::vector<recovery::PacketsOfFile> files{{"NAME.par2", recovery::ScanPackets(source), true}};
    return recovery::AssembleRecoverySet(files, set);
}

// A file of any size that holds bytes only where they were put: holes elsewhere. It counts the
// bytes read, and refuses to read past `cap` so that a scan that would read the holes fails
// at once instead of running for hours.
class SparseSource : public recovery::ByteSource {
public:
    SparseSource(std::int64_t size, std::uint64_t cap) : m_size(size), m_cap(cap) {}
    void Put(std::int64_t at, std::string bytes) { m_data[at] = std::move(bytes); }
    std::int64_t Size() const override { return m_size; }
    bool ReadAt(std::int64_t offset, void* data, std::size_t size) override {
        if (offset < 0 || offset + static_cast<std::int64_t>(size) > m_size || m_read + size > m_cap) {
            m_overrun = m_overrun || m_read + size > m_cap;
            return false;
        }
        m_read += size;
        auto* out = static_cast<unsigned char*>(data);
        std::memset(out, 0, size);
        const std::int64_t end = offset + static_cast<std::int64_t>(size);
        for (const auto& [at, bytes] : m_data) {
            const std::int64_t from = std::max(at, offset);
            const std::int64_t to = std::min(at + static_cast<std::int64_t>(bytes.size()), end);
            if (from < to) {
                std::memcpy(out + (from - offset), bytes.data() + (from - at),
                            static_cast<std::size_t>(to - from));
            }
        }
        return true;
    }
    std::int64_t NextData(std::int64_t offset) override {
        for (const auto& [at, bytes] : m_data) {
            if (at + static_cast<std::int64_t>(bytes.size()) > offset) {
                return std::max(at, offset);
            }
        }
        return m_size;
    }
    std::uint64_t BytesRead() const { return m_read; }
    bool Overrun() const { return m_overrun; }
    std::uint64_t BytesPut() const {
        std::uint64_t total = 0;
        for (const auto& [at, bytes] : m_data) {
            total += bytes.size();
        }
        return total;
    }

private:
    std::int64_t m_size;
    std::uint64_t m_cap;
    std::uint64_t m_read = 0;
    bool m_overrun = false;
    std::map<std::int64_t, std::string> m_data;
};

// Says stop from its `calls`-th call on, and counts the calls: a stop is heard at the next block
// of work, and nothing is asked again.
class StopAfter {
public:
    explicit StopAfter(int calls) : m_left(calls) {}
    bool operator()() {
        ++m_calls;
        m_stopped = m_stopped || --m_left <= 0;
        return !m_stopped;
    }
    int Calls() const { return m_calls; }

private:
    int m_left;
    int m_calls = 0;
    bool m_stopped = false;
};

// A set of five portions with one portion's worth of recovery data in a few volumes.
class RecoveryBounds : public ::testing::Test {
protected:
    void SetUp() override {
        set.folder = dir.path();
        set.Write(5, kPortion, 30000, false, {RecoveryAmount::Kind::Portions, 1});
        ASSERT_EQ(set.result, recovery::RecoveryWriteResult::Written);
        ASSERT_GE(set.written.files.size(), 3u);
    }
    fs::path Volume(std::size_t index) const { return dir / set.written.files.at(index); }
    RecoveryLoad Load(recovery::RecoverySet& loaded, recovery::LoadStats* stats = nullptr) const {
        return recovery::LoadRecoverySet(dir.path(), "NAME.", loaded, {}, stats);
    }
    // An index that describes the five portions as they are, in slices of `sliceSize`.
    std::string IndexOfSliceSize(std::uint64_t sliceSize) const {
        const Md5Digest setId = Md5::Of("hostile index");
        std::vector<Md5Digest> ids;
        std::string packets;
        for (const std::string& name : set.names) {
            const std::string& bytes = set.contents.at(name);
            const Md5Digest id = Md5::Of(name);
            ids.push_back(id);
            packets += DescPacket(setId, id, name, bytes.size(), Md5::Of(bytes));
            packets += ChecksPacket(setId, id, (bytes.size() + sliceSize - 1) / sliceSize);
        }
        std::sort(ids.begin(), ids.end(), recovery::FileIdLess);
        return MainPacket(setId, sliceSize, ids) + packets;
    }

    test::TempDir dir;
    test::RecoveredSet set;
};

// A slice size beyond every file it could describe would have every short slice padded to it.
TEST_F(RecoveryBounds, ASliceSizeBeyondTheFilesHereIsRefused) {
    const struct {
        const char* what;
        std::uint64_t sliceSize;
        RecoveryLoad expected;
    } cases[] = {
        {"a tebibyte", std::uint64_t{1} << 40, RecoveryLoad::Unusable},
        {"a portion and four bytes", kPortion + 4, RecoveryLoad::Unusable},
        {"a portion", kPortion, RecoveryLoad::Ok},
        {"a tenth of a portion", kPortion / 10, RecoveryLoad::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFile(Volume(0), IndexOfSliceSize(c.sliceSize));
        recovery::RecoverySet loaded;
        EXPECT_EQ(Load(loaded), c.expected);
        if (c.expected == RecoveryLoad::Ok) {
            EXPECT_EQ(loaded.sliceSize, c.sliceSize);
            recovery::RecoveryCheck check;
            ASSERT_TRUE(recovery::CheckProtectedFiles(loaded, dir.path(), check));
            EXPECT_TRUE(check.AllIntact());
        }
    }
}

// With none of the described files here, the largest recovery file bounds the slice size.
TEST_F(RecoveryBounds, WithNoDescribedFileHereTheRecoveryFilesBoundTheSliceSize) {
    for (const std::string& name : set.names) {
        fs::remove(dir / name);
    }
    // The volumes: the index written below is smaller than any of them.
    std::uint64_t largest = 0;
    for (std::size_t i = 1; i < set.written.files.size(); ++i) {
        largest = std::max<std::uint64_t>(largest, fs::file_size(Volume(i)));
    }
    const Md5Digest setId = Md5::Of("gone");
    const Md5Digest id = Md5::Of("GONE.1");
    for (const std::uint64_t sliceSize : {largest / 4 * 4, largest / 4 * 4 + 4}) {
        SCOPED_TRACE(sliceSize);
        test::WriteFile(Volume(0), MainPacket(setId, sliceSize, {id}) + DescPacket(setId, id, "GONE.1", 8) +
                                       ChecksPacket(setId, id, 1));
        recovery::RecoverySet loaded;
        EXPECT_EQ(Load(loaded), sliceSize <= largest ? RecoveryLoad::Ok : RecoveryLoad::Unusable);
    }
}

// Candidates are hashed only up to the bound given, wherever they lie in a file of any size,
// and the bytes read stay a small multiple of the bytes that are really there.
TEST(ScanBounds, NoCandidateIsHashedBeyondTheBound) {
    constexpr std::uint64_t kBound = 4096;
    const Md5Digest setId = Md5::Of("sparse");
    const std::string within = SlicePacket(setId, 0, kBound);
    const std::string beyond = SlicePacket(setId, 1, 2 * kBound);
    const std::string creator = recovery::MakePacket(setId, recovery::kCreatorType, "someone");
    SparseSource source(kTiB, std::uint64_t{256} << 20);
    source.Put(0, creator + within + beyond);
    // Magics far apart whose headers claim lengths that fit the file: the rest of it, a
    // loaded body as long as may be, a slice just within the bound.
    std::int64_t at = std::int64_t{1} << 30;
    for (int i = 0; i < 64; ++i, at += std::int64_t{16} << 30) {
        const std::uint64_t room = static_cast<std::uint64_t>(kTiB - at);
        source.Put(at, FalseHeader(room, recovery::kRecoverySliceType));
        source.Put(at + 4096, FalseHeader(recovery::kMaxLoadedBody + 64, recovery::kCreatorType));
        source.Put(at + 8192, FalseHeader(kBound + 68, recovery::kRecoverySliceType));
    }
    recovery::ScanOptions options;
    options.maxSliceData = kBound;
    const auto packets = recovery::ScanPackets(source, options);
    EXPECT_FALSE(source.Overrun());
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].kind, recovery::PacketKind::Creator);
    EXPECT_EQ(packets[1].kind, recovery::PacketKind::RecoverySlice);
    EXPECT_EQ(packets[1].dataLength, kBound);
    // A window of the search around each magic and after it, the whole packets, and the damaged
    // candidates within the bound that a fixed allowance and the whole packets pay for.
    const std::uint64_t whole = creator.size() + within.size() + beyond.size();
    const std::uint64_t windows = 2 * (3 * 64 + 3) * (std::uint64_t{64} << 10);
    EXPECT_LE(source.BytesRead(), windows + (std::uint64_t{32} << 20) + 3 * whole);

    // The same file with no bound but the file's size: the longer slice is found too.
    SparseSource unbounded(kTiB, std::uint64_t{256} << 20);
    unbounded.Put(0, creator + within + beyond);
    EXPECT_EQ(recovery::ScanPackets(unbounded).size(), 3u);
}

// A file with no whole packet at all hashes a fixed allowance and one slice of the bound, not
// the file: here a thousand candidates that each claim the rest of it.
TEST(ScanBounds, DamageCostsAFixedAllowanceNotTheFile) {
    constexpr std::uint64_t kBound = std::uint64_t{1} << 20;
    SparseSource source(kTiB, std::uint64_t{1} << 30);
    for (std::int64_t i = 0; i < 1000; ++i) {
        const std::int64_t at = i * (std::int64_t{1} << 30);
        source.Put(at, FalseHeader(kBound + 68, recovery::kRecoverySliceType) + test::Noise(4096, 1));
    }
    recovery::ScanOptions options;
    options.maxSliceData = kBound;
    EXPECT_TRUE(recovery::ScanPackets(source, options).empty());
    EXPECT_FALSE(source.Overrun());
    EXPECT_LE(source.BytesRead(), (std::uint64_t{32} << 20) + kBound + 1000 * 2 * (std::uint64_t{64} << 10));
}

// A sparse recovery file of a tebibyte beside a real set: it is read no further than its data,
// and the set loads as it does without it.
TEST_F(RecoveryBounds, ASparseRecoveryFileIsNotReadToItsEnd) {
    recovery::RecoverySet alone;
    ASSERT_EQ(Load(alone), RecoveryLoad::Ok);
    const fs::path sparse = dir / "NAME.vol900+1.par2";
    {
        const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::string head = FalseHeader(static_cast<std::uint64_t>(kTiB), recovery::kRecoverySliceType) +
                                 FalseHeader(kPortion + 68, recovery::kRecoverySliceType);
        const bool made = ::ftruncate(fd, kTiB) == 0 &&
                          ::pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size());
        ::close(fd);
        if (!made) {
            GTEST_SKIP() << "this file system holds no sparse file of a tebibyte";
        }
    }
    // Told to stop long before a read to the end, which would take hours.
    StopAfter stop(1000);
    recovery::RecoverySet loaded;
    recovery::LoadStats stats;
    ASSERT_EQ(recovery::LoadRecoverySet(dir.path(), "NAME.", loaded, std::ref(stop), &stats),
              RecoveryLoad::Ok);
    EXPECT_FALSE(stats.stopped);
    EXPECT_EQ(loaded.setId, alone.setId);
    EXPECT_EQ(loaded.slices.size(), alone.slices.size());
    EXPECT_LE(stats.bytesRead, std::uint64_t{64} << 20);
}

// Links to one recovery file are one file, a copy of one adds no packet, and the packets kept
// stay within the budget whatever the files hold.
TEST_F(RecoveryBounds, EachRecoveryFileIsReadOnceAndItsPacketsKeptOnce) {
    recovery::RecoverySet alone;
    recovery::LoadStats aloneStats;
    ASSERT_EQ(Load(alone, &aloneStats), RecoveryLoad::Ok);
    ASSERT_EQ(aloneStats.filesRead, set.written.files.size());
    for (int i = 0; i < 31; ++i) {
        fs::create_symlink(Volume(1).filename(), dir / ("NAME.vol" + std::to_string(100 + i) + "+1.par2"));
    }
    fs::create_hard_link(Volume(1), dir / "NAME.vol200+1.par2");
    fs::create_symlink(Volume(2), dir / "NAME.vol201+1.par2");
    recovery::RecoverySet linked;
    recovery::LoadStats linkedStats;
    ASSERT_EQ(Load(linked, &linkedStats), RecoveryLoad::Ok);
    EXPECT_EQ(linkedStats.filesRead, aloneStats.filesRead);
    EXPECT_EQ(linkedStats.bytesRead, aloneStats.bytesRead);
    EXPECT_EQ(linkedStats.keptBytes, aloneStats.keptBytes);
    EXPECT_EQ(linked.setId, alone.setId);
    EXPECT_EQ(linked.slices.size(), alone.slices.size());
    EXPECT_EQ(linked.files.size(), alone.files.size());

    // A copy is another file, read again, but its packets are those already kept.
    fs::copy_file(Volume(1), dir / "NAME.vol300+1.par2");
    recovery::RecoverySet copied;
    recovery::LoadStats copiedStats;
    ASSERT_EQ(Load(copied, &copiedStats), RecoveryLoad::Ok);
    EXPECT_EQ(copiedStats.filesRead, aloneStats.filesRead + 1);
    EXPECT_EQ(copiedStats.keptBytes, aloneStats.keptBytes);
    EXPECT_EQ(copied.slices.size(), alone.slices.size());
}

TEST(ScanBounds, PacketsKeptStayWithinTheBudget) {
    // A set's own packets first, then far more whole loaded packets than the budget holds.
    const Md5Digest setId = Md5::Of("real");
    const Md5Digest id = Md5::Of("NAME.1");
    const std::string real =
        MainPacket(setId, 4, {id}) + DescPacket(setId, id, "NAME.1", 8) + ChecksPacket(setId, id, 2);
    SparseSource source(kTiB, std::uint64_t{1} << 30);
    source.Put(0, real);
    const std::string body = test::Noise(recovery::kMaxLoadedBody, 5);
    const std::size_t extra = recovery::kMaxKeptPacketBytes / body.size() + 16;
    for (std::size_t i = 0; i < extra; ++i) {
        const Md5Digest other = Md5::Of("other " + std::to_string(i));
        source.Put(static_cast<std::int64_t>(i + 1) << 30,
                   recovery::MakePacket(other, recovery::kCreatorType, body));
    }
    recovery::KeptPackets kept;
    recovery::ScanOptions options;
    options.kept = &kept;
    const auto packets = recovery::ScanPackets(source, options);
    EXPECT_LE(kept.Bytes(), recovery::kMaxKeptPacketBytes);
    std::uint64_t bodies = 0;
    for (const auto& packet : packets) {
        bodies += packet.body.size();
    }
    EXPECT_LE(bodies, recovery::kMaxKeptPacketBytes);
    EXPECT_LT(packets.size(), extra + 3);
    const std::vector<recovery::PacketsOfFile> files{{"NAME.par2", packets, true}};
    recovery::RecoverySet loaded;
    EXPECT_EQ(recovery::AssembleRecoverySet(files, loaded), RecoveryLoad::Ok);
    // A second scan that shares the store keeps nothing more of the same packets.
    SparseSource again(kTiB, std::uint64_t{1} << 30);
    again.Put(0, real);
    EXPECT_TRUE(recovery::ScanPackets(again, options).empty());
}

// Descriptions that contradict each other leave no way to tell which file is meant.
TEST(ContradictoryDescriptions, AreADamagedSet) {
    const Md5Digest setId = Md5::Of("two minds");
    const Md5Digest a = Md5::Of("a");
    const Md5Digest b = Md5::Of("b");
    std::vector<Md5Digest> both{a, b};
    std::sort(both.begin(), both.end(), recovery::FileIdLess);
    const std::string descA = DescPacket(setId, a, "D.BIN.2", 8) + ChecksPacket(setId, a, 2);
    const std::string descB = DescPacket(setId, b, "D.BIN.3", 8) + ChecksPacket(setId, b, 2);
    const struct {
        const char* what;
        std::string bytes;
        RecoveryLoad expected;
    } cases[] = {
        {"whole", MainPacket(setId, 4, both) + descA + descB, RecoveryLoad::Ok},
        {"every packet twice", MainPacket(setId, 4, both) + descA + descB + descB + descA, RecoveryLoad::Ok},
        {"one name under two ids",
         MainPacket(setId, 4, both) + descA + DescPacket(setId, b, "D.BIN.2", 8) + ChecksPacket(setId, b, 2),
         RecoveryLoad::Unusable},
        {"a second id of a name outside the main packet",
         MainPacket(setId, 4, {a}) + descA + DescPacket(setId, b, "D.BIN.2", 8), RecoveryLoad::Unusable},
        {"one id described twice",
         MainPacket(setId, 4, both) + descA + descB + DescPacket(setId, a, "D.BIN.2", 12),
         RecoveryLoad::Unusable},
        {"one id under two names",
         MainPacket(setId, 4, both) + descA + descB + DescPacket(setId, a, "D.BIN.4", 8),
         RecoveryLoad::Unusable},
        {"one id with two slice checksums",
         MainPacket(setId, 4, both) + descA + descB + ChecksPacket(setId, a, 2, 7), RecoveryLoad::Unusable},
        {"a main packet naming one id twice", MainPacket(setId, 4, {a, a}) + descA, RecoveryLoad::Unusable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recovery::RecoverySet loaded;
        EXPECT_EQ(AssembleBytes(c.bytes, loaded), c.expected);
    }
}

// The terminal's repair of a set whose recovery files describe one of its portions twice, once
// as it is and once with other bytes: the intact portion is never replaced.
TEST(ContradictoryDescriptions, RepairNeverReplacesAnIntactPortion) {
    test::TempDir dir;
    fs::create_directories(dir / "set");
    fs::create_directories(dir / "other");
    fs::create_directories(dir / "tmp");
    test::WriteFile(dir / "set" / "D.BIN", test::Noise(200000, 9));
    test::ProcessOptions options;
    options.tmpDir = dir / "tmp";
    options.workDir = dir / "set";
    const test::ProcessResult split = test::RunCli("split D.BIN --size 60000 --quiet", options);
    ASSERT_EQ(split.exitCode, 0) << split.out << split.err;
    fs::remove(dir / "set" / "D.BIN");
    // The recovery files are made over the portions and a stand-in of the second portion,
    // whose name is then changed to the second portion's in every description.
    std::vector<std::string> names;
    for (int n = 1; fs::exists(dir / "set" / ("D.BIN." + std::to_string(n))); ++n) {
        names.push_back("D.BIN." + std::to_string(n));
        fs::copy_file(dir / "set" / names.back(), dir / "other" / names.back());
    }
    ASSERT_GE(names.size(), 3u);
    const std::string intact = test::ReadFile(dir / "set" / "D.BIN.2");
    test::WriteFile(dir / "other" / "D.BIN.X", test::Noise(intact.size(), 10));
    names.push_back("D.BIN.X");
    recovery::RecoveryWriteRequest request;
    request.folder = dir / "other";
    request.base = "D.BIN.";
    request.names = names;
    request.maxFileSize = 60000;
    request.amount = {RecoveryAmount::Kind::Portions, 2};
    recovery::RecoveryWriteReport written;
    ASSERT_EQ(recovery::WriteRecoveryFiles(request, written), recovery::RecoveryWriteResult::Written);
    for (const std::string& file : written.files) {
        std::string bytes = test::ReadFile(dir / "other" / file);
        recovery::MemorySource source(bytes);
        for (const auto& packet : recovery::ScanPackets(source)) {
            const std::size_t name =
                static_cast<std::size_t>(packet.offset) + recovery::kPacketHeaderSize + 56;
            if (packet.kind != recovery::PacketKind::FileDesc || bytes.compare(name, 7, "D.BIN.X") != 0) {
                continue;
            }
            bytes[name + 6] = '2';
            const Md5Digest md5 = Md5::Of(std::string_view(bytes).substr(
                static_cast<std::size_t>(packet.offset) + 32, packet.length - 32));
            bytes.replace(static_cast<std::size_t>(packet.offset) + 16, 16,
                          reinterpret_cast<const char*>(md5.data()), 16);
        }
        test::WriteFile(dir / "set" / file, bytes);
    }
    struct stat before {};
    ASSERT_EQ(::stat((dir / "set" / "D.BIN.2").c_str(), &before), 0);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const test::ProcessResult repair = test::RunCli("repair D.BIN.1", options);
        EXPECT_NE(repair.exitCode, 0) << repair.out << repair.err;
        struct stat after {};
        ASSERT_EQ(::stat((dir / "set" / "D.BIN.2").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(test::ReadFile(dir / "set" / "D.BIN.2"), intact);
    }
}

TEST_F(RecoveryBounds, LoadingStopsWhenToldTo) {
    test::WriteFile(Volume(0), test::ReadFile(Volume(0)) + test::Noise(std::size_t{4} << 20, 3));
    for (const int calls : {1, 2, 5, 40}) {
        SCOPED_TRACE(calls);
        StopAfter stop(calls);
        recovery::RecoverySet loaded;
        recovery::LoadStats stats;
        EXPECT_EQ(recovery::LoadRecoverySet(dir.path(), "NAME.", loaded, std::ref(stop), &stats),
                  RecoveryLoad::Unusable);
        EXPECT_TRUE(stats.stopped);
        EXPECT_EQ(stop.Calls(), calls);
        EXPECT_LT(stats.filesRead, set.written.files.size());
    }
}

TEST(CheckStops, WhilePaddingAShortLastSlice) {
    test::TempDir dir;
    test::WriteFile(dir / "SHORT.1", "abcd");
    recovery::RecoverySet set;
    set.sliceSize = std::uint64_t{64} << 20;
    recovery::ProtectedFile file;
    file.name = "SHORT.1";
    file.length = 4;
    file.slices.resize(1);
    set.files.push_back(file);
    for (const int calls : {1, 2, 10}) {
        SCOPED_TRACE(calls);
        StopAfter stop(calls);
        recovery::RecoveryCheck check;
        EXPECT_FALSE(recovery::CheckProtectedFiles(set, dir.path(), check,
                                                   [&](std::int64_t, std::int64_t) { return stop(); }));
        EXPECT_EQ(stop.Calls(), calls);
    }
}

TEST_F(RecoveryBounds, RepairStopsAtEveryBlock) {
    // Two damaged portions: their good slices are copied, their bad ones rebuilt.
    set.Damage("NAME.2", 100);
    set.Damage("NAME.4", 100);
    const auto before = test::Snapshot(dir.path());
    recovery::RecoverySet loaded;
    ASSERT_EQ(Load(loaded), RecoveryLoad::Ok);
    recovery::RecoveryCheck check;
    ASSERT_TRUE(recovery::CheckProtectedFiles(loaded, dir.path(), check));
    recovery::RepairRequest request;
    request.folder = dir.path();
    int total = 0;
    request.progress = [&](std::int64_t, std::int64_t) { return ++total > 0; };
    {
        test::TempDir copy;
        for (const auto& [name, bytes] : before) {
            test::WriteFile(copy / name, bytes);
        }
        recovery::RecoverySet there;
        ASSERT_EQ(recovery::LoadRecoverySet(copy.path(), "NAME.", there), RecoveryLoad::Ok);
        recovery::RecoveryCheck thereCheck;
        ASSERT_TRUE(recovery::CheckProtectedFiles(there, copy.path(), thereCheck));
        recovery::RepairRequest full = request;
        full.folder = copy.path();
        recovery::RepairReport report;
        ASSERT_EQ(recovery::RepairProtectedFiles(there, thereCheck, full, report),
                  recovery::RepairResult::Repaired);
    }
    ASSERT_GT(total, 3);
    for (int calls = 1; calls <= total; ++calls) {
        SCOPED_TRACE(calls);
        StopAfter stop(calls);
        request.progress = [&](std::int64_t, std::int64_t) { return stop(); };
        recovery::RepairReport report;
        EXPECT_EQ(recovery::RepairProtectedFiles(loaded, check, request, report),
                  recovery::RepairResult::Cancelled);
        EXPECT_EQ(stop.Calls(), calls);
        EXPECT_TRUE(test::Snapshot(dir.path()) == before) << "the folder changed";
    }
}

}  // namespace
}  // namespace zarnik
