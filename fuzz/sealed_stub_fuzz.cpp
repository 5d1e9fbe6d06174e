// SPDX-License-Identifier: MIT
// The sealed self-rebuilder's own reader of the readable header, compiled from its source into
// this target, against Zarnik's: both accept the same headers, read the same fields from them,
// and a header of a newer format is one to each.

#include <cstring>
#include <string_view>

#include "core/sealed/seal_format.h"
#include "fuzz_support.h"

#define main ZarnikSealedStubMain
#include "rebuilder.cpp"
#undef main

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The program reads the header only behind the sealed marker, and only whole.
    if (size < kHeaderBytes || data[0] != kSealedMarker) {
        return 0;
    }
    static Sealed set;
    std::memcpy(set.header, data, kHeaderBytes);
    const char* fault = CheckHeader(set);
    zarnik::sealed::SealedHeader header;
    const zarnik::sealed::SealedHeaderStatus status = zarnik::sealed::DecodeSealedHeader(
        std::string_view(reinterpret_cast<const char*>(data), kHeaderBytes), header);
    FUZZ_CHECK((fault == nullptr) == (status == zarnik::sealed::SealedHeaderStatus::Ok));
    FUZZ_CHECK((fault == kNewer) == (status == zarnik::sealed::SealedHeaderStatus::UnknownVersion));
    if (fault == nullptr) {
        FUZZ_CHECK(set.passes == header.cost.passes && set.memory == header.cost.memoryBytes);
        FUZZ_CHECK(set.chunkSize == header.chunkSize && set.contentsLength == header.contentsLength);
        FUZZ_CHECK(std::memcmp(set.salt, header.salt.data(), kSaltBytes) == 0);
        FUZZ_CHECK(std::memcmp(set.setId, header.setId.data(), kSetIdBytes) == 0);
        FUZZ_CHECK(std::memcmp(set.keyCheck, header.keyCheck.data(), kCheckBytes) == 0);
    }
    return 0;
}
