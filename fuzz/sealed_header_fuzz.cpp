// SPDX-License-Identifier: MIT
// The sealed first portion's readable header and contents on any bytes: a header the decoder
// accepts is within bounds and encodes back to the same bytes; the opener never sizes anything
// by a field it has not checked, and with a password the contents it accepts are a plain name
// and a size. The key derivation runs only at the least cost, so that a run stays fast; every
// other cost is still decoded and checked.

#include "core/sealed/sealed_set.h"
#include "fuzz_support.h"

using namespace zarnik;
using namespace zarnik::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    sealed::SealedHeader header;
    const sealed::SealedHeaderStatus status = sealed::DecodeSealedHeader(bytes, header);
    if (status == sealed::SealedHeaderStatus::Ok) {
        FUZZ_CHECK(sealed::CostWithinBounds(header.cost));
        FUZZ_CHECK(header.chunkSize >= sealed::kSmallestChunk && header.chunkSize <= sealed::kLargestChunk);
        FUZZ_CHECK(sealed::EncodeSealedHeader(header) == bytes.substr(0, sealed::kSealedHeaderBytes));
    }

    // The contents block and the portion prefix on the same bytes.
    sealed::SealedContents contents;
    if (sealed::DecodeContents(bytes, contents)) {
        FUZZ_CHECK(!contents.name.empty() && contents.name.find('/') == std::string::npos);
        FUZZ_CHECK(contents.originalSize >= 0);
        FUZZ_CHECK(sealed::EncodeContents(contents) == bytes);
    }
    std::array<unsigned char, sealed::kSetIdBytes> setId{};
    std::uint64_t portion = 0;
    if (sealed::DecodePortionPrefix(bytes, setId, portion)) {
        FUZZ_CHECK(sealed::EncodePortionPrefix(setId, portion) ==
                   bytes.substr(0, sealed::kPortionPrefixBytes));
    }
    sealed::ChunkLayout layout;
    if (sealed::LayoutOfChunks(static_cast<std::int64_t>(size), sealed::kSmallestChunk, layout)) {
        FUZZ_CHECK(layout.lastBytes >= static_cast<std::int64_t>(sealed::kTagBytes));
        FUZZ_CHECK(layout.lastBytes <= sealed::kSmallestChunk + static_cast<std::int64_t>(sealed::kTagBytes));
    }

    // The opener, without and (at the least cost) with a password.
    File file = MemoryFile(data, size);
    sealed::OpenedSet set;
    const sealed::OpenStatus none = sealed::OpenSealedFirstPortion(file, nullptr, set);
    FUZZ_CHECK(none != sealed::OpenStatus::Ok);
    if (none == sealed::OpenStatus::NoPassword && header.cost == sealed::LeastKdfCost()) {
        sealed::Password password;
        password.Append("fuzz", 4);
        File again = MemoryFile(data, size);
        if (sealed::OpenSealedFirstPortion(again, &password, set) == sealed::OpenStatus::Ok) {
            FUZZ_CHECK(!set.contents.name.empty());
            FUZZ_CHECK(set.firstDataOffset <= static_cast<std::int64_t>(size));
        }
    }
    return 0;
}
