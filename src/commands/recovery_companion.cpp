// SPDX-License-Identifier: MIT
#include "commands/recovery_companion.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "commands/messages.h"
#include "commands/recovery_command.h"
#include "commands/recovery_promise.h"
#include "core/format/format.h"

namespace zarnik {
namespace {

namespace fs = std::filesystem;
using namespace recovery;

// The request every way of making the recovery files shares: what the set is and how much.
RecoveryWriteRequest BaseRequest(const SplitRequest& request, const fs::path& folder,
                                 const std::vector<std::string>& names) {
    RecoveryWriteRequest job;
    job.folder = folder;
    job.base = SplitBaseName(request.NamedSource());
    job.names = names;
    job.maxFileSize = static_cast<std::uint64_t>(request.portionSize);
    job.amount = request.recovery;
    return job;
}

}  // namespace

bool RecoveryCompanion::Follow(File& source, const std::vector<PortionSource>& portions) {
    return m_maker.Follow(source, portions, BaseRequest(m_request, {}, {}));
}

bool RecoveryCompanion::Written(std::size_t index, std::int64_t offset, std::int64_t count) {
    return m_maker.Written(index, offset, count);
}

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
    m_result = RecoveryWriteResult::TooManyPortions;
    return false;
}

std::function<RecoveryWriteRequest::Placed(PendingFile&, const std::string&)> RecoveryCompanion::PlaceIn(
    const fs::path& folder, SplitOutputs& outputs) {
    return [this, folder, &outputs](PendingFile& file, const std::string& name) {
        const fs::path path = folder / name;
        const std::optional<zarnik::FileIdentity> agreed = outputs.AgreedAt(path);
        // A file that takes the place of one the person had reaches the disk first.
        const PlaceResult placed = file.Place(name, agreed, agreed.has_value());
        if (placed == PlaceResult::Yes) {
            outputs.RecordCreated(path, file.Descriptor());
        } else if (placed == PlaceResult::NameTaken) {
            m_taken = path;
        }
        return placed;
    };
}

SetCompanion::Result RecoveryCompanion::Write(const fs::path& folder, const std::vector<std::string>& names,
                                              SplitOutputs& outputs) {
    RecoveryWriteRequest job = BaseRequest(m_request, folder, names);
    job.mode = outputs.PortionModeAt(folder / IndexFileName(job.base));
    job.progress = RecoveryProgressOf(m_ctx, 100 - ProgressShare());
    job.place = PlaceIn(folder, outputs);
    m_ctx.work.phase = WorkPhase::MakingRecovery;
    m_ctx.Report();
    m_result = m_maker.Write(job, m_written);
    return Outcome();
}

SetCompanion::Result RecoveryCompanion::WriteSpanning(const fs::path& folder,
                                                      const std::vector<std::string>& names,
                                                      const SpanningSet& set, SplitOutputs& outputs) {
    RecoveryWriteRequest job = BaseRequest(m_request, folder, names);
    job.maxFileSize = static_cast<std::uint64_t>(std::max<std::int64_t>(set.maxFileSize, 0));
    job.mode = outputs.PortionModeAt(folder / IndexFileName(job.base));
    job.place = PlaceIn(folder, outputs);
    job.roomFor = [&set](const std::string& name, std::uint64_t size) {
        return set.roomFor(name, static_cast<std::int64_t>(size));
    };
    m_ctx.work.phase = WorkPhase::MakingRecovery;
    m_ctx.Report();
    m_result = m_maker.WriteReplayed(job, set.portions, set.replay,
                                     RecoveryProgressOf(m_ctx, 100 - ProgressShare()), m_written);
    if (m_maker.StreamStopped()) {
        m_sourceChanged = !m_ctx.host.CancelRequested();
        m_result = m_sourceChanged ? RecoveryWriteResult::ReadFailed : RecoveryWriteResult::Cancelled;
    }
    return Outcome();
}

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
    const int split = m_request.compressed ? kDeflateCost[static_cast<int>(m_request.level) % 3] : 1;
    const int fraction = m_request.recovery.kind == recovery::RecoveryAmount::Kind::Percent
                             ? static_cast<int>(m_request.recovery.value)
                             : 10 * static_cast<int>(m_request.recovery.value);
    const int recovery = 3 + std::min(fraction, 100) / 5;
    return std::clamp(100 * recovery / (split + recovery), 5, 95);
}

}  // namespace zarnik
