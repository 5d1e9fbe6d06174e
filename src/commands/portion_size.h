// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/engine/engine_context.h"
#include "core/split/split_cut.h"
#include "core/split/split_request.h"

namespace zarnik {

// A portion size named after a medium: how zarnik-cli's --size spells it, the key of its text
// in the Config page's size list, and its bytes.
struct MediaSize {
    std::string_view name;
    const char* textKey;
    std::int64_t bytes;
};

// The media sizes, in the order the size list shows them after its first five items (three
// floppies, "Other", "Use free disk space"); the list stores the index of its choice.
inline constexpr std::array<MediaSize, 6> kMediaSizes = {{
    {"fat32", "SizeFat32", 4294967295},  // the largest file FAT32 holds: 4 GiB less one byte
    {"cd", "SizeCd", 734003200},         // 700 MiB
    {"dvd", "SizeDvd", 4697620480},
    {"dvd-dl", "SizeDvdDl", 8522825728},
    {"bd", "SizeBluRay", 24159191040},
    {"mail", "SizeMail", 20971520},  // 20 MiB, what mail servers commonly let through
}};
// Where the media sizes start in the size list, and the index of "Number of portions" after them.
inline constexpr int kFirstMediaSizeIndex = 5;
inline constexpr int kPortionCountIndex = kFirstMediaSizeIndex + static_cast<int>(kMediaSizes.size());

// The bytes of the media size named `name` (as --size takes it), or nothing.
std::optional<std::int64_t> MediaPortionSize(std::string_view name);

// How many portions a split of `dataSize` data stream bytes makes at `portionSize` when the
// first portion starts with `firstPortionBytes` bytes of stub and header: `writer`'s cut rule
// followed portion by portion (whole runs of full portions skipped at once), counting no
// further than `stopAfter`. Needs a first portion with room for data.
std::int64_t CountPortions(std::int64_t dataSize, std::int64_t firstPortionBytes, std::int64_t portionSize,
                           std::int64_t stopAfter, CutWriter writer = CutWriter::Plain);

// The longest data stream a compressed split makes of `size` bytes deflated in blocks of
// `blockSize`: deflate's own bound (stored blocks at worst), the zlib header and check value,
// and the bytes each independently deflated block adds.
std::int64_t CompressedStreamBound(std::int64_t size, std::int64_t blockSize);

// The portion size that cuts a file into exactly `parts` portions, the last one the smallest:
// the smallest size (at least kSmallestPortion) at which the split makes no more than `parts`.
struct PartsPortionSize {
    enum class Status {
        Ok,
        TooFew,   // fewer than 2: one portion would be the file itself
        TooMany,  // even the smallest portion size makes fewer; `most` is what it makes
    };
    Status status = Status::Ok;
    std::int64_t portionSize = 0;
    std::int64_t most = 0;
};
// `largest` is the largest size a split accepts: the original file's size.
PartsPortionSize PortionSizeForParts(std::int64_t dataSize, std::int64_t firstPortionBytes,
                                     std::int64_t parts, std::int64_t largest,
                                     CutWriter writer = CutWriter::Plain);

// Sets `request.portionSize` so that the split of `request.source` makes `parts` portions,
// counting the header and the stub its first portion will hold. A compressed split is sized
// for the longest stream its data can give, so it makes that many or fewer. Shows the refusal and returns
// false when no size does; a request without a source is left for the split command to refuse.
bool ChoosePortionSizeForParts(SplitRequest& request, std::int64_t parts, EngineContext& ctx);

}  // namespace zarnik
