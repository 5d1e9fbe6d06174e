#pragma once

#include <filesystem>
#include <string_view>

#include "core/engine_context.h"
#include "core/verify_engine.h"

namespace zarnik {

enum class SetChecksumOutcome { Written, SetNotWhole, Cancelled, WriteFailed };

struct SetChecksumResult {
    SetChecksumOutcome outcome = SetChecksumOutcome::SetNotWhole;
    std::filesystem::path path;  // the checksum file, when written
    VerifyReport report;         // the read of the set the digests came from
};

// Writes the checksum file of the set that `entryName` belongs to in `folder`, beside its
// portions: a line for every portion and one for the rebuilt file (under the name a rebuild
// gives it). The set is read back whole to get the digests, so only a set that verifies
// whole gets a checksum file. Shows nothing; the caller reports the outcome.
SetChecksumResult WriteSetChecksum(EngineContext& ctx, const std::filesystem::path& folder,
                                   std::string_view entryName);

}  // namespace zarnik
