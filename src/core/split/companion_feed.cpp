// SPDX-License-Identifier: MIT
// A split whose portions go on several disks, or each into the room its disk has, cannot read
// its portions back once they are written: the disks before the last one are out of the
// drive, and on one disk the person may have moved the portions away to make room. The
// companion's files (the recovery files) are made from the source again instead. Here the
// feed keeps what each portion holds as it is written, gives the data stream again, and
// makes room for each of the companion's files as for a portion. Where the portions all lie
// in one folder, the companion is simply told their names.
//
// A plain split into portions of a fixed size knows, before its first data byte, which bytes
// every portion holds: the companion (the recovery files) may then take them as they are
// written, and need not read the portions again once they are complete.

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/deflate/block_deflate.h"
#include "core/format/format.h"
#include "core/io/positioned_io.h"
#include "core/split/companion_feed.h"
#include "core/split/recovery_amount.h"
#include "core/split/split_writer.h"

namespace zarnik {
namespace {

using recovery::kFirstBytes;  // a portion's first bytes, which the recovery files take its id over
// The source is read again in pieces of this size.
constexpr std::size_t kReplayChunk = std::size_t{4} << 20;

void AppendFirst(std::string& first, const char* data, std::size_t size) {
    if (first.size() < kFirstBytes) {
        first.append(data, std::min(size, kFirstBytes - first.size()));
    }
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

CompanionFeed::CompanionFeed(SplitJob& job) : m_job(job) {}

void CompanionFeed::FollowPortions() {
    m_following = false;
    if (m_job.companion == nullptr || m_job.freeSpaceMode) {
        return;
    }
    // The first portion's stub and header are in its file already. (The room they take,
    // firstPortionBytes, counts more than the stub's bytes.)
    const std::int64_t written = m_job.portion.Position();
    if (written < 0) {
        return;
    }
    std::string prefix(static_cast<std::size_t>(written), '\0');
    if (!ReadFullAt(m_job.portion.Descriptor(), prefix.data(), prefix.size(), 0)) {
        return;
    }
    // The cut the writers make, ahead of them.
    std::vector<SetCompanion::PortionSource> portions;
    const std::int64_t total = m_job.originalSize;
    std::int64_t cursor = 0;
    std::int64_t room = m_job.portionSize - m_job.firstPortionBytes;
    for (std::int64_t number = m_job.portionNumber;; ++number) {
        const CutDecision cut = DecideCut(total - cursor, room, CutWriter::Plain);
        SetCompanion::PortionSource portion;
        portion.name = PortionFileName(m_job.base, number, m_job.selfRebuildingFirst && number == 1);
        portion.sourceOffset = cursor;
        portion.sourceCount = cut.last ? total - cursor : cut.take;
        if (portions.empty()) {
            portion.prefix = prefix;
        }
        if (cut.last) {
            portion.suffix = std::string(kEndMarker);
        }
        cursor += portion.sourceCount;
        portions.push_back(std::move(portion));
        if (cut.last) {
            break;
        }
        room = m_job.portionSize;
    }
    m_following = m_job.companion->Follow(m_job.source, portions);
}

bool CompanionFeed::TellWritten(std::size_t index, std::int64_t offset, std::int64_t count) {
    return !m_following || m_job.companion->Written(index, offset, count);
}

void CompanionFeed::BeginSpan() {
    if (!m_job.spanning || m_following ||
        static_cast<std::int64_t>(m_job.spans.size()) >= m_job.portionNumber) {
        return;
    }
    SetCompanion::PortionSource span;
    span.name = m_job.PortionPath().filename().string();
    if (!m_job.spans.empty()) {
        const SetCompanion::PortionSource& before = m_job.spans.back();
        span.sourceOffset = before.sourceOffset + before.sourceCount;
    } else {
        // The first portion's stub and header are in its file already; the disk may be out of
        // the drive by the time the companion is made.
        const std::int64_t written = m_job.portion.Position();
        span.prefix.resize(static_cast<std::size_t>(std::max<std::int64_t>(written, 0)));
        if (!ReadFullAt(m_job.portion.Descriptor(), span.prefix.data(), span.prefix.size(), 0)) {
            span.prefix.clear();
            span.name.clear();  // the companion will refuse the set
        }
        span.firstBytes = span.prefix.substr(0, kFirstBytes);
    }
    m_job.spans.push_back(std::move(span));
}

void CompanionFeed::SpanRange(std::int64_t offset, std::int64_t count) {
    if (!m_job.spanning || m_following || m_job.spans.empty()) {
        return;
    }
    SetCompanion::PortionSource& span = m_job.spans.back();
    span.sourceOffset = offset;
    span.sourceCount = count;
    const std::size_t have = span.firstBytes.size();
    const std::size_t want =
        std::min<std::size_t>(kFirstBytes - std::min(kFirstBytes, have), static_cast<std::size_t>(count));
    span.firstBytes.resize(have + want);
    if (!ReadFullAt(m_job.source.Descriptor(), span.firstBytes.data() + have, want, offset)) {
        span.name.clear();  // the companion will refuse the set
    }
}

void CompanionFeed::SpanBytes(const unsigned char* data, std::size_t size) {
    if (!m_job.spanning || m_job.spans.empty()) {
        return;
    }
    SetCompanion::PortionSource& span = m_job.spans.back();
    span.sourceCount += static_cast<std::int64_t>(size);
    AppendFirst(span.firstBytes, reinterpret_cast<const char*>(data), size);
    m_job.streamCrc = static_cast<std::uint32_t>(::crc32_z(m_job.streamCrc, data, size));
    m_job.streamLength += static_cast<std::int64_t>(size);
}

bool CompanionFeed::SourceUnchanged() const {
    struct stat now {};
    const struct stat& then = m_job.sourceInfo;
    return ::fstat(m_job.source.Descriptor(), &now) == 0 && now.st_dev == then.st_dev &&
           now.st_ino == then.st_ino && now.st_size == then.st_size && SameTime(now.st_mtim, then.st_mtim) &&
           SameTime(now.st_ctim, then.st_ctim);
}

bool CompanionFeed::ReplayStream(const ByteSink& sink) {
    if (!SourceUnchanged()) {
        return false;
    }
    const int fd = m_job.source.Descriptor();
    const std::int64_t total = m_job.originalSize;
    std::vector<unsigned char> buffer(kReplayChunk);
    if (!m_job.request.compressed) {
        for (std::int64_t at = 0; at < total;) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(total - at, kReplayChunk));
            if (!ReadFullAt(fd, buffer.data(), n, at) || !sink(buffer.data(), n)) {
                return false;
            }
            at += static_cast<std::int64_t>(n);
        }
        return SourceUnchanged();
    }
    // The deflated stream is made again with the same settings, and must come out the same.
    std::uint32_t crc = static_cast<std::uint32_t>(::crc32_z(0, nullptr, 0));
    std::int64_t length = 0;
    const ByteSink checked = [&](const unsigned char* data, std::size_t size) {
        crc = static_cast<std::uint32_t>(::crc32_z(crc, data, size));
        length += static_cast<std::int64_t>(size);
        return sink(data, size);
    };
    const SplitRequest& request = m_job.request;
    auto deflate =
        std::make_unique<SplitDeflate>(request.level, m_job.deflateThreads, request.deflateBlock, checked);
    DeflateStream::Status status = DeflateStream::Status::Ok;
    for (std::int64_t at = 0; at < total && status == DeflateStream::Status::Ok;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(total - at, kReplayChunk));
        if (!ReadFullAt(fd, buffer.data(), n, at)) {
            return false;
        }
        status = deflate->Feed(buffer.data(), n);
        at += static_cast<std::int64_t>(n);
    }
    if (status == DeflateStream::Status::Ok) {
        status = deflate->Finish();
    }
    deflate.reset();
    return status == DeflateStream::Status::Ok && crc == m_job.streamCrc && length == m_job.streamLength &&
           SourceUnchanged();
}

bool CompanionFeed::RoomForCompanionFile(const std::string& name, std::int64_t size) {
    EngineContext& ctx = m_job.ctx;
    if (m_job.removable && ctx.drives.FreeSpace(m_job.destination) < size) {
        // The disk in the drive is full: the file goes on the next one, as a portion would.
        m_job.outputs.NextDisk();
        if (ShowMessage(ctx, EngineMessage::NextDisk) != Answer::Ok) {
            return false;
        }
    }
    return SettleLaterDiskClash(m_job, m_job.destination / name) && MakeRoom(m_job, size);
}

SetCompanion::Result CompanionFeed::WriteSpanning(const std::vector<std::string>& names) {
    SetCompanion::SpanningSet set;
    // A companion that took the bytes as they were written needs no description of them.
    if (!m_following) {
        set.portions = m_job.spans;
        const bool whole =
            std::none_of(set.portions.begin(), set.portions.end(),
                         [](const SetCompanion::PortionSource& span) { return span.name.empty(); });
        if (!whole || set.portions.size() != names.size()) {
            return SetCompanion::Result::Failed;
        }
        SetCompanion::PortionSource& last = set.portions.back();
        last.suffix = std::string(kEndMarker);
        AppendFirst(last.firstBytes, last.suffix.data(), last.suffix.size());
    }
    set.maxFileSize = m_job.portionSize;
    set.replay = [this](const ByteSink& sink) { return ReplayStream(sink); };
    set.roomFor = [this](const std::string& name, std::int64_t size) {
        return RoomForCompanionFile(name, size);
    };
    return m_job.companion->WriteSpanning(m_job.destination, names, set, m_job.outputs);
}

}  // namespace zarnik
