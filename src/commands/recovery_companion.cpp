// SPDX-License-Identifier: MIT
#include "commands/recovery_companion.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "commands/messages.h"
#include "commands/recovery_command.h"
#include "commands/recovery_promise.h"
#include "core/format/format.h"
#include "core/io/positioned_io.h"
#include "core/recovery/md5.h"

namespace zarnik {
namespace {

namespace fs = std::filesystem;
using namespace recovery;

// The source is read again in pieces of this size as the portions are written: from the
// page cache, just after the copy put it there.
constexpr std::size_t kFollowChunk = std::size_t{1} << 20;

// The request both ways of making the recovery files share: what the set is and how much.
RecoveryWriteRequest BaseRequest(const SplitRequest& request, const fs::path& folder,
                                 const std::vector<std::string>& names) {
    // Folder, names and sizes come from the split request; mode, progress, place and roomFor are
    // left for the callers to set. Follow passes an empty folder, since it starts the sums and
    // writes nothing yet.
    RecoveryWriteRequest job;
    job.folder = folder;
    job.base = SplitBaseName(request.NamedSource());
    job.names = names;
    // A recovery file is held to the size of a portion. WriteSpanning overwrites this with the
    // limit its set gives.
    job.maxFileSize = static_cast<std::uint64_t>(request.portionSize);
    job.amount = request.recovery;
    return job;
}

}  // namespace

// Prepares one Input per portion (name, full length, hash of its first bytes) and starts an
// accumulator on them, which Written then feeds. The members are assigned after Start has
// succeeded, so a false return leaves the earlier state as it was. The source is kept as a bare
// pointer: it must stay open for as long as Written may be called.
bool RecoveryCompanion::Follow(File& source, const std::vector<PortionSource>& portions) {
    std::vector<std::string> names;
    std::vector<RecoveryAccumulator::Input> inputs;
    for (const PortionSource& portion : portions) {
        RecoveryAccumulator::Input input;
        input.name = portion.name;
        input.length =
            portion.prefix.size() + static_cast<std::uint64_t>(portion.sourceCount) + portion.suffix.size();
        // The portion's first bytes, which its id is taken over, as they will be written.
        std::string first = portion.prefix.substr(0, kFirstBytes);
        // A short portion gives fewer than kFirstBytes: with a prefix of 100 bytes, 50 from the
        // source and a suffix of 30, all 180 are hashed. Where prefix and source already fill
        // kFirstBytes, the suffix adds nothing.
        const std::size_t fromSource = static_cast<std::size_t>(std::min<std::int64_t>(
            portion.sourceCount, static_cast<std::int64_t>(kFirstBytes - first.size())));
        const std::size_t at = first.size();
        first.resize(at + fromSource);
        if (!ReadFullAt(source.Descriptor(), first.data() + at, fromSource, portion.sourceOffset)) {
            return false;
        }
        first += portion.suffix.substr(0, kFirstBytes - first.size());
        input.md5First16k = Md5::Of(first);
        names.push_back(portion.name);
        inputs.push_back(std::move(input));
    }
    auto accumulator = std::make_unique<RecoveryAccumulator>();
    // An empty list has to be refused before the code below takes the front portion.
    if (portions.empty() || !accumulator->Start(BaseRequest(m_request, {}, names), inputs)) {
        return false;
    }
    m_source = &source;
    m_portions = portions;
    m_accumulator = std::move(accumulator);
    // The first portion's prefix comes from no source range, so Written would not see it. It goes
    // in here, ahead of that portion's source bytes.
    const std::string& prefix = m_portions.front().prefix;
    m_accumulator->Add(0, reinterpret_cast<const unsigned char*>(prefix.data()), prefix.size());
    return true;
}

// Takes `count` source bytes at `offset`, just written to portion `index`, into the recovery sums
// by reading them from the source again. The offset counts in the source, not in the portion.
// Without an accumulator, or for an index outside the followed portions, it answers true so that
// the split goes on; FollowedWhole later decides whether the sums can be used.
bool RecoveryCompanion::Written(std::size_t index, std::int64_t offset, std::int64_t count) {
    if (!m_accumulator || index >= m_portions.size()) {
        return true;
    }
    // The buffer is no larger than the range needs. A count of 2.5 MiB is read as 1 MiB, 1 MiB and
    // 0.5 MiB through a buffer of 1 MiB.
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
    // The suffix follows the portion's last source byte, so it is added by the call whose range
    // ends there. A portion written in several calls gets it with the last one, provided the
    // ranges arrive in order.
    if (offset + count == portion.sourceOffset + portion.sourceCount && !portion.suffix.empty()) {
        m_accumulator->Add(index, reinterpret_cast<const unsigned char*>(portion.suffix.data()),
                           portion.suffix.size());
    }
    return true;
}

// Answers whether recovery files can describe a set of this many portions. The limit is worked out
// on the first call that needs it and kept in m_firstRefused, so later calls are a plain
// comparison. Without a fixed portion size or without recovery data there is no limit to apply.
bool RecoveryCompanion::Admits(std::int64_t portions) {
    if (m_request.portionSize <= 0 || !m_request.recovery.Wanted()) {
        return true;
    }
    if (m_firstRefused == 0) {
        // A set of n portions has n - 1 whole ones and one of a byte at least; the description
        // only grows with n, so the first n whose recovery files cannot describe it is found by
        // halving, once. None below the most input slices a set can have: no limit.
        const auto fits = [&](std::int64_t n) {
            std::vector<std::uint64_t> lengths(static_cast<std::size_t>(n),
                                               static_cast<std::uint64_t>(m_request.portionSize));
            lengths.back() = 1;
            return PromiseFor(m_request.recovery, SplitBaseName(m_request.NamedSource()), lengths,
                              m_request.selfRebuilding, static_cast<std::uint64_t>(m_request.portionSize))
                .fits;
        };
        std::int64_t low = 1;  // fits (a portion alone is never refused here)
        std::int64_t high = std::int64_t{kMaxInputSlices} + 1;
        if (fits(high)) {
            m_firstRefused = std::numeric_limits<std::int64_t>::max();
        } else {
            // Throughout the loop `low` fits and `high` does not, so it ends with `high` as the
            // first count refused. With bounds 1 and 9 and a first refusal at 6, it tries 5
            // (fits), 7 (does not) and 6 (does not), and stops at low 5, high 6.
            while (high - low > 1) {
                const std::int64_t mid = low + (high - low) / 2;
                (fits(mid) ? low : high) = mid;
            }
            m_firstRefused = high;
        }
    }
    if (portions < m_firstRefused) {
        return true;
    }
    // The reason is stored for ShowFailure, which can then name it although no Write has run.
    m_result = RecoveryWriteResult::TooManyPortions;
    return false;
}

std::function<RecoveryWriteRequest::Placed(PendingFile&, const std::string&)> RecoveryCompanion::PlaceIn(
    const fs::path& folder, SplitOutputs& outputs) {
    // The callback holds `this` and `outputs` by reference and must not outlive either; the folder
    // is copied.
    return [this, folder, &outputs](PendingFile& file, const std::string& name) {
        const fs::path path = folder / name;
        const std::optional<zarnik::FileIdentity> agreed = outputs.AgreedAt(path);
        // A file that takes the place of one the person had reaches the disk first.
        const PlaceResult placed = file.Place(name, agreed, agreed.has_value());
        if (placed == PlaceResult::Yes) {
            // Recording the file with the outputs makes it a member of the set, to be taken away
            // with the portions if the split fails.
            outputs.RecordCreated(path, file.Descriptor());
        } else if (placed == PlaceResult::NameTaken) {
            // Outcome needs the path to tell the person which name was taken.
            m_taken = path;
        }
        return placed;
    };
}

SetCompanion::Result RecoveryCompanion::Write(const fs::path& folder, const std::vector<std::string>& names,
                                              SplitOutputs& outputs) {
    // Makes the recovery files once the portions are written. If Follow and Written took in the
    // whole set, the finished sums are written out; otherwise WriteRecoveryFiles works from the
    // portions in the folder. Either way m_result and m_written hold the outcome for Outcome,
    // ShowFailure and SuccessNote.
    RecoveryWriteRequest job = BaseRequest(m_request, folder, names);
    job.mode = outputs.PortionModeAt(folder / IndexFileName(job.base));
    // The portions filled the bar up to 100 minus the share. With a share of 83, this phase runs
    // from 17 to 100.
    job.progress = RecoveryProgressOf(m_ctx, 100 - ProgressShare());
    job.place = PlaceIn(folder, outputs);
    m_ctx.work.phase = WorkPhase::MakingRecovery;
    m_ctx.Report();
    m_onePass = FollowedWhole(names);
    m_result = m_onePass ? m_accumulator->Write(job, m_written) : WriteRecoveryFiles(job, m_written);
    // The sums are finished with, and dropping them frees their memory; a later call of Written
    // then does nothing.
    m_accumulator.reset();
    return Outcome();
}

bool RecoveryCompanion::FollowedWhole(const std::vector<std::string>& names) const {
    // The sizes are compared before the names because std::equal is given no end for m_portions
    // and would read past it if `names` were longer.
    return m_accumulator && m_accumulator->Complete() && m_portions.size() == names.size() &&
           std::equal(
               names.begin(), names.end(), m_portions.begin(),
               [](const std::string& name, const PortionSource& portion) { return name == portion.name; });
}

// Makes the recovery files of a set that spans disks, where the portions may no longer be at hand
// to read. Sums taken during the writing are used if whole; otherwise the source stream is
// replayed through `set`, once for every window of recovery slices, and the portions' bytes are
// put together again from it.
SetCompanion::Result RecoveryCompanion::WriteSpanning(const fs::path& folder,
                                                      const std::vector<std::string>& names,
                                                      const SpanningSet& set, SplitOutputs& outputs) {
    RecoveryWriteRequest job = BaseRequest(m_request, folder, names);
    // A negative limit becomes 0 first; cast directly to unsigned it would turn into a huge one.
    job.maxFileSize = static_cast<std::uint64_t>(std::max<std::int64_t>(set.maxFileSize, 0));
    job.mode = outputs.PortionModeAt(folder / IndexFileName(job.base));
    job.place = PlaceIn(folder, outputs);
    job.roomFor = [&set](const std::string& name, std::uint64_t size) {
        return set.roomFor(name, static_cast<std::int64_t>(size));
    };
    m_ctx.work.phase = WorkPhase::MakingRecovery;
    m_ctx.Report();
    // Portions of a fixed size on removable disks were taken as they were written.
    m_onePass = FollowedWhole(names);
    if (m_onePass) {
        m_result = m_accumulator->WriteWindow(job, m_written);
        m_accumulator.reset();
        return Outcome();
    }
    // Sums that are missing a part are of no use, and are freed before the windowed accumulator
    // claims its own memory.
    m_accumulator.reset();
    if (set.portions.size() != names.size()) {
        m_result = RecoveryWriteResult::ReadFailed;  // the bytes were neither taken nor described
        return Outcome();
    }
    std::vector<RecoveryAccumulator::Input> inputs;
    std::int64_t streamTotal = 0;
    for (const PortionSource& portion : set.portions) {
        RecoveryAccumulator::Input input;
        input.name = portion.name;
        input.length =
            portion.prefix.size() + static_cast<std::uint64_t>(portion.sourceCount) + portion.suffix.size();
        // The first bytes were kept with the portion, so no disk is asked for again to hash them.
        input.md5First16k = Md5::Of(portion.firstBytes);
        inputs.push_back(std::move(input));
        streamTotal += portion.sourceCount;
    }
    RecoveryAccumulator accumulator;
    if (!accumulator.StartInWindows(job, inputs)) {
        m_result = RecoveryWriteResult::TooManyPortions;
        return Outcome();
    }
    // Every window of the recovery slices takes the whole stream once more.
    const std::int64_t work = streamTotal * accumulator.Windows();
    const auto progress = RecoveryProgressOf(m_ctx, 100 - ProgressShare());
    // One round per window. Position and portion index start over each time because the replay
    // starts over, while `done` carries the progress on: with a stream of 1000 bytes and 3
    // windows, work is 3000 and the second round reports from 1000.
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
            // A loop and not a single test, since a portion may hold no stream bytes: its end is
            // reached as soon as its prefix is in, and the next one must be opened at once.
            while (index < set.portions.size() &&
                   at == set.portions[index].sourceOffset + set.portions[index].sourceCount) {
                addWhole(set.portions[index].suffix);
                if (++index < set.portions.size()) {
                    addWhole(set.portions[index].prefix);
                }
            }
        };
        addWhole(set.portions.front().prefix);
        // Closes a first portion that holds no stream bytes before the stream begins; otherwise
        // the sink would find nothing left to take for it and make no headway.
        settle();
        const ByteSink sink = [&](const unsigned char* data, std::size_t size) {
            while (size > 0) {
                if (index >= set.portions.size()) {
                    return false;  // more stream than the portions hold
                }
                const PortionSource& portion = set.portions[index];
                // A piece of the stream may cross portions. With ranges 0 to 100 and 100 to 250, a
                // first piece of 120 bytes gives 100 to the first portion; settle adds its suffix
                // and the second's prefix, and the other 20 go to the second.
                const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(
                    portion.sourceOffset + portion.sourceCount - at, static_cast<std::int64_t>(size)));
                accumulator.Add(index, data, n);
                at += static_cast<std::int64_t>(n);
                data += n;
                size -= n;
                settle();
            }
            // Progress is reported, and Cancel read, after at least 4 MiB more or at the stream's
            // end. A false answer goes back through the sink to stop the replay.
            if (at - shown >= static_cast<std::int64_t>(kFollowChunk * 4) || at == streamTotal) {
                shown = at;
                return progress(done + at, work);
            }
            return true;
        };
        if (!set.replay(sink) || !accumulator.Complete()) {
            // A replay that stops, or ends with bytes lacking, without a Cancel is put down to the
            // source, and ShowFailure words it so.
            m_sourceChanged = !m_ctx.host.CancelRequested();
            m_result = m_sourceChanged ? RecoveryWriteResult::ReadFailed : RecoveryWriteResult::Cancelled;
            break;
        }
        m_result = accumulator.WriteWindow(job, m_written);
        if (m_result != RecoveryWriteResult::Written || !accumulator.NextWindow()) {
            break;
        }
    }
    return Outcome();
}

// Turns m_result into what the split understands. NameTaken is reported to the person at once,
// which is why ShowFailure stays silent about it.
SetCompanion::Result RecoveryCompanion::Outcome() {
    switch (m_result) {
        case RecoveryWriteResult::Written:
            return Result::Written;
        case RecoveryWriteResult::Cancelled:
            return Result::Cancelled;
        case RecoveryWriteResult::NameTaken:
            // Shown here, as the split shows a portion's name found taken.
            ShowNameTaken(m_ctx, m_taken);
            return Result::Failed;
        case RecoveryWriteResult::TooManyPortions:
        case RecoveryWriteResult::ReadFailed:
        case RecoveryWriteResult::WriteFailed:
            break;
    }
    return Result::Failed;
}

// Speaks for the failures not shown yet. A read failure gets the message about a changed source if
// the replay broke off; the mismatch of names and portions in WriteSpanning leaves m_sourceChanged
// false and gets the general one.
void RecoveryCompanion::ShowFailure() const {
    switch (m_result) {
        case RecoveryWriteResult::Written:
        case RecoveryWriteResult::Cancelled:
        case RecoveryWriteResult::NameTaken:
            return;
        case RecoveryWriteResult::TooManyPortions:
            ShowMessage(m_ctx, CommandMessage::RecoveryTooManyPortions);
            return;
        case RecoveryWriteResult::ReadFailed:
        case RecoveryWriteResult::WriteFailed:
            break;
    }
    ShowMessage(m_ctx,
                m_sourceChanged ? CommandMessage::RecoverySourceChanged : CommandMessage::RecoveryNotWritten);
}

std::string RecoveryCompanion::SuccessNote() const {
    // Relies on the counts the writing left in m_written, so it means something only after a
    // result of Written.
    return SurvivalText(recovery::LostPortionsCovered(m_written.recoverySlices, m_written.slicesPerPortion),
                        m_ctx.text);
}

int RecoveryCompanion::ProgressShare() const {
    if (!m_request.recovery.Wanted()) {
        return 0;
    }
    // Costs per byte of the source, in the time a plain copy of it takes: deflate at each level;
    // the recovery files' hashes, and their products growing with the share of recovery slices.
    static constexpr int kDeflateCost[3] = {4, 12, 30};
    // The remainder keeps the level inside the table of three.
    const int split = m_request.compressed ? kDeflateCost[static_cast<int>(m_request.level) % 3] : 1;
    // An amount that is not a percentage is weighed as ten percent per unit, a rough figure that
    // steers the bar and not the recovery data.
    const int fraction = m_request.recovery.kind == recovery::RecoveryAmount::Kind::Percent
                             ? static_cast<int>(m_request.recovery.value)
                             : 10 * static_cast<int>(m_request.recovery.value);
    const int recovery = 3 + std::min(fraction, 100) / 5;
    // A plain split with 10 percent costs 1 against 3 + 10 / 5 = 5, giving 500 / 6 = 83. At
    // deflate cost 30 the same amount gives 500 / 35 = 14. The bounds leave both phases a visible
    // part of the bar.
    return std::clamp(100 * recovery / (split + recovery), 5, 95);
}

}  // namespace zarnik
