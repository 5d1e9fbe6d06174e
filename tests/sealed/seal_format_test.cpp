// SPDX-License-Identifier: MIT
// The sealed format and its cipher on their own: what a plain reader makes of a sealed first
// portion, the header's bounds, the binding of every chunk to its place, and the geometry that
// writer and reader share.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/format/format.h"
#include "core/io/file.h"
#include "core/sealed/sealed_set.h"
#include "temp_dir.h"

namespace zarnik::sealed {
namespace {

// Seals small fixed contents with SetSealer at the least key derivation cost, then gives the
// resulting bytes, whole or changed, to the reading functions. Header tests read through a file in
// a temporary folder or decode in memory, while the chunk test uses the sealer's keys directly.
// Begin has to succeed before the first bytes, the header or the keys are used, so it is asserted
// wherever a sealer is made. Most refusals are paired with an accepted case, which shows that the
// change under test caused them.
Password MakePassword(std::string_view text) {
    Password password;
    password.Append(text.data(), text.size());
    return password;
}

// Tests that open or decode these contents expect the same values written out as literals, so a
// change here has to be made there too.
SealedContents SomeContents() {
    return {"report.doc", 123456, true};
}

// The stream is a temporary that closes at the end of its statement, so the bytes are in the file
// before the path is returned for opening. An existing file is truncated, which lets a loop use
// one name again and again.
std::string WriteFile(const test::TempDir& dir, const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
}

TEST(SealFormat, MarkerIsNoneThatPlainReadersAccept) {
    EXPECT_NE(kSealedMarker, kMarker15);
    EXPECT_NE(kSealedMarker, kMarker10);
    SetSealer sealer;
    ASSERT_EQ(sealer.Begin(MakePassword("pw"), LeastKdfCost(), SomeContents()), SetSealer::Start::Ok);
    test::TempDir dir;
    File in;
    // The end marker and the usual portion name are there, so a refusal has to come from the
    // sealed bytes themselves.
    ASSERT_TRUE(in.Open(WriteFile(dir, "report.doc.1", sealer.FirstBytes() + std::string(kEndMarker)),
                        File::Mode::Read));
    SplitHeader header;
    EXPECT_EQ(ReadSplitHeader(in, header), HeaderStatus::NotSplitFile);
    EXPECT_FALSE(FindStubHeader(in, StubSizeList{}).has_value());
}

TEST(SealFormat, OpensWithItsPasswordOnly) {
    SetSealer sealer;
    ASSERT_EQ(sealer.Begin(MakePassword("correct horse"), LeastKdfCost(), SomeContents()),
              SetSealer::Start::Ok);
    test::TempDir dir;
    const std::string path = WriteFile(dir, "f.1", sealer.FirstBytes());
    // The flag tells an empty password from none at all: the first is passed on and found wrong,
    // the second becomes a null pointer and gives NoPassword.
    struct Case {
        const char* password;
        bool given;
        OpenStatus expected;
    };
    for (const Case& c :
         {Case{"correct horse", true, OpenStatus::Ok}, Case{"correct hors", true, OpenStatus::WrongPassword},
          Case{"", true, OpenStatus::WrongPassword}, Case{"", false, OpenStatus::NoPassword}}) {
        File in;
        ASSERT_TRUE(in.Open(path, File::Mode::Read));
        const Password password = MakePassword(c.password);
        OpenedSet set;
        EXPECT_EQ(OpenSealedFirstPortion(in, c.given ? &password : nullptr, set), c.expected) << c.password;
        if (c.expected == OpenStatus::Ok) {
            EXPECT_EQ(set.contents.name, "report.doc");
            EXPECT_EQ(set.contents.originalSize, 123456);
            EXPECT_TRUE(set.contents.compressed);
            // After opening, the reader stands right behind the first bytes, where the sealed data
            // of the portion would begin.
            EXPECT_EQ(in.Position(), static_cast<std::int64_t>(sealer.FirstBytes().size()));
        }
    }
}

// Flips the lowest bit of one byte at a time, each time in a new copy of the good header. Only
// success is ruled out, since the status depends on which field the byte belongs to. The least
// cost matters here, because a key may have to be derived for many of the positions.
TEST(SealFormat, EveryChangedHeaderByteFails) {
    SetSealer sealer;
    ASSERT_EQ(sealer.Begin(MakePassword("pw"), LeastKdfCost(), SomeContents()), SetSealer::Start::Ok);
    const std::string bytes = sealer.FirstBytes();
    const Password password = MakePassword("pw");
    test::TempDir dir;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string changed = bytes;
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        File in;
        ASSERT_TRUE(in.Open(WriteFile(dir, "f.1", changed), File::Mode::Read));
        OpenedSet set;
        EXPECT_NE(OpenSealedFirstPortion(in, &password, set), OpenStatus::Ok) << "byte " << i;
    }
}

TEST(SealFormat, CostBeyondBoundsIsRefusedBeforeItIsPaid) {
    SealedHeader header;
    // 2 to the power of 40 bytes is 1 TiB of memory. Decoding takes no password, so the refusal
    // comes before any key could be derived.
    header.cost = {2, std::uint64_t{1} << 40};
    // A length the decoder accepts, as the Ok further down shows, so the cost is the only thing
    // wrong in the first two headers.
    header.contentsLength = static_cast<std::uint16_t>(kContentsFixedBytes + 4 + kTagBytes);
    SealedHeader read;
    EXPECT_EQ(DecodeSealedHeader(EncodeSealedHeader(header), read), SealedHeaderStatus::CostBeyondBounds);
    // Now the memory is at its least and the other number is too large, so each bound is tested by
    // itself.
    header.cost = {1000000, LeastKdfCost().memoryBytes};
    EXPECT_EQ(DecodeSealedHeader(EncodeSealedHeader(header), read), SealedHeaderStatus::CostBeyondBounds);
    header.cost = DefaultKdfCost();
    EXPECT_EQ(DecodeSealedHeader(EncodeSealedHeader(header), read), SealedHeaderStatus::Ok);
    EXPECT_EQ(read.cost, DefaultKdfCost());
    header.chunkSize = kLargestChunk + 1;
    EXPECT_EQ(DecodeSealedHeader(EncodeSealedHeader(header), read), SealedHeaderStatus::BadField);
    // The chunk size is still out of range here, yet a header cut to 20 bytes is reported as
    // Truncated.
    EXPECT_EQ(DecodeSealedHeader(EncodeSealedHeader(header).substr(0, 20), read),
              SealedHeaderStatus::Truncated);
}

TEST(SealFormat, ChunkOpensOnlyInItsOwnPlace) {
    SetSealer sealer;
    ASSERT_EQ(sealer.Begin(MakePassword("pw"), LeastKdfCost(), SomeContents()), SetSealer::Start::Ok);
    const std::string plain = "the data of one chunk";
    // Each position tried further down differs from this one in exactly one field, so every field
    // is shown to be bound to the chunk.
    const ChunkPosition home{3, 7, true, false};
    std::vector<unsigned char> sealed(plain.size() + kTagBytes);
    sealer.Keys().SealChunk(sealer.Header(), home, reinterpret_cast<const unsigned char*>(plain.data()),
                            plain.size(), sealed.data());
    std::vector<unsigned char> out(plain.size());
    // Opening in the right place comes first: without it, the failures below could have some other
    // cause than the position.
    ASSERT_TRUE(sealer.Keys().OpenChunk(sealer.Header(), home, sealed.data(), sealed.size(), out.data()));
    EXPECT_EQ(std::string(out.begin(), out.end()), plain);
    for (const ChunkPosition& elsewhere :
         {ChunkPosition{2, 7, true, false}, ChunkPosition{3, 6, true, false},
          ChunkPosition{3, 7, false, false}, ChunkPosition{3, 7, true, true}}) {
        EXPECT_FALSE(
            sealer.Keys().OpenChunk(sealer.Header(), elsewhere, sealed.data(), sealed.size(), out.data()));
    }
    // The same password, another split: another salt and set id, so another key.
    SetSealer other;
    ASSERT_EQ(other.Begin(MakePassword("pw"), LeastKdfCost(), SomeContents()), SetSealer::Start::Ok);
    EXPECT_NE(other.Header().salt, sealer.Header().salt);
    EXPECT_NE(other.Header().setId, sealer.Header().setId);
    EXPECT_FALSE(other.Keys().OpenChunk(other.Header(), home, sealed.data(), sealed.size(), out.data()));
}

TEST(SealFormat, PortionCapacityFillsTheLayoutAReaderExpects) {
    const std::uint32_t chunk = kSmallestChunk;
    const std::int64_t sealedChunk = chunk + static_cast<std::int64_t>(kTagBytes);
    // The rooms lie on and just past the edge of one sealed chunk, one byte short of three, and at
    // two larger sizes.
    for (const std::int64_t room : {sealedChunk, sealedChunk + 1, sealedChunk + 16, sealedChunk + 17,
                                    3 * sealedChunk - 1, std::int64_t{60000}, std::int64_t{1457664}}) {
        const std::int64_t capacity = PortionCapacity(room, chunk);
        ASSERT_GT(capacity, 0) << room;
        // Rounds up, as a partly filled chunk carries a whole tag too: a capacity of chunk + 1
        // gives (2 * chunk) / chunk, which is 2.
        const std::int64_t chunks = (capacity + chunk - 1) / chunk;
        const std::int64_t written = capacity + chunks * static_cast<std::int64_t>(kTagBytes);
        EXPECT_LE(written, room) << room;
        // Bounds the waste: the line says that room - written is less than kTagBytes + 17. Some
        // rest is unavoidable, because a remainder no longer than a tag can't hold another byte of
        // data.
        EXPECT_GT(written + static_cast<std::int64_t>(kTagBytes) + 1, room - 16) << room;
        ChunkLayout layout;
        ASSERT_TRUE(LayoutOfChunks(written, chunk, layout)) << room;
        EXPECT_EQ(layout.count, chunks);
    }
    EXPECT_EQ(PortionCapacity(16, chunk), 0);
    ChunkLayout layout;
    // A rest of 15 bytes behind a full chunk can't be a chunk of its own, so the length is refused
    // rather than rounded. A length of zero is refused as well.
    EXPECT_FALSE(LayoutOfChunks(sealedChunk + 15, chunk, layout));
    EXPECT_FALSE(LayoutOfChunks(0, chunk, layout));
}

TEST(SealFormat, ContentsHoldANameWithoutFolder) {
    SealedContents read;
    // Encoding accepts these names and decoding refuses them, so a name that would lead to another
    // folder is stopped on the reading side.
    for (const char* bad : {"", ".", "..", "a/b", "/etc/passwd"}) {
        SealedContents contents{bad, 1, false};
        EXPECT_FALSE(DecodeContents(EncodeContents(contents), read)) << bad;
    }
    ASSERT_TRUE(DecodeContents(EncodeContents(SomeContents()), read));
    EXPECT_EQ(read.name, "report.doc");
}

TEST(SealFormat, PasswordFilesWithAndWithoutFinalNewline) {
    test::TempDir dir;
    struct Case {
        std::string bytes;
        PasswordRead status;
        std::string password;
    };
    const std::string longest(Password::kMaxBytes, 'x');
    // One line ending at most is taken off, so "two\n\n" keeps its first newline. The limit counts
    // the password without that ending: kMaxBytes characters and a newline pass, one more
    // character doesn't. An empty file is an empty password, not an error.
    for (const Case& c :
         {Case{"secret", PasswordRead::Ok, "secret"}, Case{"secret\n", PasswordRead::Ok, "secret"},
          Case{"secret\r\n", PasswordRead::Ok, "secret"}, Case{"two\n\n", PasswordRead::Ok, "two\n"},
          Case{"", PasswordRead::Ok, ""}, Case{longest + "\n", PasswordRead::Ok, longest},
          Case{longest + "y", PasswordRead::TooLong, ""}}) {
        Password password;
        EXPECT_EQ(ReadPasswordFile(WriteFile(dir, "pw", c.bytes), password), c.status);
        // Holds for the refused case too: after TooLong the password is empty, with no cut-off
        // part left in it.
        EXPECT_TRUE(password.SameAs(MakePassword(c.password))) << c.bytes.size();
    }
    Password password;
    EXPECT_EQ(ReadPasswordFile(dir / "missing", password), PasswordRead::Failed);
}

}  // namespace
}  // namespace zarnik::sealed
