// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "commands/command_outcome.h"
#include "commands/messages.h"
#include "core/engine/engine_context.h"
#include "core/rebuild/compare_engine.h"
#include "core/sealed/secret.h"

namespace zarnik {

enum class RebuildMode { Build, Compare };

// What the person chose for one rebuild or compare.
struct RebuildRequest {
    RebuildMode mode = RebuildMode::Build;
    // The folder of the set and the chosen portion's file name as the file system spells it;
    // an empty entry means that no set was chosen.
    std::filesystem::path folder;
    std::string entry;
    // Build only: the exact file to write. Without it the host's destination chooser is asked
    // for a folder, and the file gets the (made safe) name stored in the header.
    std::optional<std::filesystem::path> outputFile;
    // Build only: an open descriptor (standard output) that takes the rebuilt data as it is
    // rebuilt, instead of a file. The checks after the transfer (the checksum file) still run
    // and decide the outcome, but what was written by then stays written.
    int outputDescriptor = -1;
    // The Progress Bars option: the progress window is shown during the transfer.
    bool progressBars = true;
    // A checksum file beside the set that cannot be used, describes another set, or that the
    // rebuilt data does not match: asked about (the window), refused with the option that
    // goes on (the terminal), or never read (--ignore-checksum).
    ChecksumChoice checksum = ChecksumChoice::Ask;
    // The password of a password-protected set, owned by the caller, who wipes it; nullptr:
    // such a set is refused with the message that it needs one.
    const sealed::Password* password = nullptr;
};

struct RebuildReport {
    CommandOutcome outcome = CommandOutcome::Refused;
    // Where the rebuilt file now is (Build, after success).
    std::filesystem::path output;
    // The verdict of the comparison (Compare, after a successful rebuild).
    std::optional<CompareResult> comparison;
    // Where the rebuilt data and the original first differ (Compare, files that differ).
    std::int64_t firstDifference = -1;
};

// The rebuild and compare commands: open and check the set, choose the output (chooser,
// clash question, save name), refuse an output that is a
// portion of the set, run the rebuild and show its outcome; Compare then shows the
// comparison with the file the header names, held against the data block by block as it is
// rebuilt, with no copy written anywhere. The set's checksum file is evidence: one that is
// there but cannot be used, or belongs to another set, stops the command before the transfer
// unless the person goes on without it; a Build checks the rebuilt data against it before the
// file is put in place (across removable disks, where the file lies on the last disk, only
// then). A rebuilt file is written beside its final name
// without a name of its own (a hidden one where the file system needs it) and put under that
// name only after the rebuild is verified: a free name only if it is still free, a file the
// person agreed to replace only if it is still that file. On every other way out, a kill
// included, nothing of it stays, and a file under the final name stays as it was.
RebuildReport RebuildSplitFile(const RebuildRequest& request, EngineContext& ctx);

}  // namespace zarnik
