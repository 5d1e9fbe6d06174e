// SPDX-License-Identifier: MIT
#include "core/rebuild/rebuild_engine.h"

#include "core/rebuild/rebuild_transfer.h"
#include "core/sealed/rebuild_sealed.h"

namespace zarnik {

// Chooses how an opened set is rebuilt and runs it, moving the output file into a transfer object
// that lasts for that one call.
RebuildOutcome RebuildPlain(EngineContext& ctx, RebuildJob& job, File output,
                            const std::filesystem::path& outputPath) {
    return RebuildTransfer(ctx, job, std::move(output), outputPath).RunPlain();
}

RebuildOutcome RebuildCompressed(EngineContext& ctx, RebuildJob& job, File output,
                                 const std::filesystem::path& outputPath) {
    return RebuildTransfer(ctx, job, std::move(output), outputPath).RunCompressed();
}

RebuildOutcome Rebuild(EngineContext& ctx, RebuildJob& job, File output,
                       const std::filesystem::path& outputPath) {
    // This test comes first because a sealed set's header can say compressed too, and the set
    // would then be inflated as it stands instead of going through RebuildSealed.
    if (job.sealed) {
        return RebuildSealed(ctx, job, std::move(output));
    }
    if (job.header.compressed) {
        return RebuildCompressed(ctx, job, std::move(output), outputPath);
    }
    return RebuildPlain(ctx, job, std::move(output), outputPath);
}

}  // namespace zarnik
