// SPDX-License-Identifier: MIT
#include "core/recovery/recovery_maker.h"

#include <algorithm>

#include "core/io/positioned_io.h"
#include "core/recovery/md5.h"
#include "core/split/recovery_amount.h"

namespace zarnik::recovery {
namespace {

// The source is read again in pieces of this size as the portions are written: from the
// page cache, just after the copy put it there.
constexpr std::size_t kFollowChunk = std::size_t{1} << 20;

// The length the layout is made from, so it must match what is later added: a prefix of 10, a
// range of 1000 and a suffix of 22 give 1032.
std::uint64_t PortionLength(const SetCompanion::PortionSource& portion) {
    return portion.prefix.size() + static_cast<std::uint64_t>(portion.sourceCount) + portion.suffix.size();
}

}  // namespace

// Members are set only once Start has accepted the set. On a new maker a false return therefore
// leaves no accumulator, Written does nothing, and Write reads the finished portions.
bool RecoveryMaker::Follow(File& source, const std::vector<PortionSource>& portions,
                           const RecoveryWriteRequest& request) {
    RecoveryWriteRequest job = request;
    job.names.clear();
    std::vector<RecoveryAccumulator::Input> inputs;
    for (const PortionSource& portion : portions) {
        RecoveryAccumulator::Input input;
        input.name = portion.name;
        input.length = PortionLength(portion);
        // The portion's first bytes, which its id is taken over, as they will be written.
        std::string first = portion.prefix.substr(0, kFirstBytes);
        // The source fills only what the prefix left of kFirstBytes, and no more than the
        // portion's own range.
        const std::size_t fromSource = static_cast<std::size_t>(std::min<std::int64_t>(
            portion.sourceCount, static_cast<std::int64_t>(kFirstBytes - first.size())));
        const std::size_t at = first.size();
        first.resize(at + fromSource);
        if (!ReadFullAt(source.Descriptor(), first.data() + at, fromSource, portion.sourceOffset)) {
            return false;
        }
        // This adds something only when prefix and range together are shorter than kFirstBytes;
        // otherwise the count is 0.
        first += portion.suffix.substr(0, kFirstBytes - first.size());
        input.md5First16k = Md5::Of(first);
        job.names.push_back(portion.name);
        inputs.push_back(std::move(input));
    }
    auto accumulator = std::make_unique<RecoveryAccumulator>();
    if (portions.empty() || !accumulator->Start(job, inputs)) {
        return false;
    }
    // The file is borrowed, not owned: it must stay open and in place until the last call of
    // Written.
    m_source = &source;
    m_portions = portions;
    m_accumulator = std::move(accumulator);
    const std::string& prefix = m_portions.front().prefix;
    // A file's bytes must be added in order, so the first prefix goes in before Written can add
    // source bytes.
    m_accumulator->Add(0, reinterpret_cast<const unsigned char*>(prefix.data()), prefix.size());
    return true;
}

// Ranges of one portion must come in rising order without gaps or repeats, since they are appended
// to its hash. With nothing followed, the call succeeds without reading.
bool RecoveryMaker::Written(std::size_t index, std::int64_t offset, std::int64_t count) {
    if (!m_accumulator || index >= m_portions.size()) {
        return true;
    }
    std::vector<unsigned char> buffer(static_cast<std::size_t>(std::min<std::int64_t>(count, kFollowChunk)));
    for (std::int64_t done = 0; done < count;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(count - done, kFollowChunk));
        if (!ReadFullAt(m_source->Descriptor(), buffer.data(), n, offset + done)) {
            return false;
        }
        m_accumulator->Add(index, buffer.data(), n);
        done += static_cast<std::int64_t>(n);
    }
    const PortionSource& portion = m_portions[index];
    // Offsets count from the start of the source. For a portion at 1000 with 500 bytes, a call of
    // 300 bytes at 1200 ends at 1500, so the suffix follows.
    if (offset + count == portion.sourceOffset + portion.sourceCount && !portion.suffix.empty()) {
        m_accumulator->Add(index, reinterpret_cast<const unsigned char*>(portion.suffix.data()),
                           portion.suffix.size());
    }
    return true;
}

bool RecoveryMaker::FollowedWhole(const std::vector<std::string>& names) const {
    // The sizes are compared first because this form of std::equal would run past a shorter
    // m_portions. The order of the names must agree too.
    return m_accumulator && m_accumulator->Complete() && m_portions.size() == names.size() &&
           std::equal(
               names.begin(), names.end(), m_portions.begin(),
               [](const std::string& name, const PortionSource& portion) { return name == portion.name; });
}

RecoveryWriteResult RecoveryMaker::Write(const RecoveryWriteRequest& request, RecoveryWriteReport& report) {
    // Settled before the accumulator is dropped, so that MadeInOnePass still answers afterwards. A
    // second Write finds no accumulator and reads the finished portions.
    m_onePass = FollowedWhole(request.names);
    const RecoveryWriteResult result =
        m_onePass ? m_accumulator->Write(request, report) : WriteRecoveryFiles(request, report);
    m_accumulator.reset();
    return result;
}

RecoveryWriteResult RecoveryMaker::WriteReplayed(const RecoveryWriteRequest& request,
                                                 const std::vector<PortionSource>& portions,
                                                 const Replay& replay, const Progress& progress,
                                                 RecoveryWriteReport& report) {
    m_streamStopped = false;
    // Portions of a fixed size on removable disks were taken as they were written.
    m_onePass = FollowedWhole(request.names);
    if (m_onePass) {
        // Start accepts only sets whose recovery slices fit in memory whole, so this one window
        // holds them all and NextWindow is not needed.
        const RecoveryWriteResult result = m_accumulator->WriteWindow(request, report);
        m_accumulator.reset();
        return result;
    }
    // Frees the followed slices before Replayed sets up an accumulator of its own.
    m_accumulator.reset();
    if (portions.size() != request.names.size()) {
        return RecoveryWriteResult::ReadFailed;  // the bytes were neither taken nor described
    }
    return Replayed(request, portions, replay, progress, report);
}

RecoveryWriteResult RecoveryMaker::Replayed(const RecoveryWriteRequest& request,
                                            const std::vector<PortionSource>& portions, const Replay& replay,
                                            const Progress& progress, RecoveryWriteReport& report) {
    std::vector<RecoveryAccumulator::Input> inputs;
    std::int64_t streamTotal = 0;
    for (const PortionSource& portion : portions) {
        RecoveryAccumulator::Input input;
        input.name = portion.name;
        input.length = PortionLength(portion);
        // Follow reads these bytes from the source; here there is no source file to read, so the
        // portion must bring them.
        input.md5First16k = Md5::Of(portion.firstBytes);
        inputs.push_back(std::move(input));
        streamTotal += portion.sourceCount;
    }
    RecoveryAccumulator accumulator;
    if (!accumulator.StartInWindows(request, inputs)) {
        return RecoveryWriteResult::TooManyPortions;
    }
    // Every window of the recovery slices takes the whole stream once more.
    const std::int64_t work = streamTotal * accumulator.Windows();
    for (std::int64_t done = 0;; done += streamTotal) {
        std::size_t index = 0;
        std::int64_t at = 0;  // in the stream
        std::int64_t shown = 0;
        const auto addWhole = [&](const std::string& bytes) {
            accumulator.Add(index, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        };
        // A portion's bytes are its prefix, its stream range and its suffix; the portions
        // follow one another in the stream.
        const auto settle = [&] {
            // A loop, because a portion may have an empty range. With ranges 0 to 100, 100 to 100
            // and 100 to 250, reaching 100 adds the first suffix, the second's prefix and suffix,
            // and the third's prefix.
            while (index < portions.size() &&
                   at == portions[index].sourceOffset + portions[index].sourceCount) {
                addWhole(portions[index].suffix);
                if (++index < portions.size()) {
                    addWhole(portions[index].prefix);
                }
            }
        };
        addWhole(portions.front().prefix);
        // Needed before any data: an empty stream may never call the sink, yet its portions still
        // have prefixes and suffixes to add.
        settle();
        const ByteSink sink = [&](const unsigned char* data, std::size_t size) {
            while (size > 0) {
                if (index >= portions.size()) {
                    return false;  // more stream than the portions hold
                }
                const PortionSource& portion = portions[index];
                // A chunk is cut at the portion's end: at 90 of a range ending at 100, 25 bytes
                // split into 10 for this portion and 15 for what follows.
                const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(
                    portion.sourceOffset + portion.sourceCount - at, static_cast<std::int64_t>(size)));
                accumulator.Add(index, data, n);
                at += static_cast<std::int64_t>(n);
                data += n;
                size -= n;
                settle();
            }
            // Progress is told about every 4 MiB and at the stream's end; its false goes back
            // through the sink to stop the replay.
            if (at - shown >= static_cast<std::int64_t>(kFollowChunk * 4) || at == streamTotal) {
                shown = at;
                return progress(done + at, work);
            }
            return true;
        };
        // A replay that reports success but gave too few bytes is caught by Complete and treated
        // like a stopped one.
        if (!replay(sink) || !accumulator.Complete()) {
            m_streamStopped = true;
            return RecoveryWriteResult::ReadFailed;
        }
        const RecoveryWriteResult result = accumulator.WriteWindow(request, report);
        // The window is written before NextWindow moves on, and a failed write ends the job with
        // its own result.
        if (result != RecoveryWriteResult::Written || !accumulator.NextWindow()) {
            return result;
        }
    }
}

}  // namespace zarnik::recovery
