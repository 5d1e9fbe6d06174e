// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/deflate/deflate_stream.h"
#include "core/split/set_companion.h"
#include "core/split/split_job.h"

namespace zarnik {

// What the split's companion (the recovery files) learns of the portions as they are written:
// a plain split into portions of a fixed size lets it follow the writes; a spanning split
// keeps what each portion holds, so that the companion's files are made from the source again.
class CompanionFeed {
public:
    explicit CompanionFeed(SplitJob& job);

    // Tells the companion, if it can take them, where the portions' bytes come from;
    // TellWritten then passes on each range once it is in its portion, false when the
    // companion could not take it.
    void FollowPortions();
    bool TellWritten(std::size_t index, std::int64_t offset, std::int64_t count);
    // Of a spanning split whose companion does not follow the writes: the portion just begun,
    // once; the source range a plain portion takes; the bytes of the deflated stream a
    // compressed one takes.
    void BeginSpan();
    void SpanRange(std::int64_t offset, std::int64_t count);
    void SpanBytes(const unsigned char* data, std::size_t size);
    // The companion's files of a spanning split, made from the source again.
    SetCompanion::Result WriteSpanning(const std::vector<std::string>& names);

private:
    bool ReplayStream(const ByteSink& sink);
    bool SourceUnchanged() const;
    bool RoomForCompanionFile(const std::string& name, std::int64_t size);

    SplitJob& m_job;
    bool m_following = false;
};

}  // namespace zarnik
