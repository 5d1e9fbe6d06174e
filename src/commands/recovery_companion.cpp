// SPDX-License-Identifier: MIT
#include "commands/recovery_companion.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "commands/messages.h"
#include "commands/recovery_command.h"
#include "core/format.h"
#include "core/positioned_io.h"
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
    std::vector<std::string> names;
    std::vector<RecoveryAccumulator::Input> inputs;
    for (const PortionSource& portion : portions) {
        RecoveryAccumulator::Input input;
        input.name = portion.name;
        input.length =
            portion.prefix.size() + static_cast<std::uint64_t>(portion.sourceCount) + portion.suffix.size();
        // The portion's first bytes, which its id is taken over, as they will be written.
        std::string first = portion.prefix.substr(0, kFirstBytes);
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
    if (portions.empty() || !accumulator->Start(BaseRequest(m_request, {}, names), inputs)) {
        return false;
    }
    m_source = &source;
    m_portions = portions;
    m_accumulator = std::move(accumulator);
    const std::string& prefix = m_portions.front().prefix;
    m_accumulator->Add(0, reinterpret_cast<const unsigned char*>(prefix.data()), prefix.size());
    return true;
}

bool RecoveryCompanion::Written(std::size_t index, std::int64_t offset, std::int64_t count) {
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
    if (offset + count == portion.sourceOffset + portion.sourceCount && !portion.suffix.empty()) {
        m_accumulator->Add(index, reinterpret_cast<const unsigned char*>(portion.suffix.data()),
                           portion.suffix.size());
    }
    return true;
}

SetCompanion::Result RecoveryCompanion::Write(const fs::path& folder, const std::vector<std::string>& names,
                                              SplitOutputs& outputs) {
    RecoveryWriteRequest job = BaseRequest(m_request, folder, names);
    job.mode = outputs.PortionModeAt(folder / IndexFileName(job.base));
    job.progress = RecoveryProgressOf(m_ctx);
    job.place = [&](PendingFile& file, const std::string& name) {
        const fs::path path = folder / name;
        const std::optional<zarnik::FileIdentity> agreed = outputs.AgreedAt(path);
        recovery::FileIdentity expected;
        if (agreed) {
            expected = {agreed->device, agreed->inode};
        }
        if (file.Place(name, false, agreed ? &expected : nullptr, agreed.has_value())) {
            outputs.RecordCreated(path, file.Descriptor());
            return RecoveryWriteRequest::Placed::Yes;
        }
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            return RecoveryWriteRequest::Placed::Failed;
        }
        m_taken = path;
        return RecoveryWriteRequest::Placed::NameTaken;
    };
    Host& host = m_ctx.host;
    if (m_request.progressBars) {
        host.SetProgressHeading(m_ctx.Tr("RecoveryHeading"));
    }
    std::vector<std::string> followed;
    for (const PortionSource& portion : m_portions) {
        followed.push_back(portion.name);
    }
    m_onePass = m_accumulator && m_accumulator->Complete() && followed == names;
    m_result = m_onePass ? m_accumulator->Write(job, m_written) : WriteRecoveryFiles(job, m_written);
    m_accumulator.reset();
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
    ShowMessage(m_ctx, CommandMessage::RecoveryNotWritten);
}

}  // namespace zarnik
