// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/engine_context.h"
#include "core/recovery/recovery_accumulator.h"
#include "core/recovery/recovery_writer.h"
#include "core/split/set_companion.h"
#include "core/split/split_request.h"

namespace zarnik {

// The recovery files as members of the split's set: made before the split announces success,
// each named by the set's rules (a free name only while free, an older file only while it is
// the one the person agreed to replace), and taken away with the set when the split fails.
// Where the split says in advance which bytes each portion holds, the recovery data is made
// from them as they are written; else from the portions once they are all written.
class RecoveryCompanion : public SetCompanion {
public:
    RecoveryCompanion(const SplitRequest& request, EngineContext& ctx) : m_request(request), m_ctx(ctx) {}
    Result Write(const std::filesystem::path& folder, const std::vector<std::string>& names,
                 SplitOutputs& outputs) override;
    bool Follow(File& source, const std::vector<PortionSource>& portions) override;
    bool Written(std::size_t index, std::int64_t offset, std::int64_t count) override;
    bool Admits(std::int64_t portions) override;
    Result WriteSpanning(const std::filesystem::path& folder, const std::vector<std::string>& names,
                         const SpanningSet& set, SplitOutputs& outputs) override;
    // What the recovery files written can rebuild, in lost portions.
    std::string SuccessNote() const override;
    // The recovery data's share of the split's work: reading the portions again (or not) and
    // the field products, against copying or deflating the source.
    int ProgressShare() const override;
    // After Failed: error 33 or 34, shown by the split command.
    void ShowFailure() const;
    // Whether the recovery data was made as the portions were written (no second read).
    bool MadeInOnePass() const { return m_onePass; }

private:
    // Names a recovery file in `folder` by the set's rules (see Write).
    std::function<recovery::RecoveryWriteRequest::Placed(recovery::PendingFile&, const std::string&)> PlaceIn(
        const std::filesystem::path& folder, SplitOutputs& outputs);
    Result Outcome();
    // Whether the recovery data was taken as the portions `names` were written, and is whole.
    bool FollowedWhole(const std::vector<std::string>& names) const;

    const SplitRequest& m_request;
    EngineContext& m_ctx;
    recovery::RecoveryWriteResult m_result = recovery::RecoveryWriteResult::Written;
    std::int64_t m_firstRefused =
        0;  // the fewest portions the recovery files cannot describe; 0: not known yet
    recovery::RecoveryWriteReport m_written;
    std::filesystem::path m_taken;  // a name saved meanwhile, with NameTaken
    File* m_source = nullptr;
    std::vector<PortionSource> m_portions;
    std::unique_ptr<recovery::RecoveryAccumulator> m_accumulator;
    bool m_onePass = false;
    bool m_sourceChanged = false;  // a spanning split's source could not give its bytes again
};

}  // namespace zarnik
