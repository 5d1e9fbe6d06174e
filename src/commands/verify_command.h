// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

#include "commands/messages.h"
#include "core/engine/engine_context.h"
#include "core/sealed/secret.h"
#include "core/verify/verify_engine.h"

namespace zarnik {

// What the person chose for one verify.
struct VerifyRequest {
    // The folder of the set and the chosen portion's file name as the file system spells it;
    // an empty entry means that no set was chosen.
    std::filesystem::path folder;
    std::string entry;
    // The Progress Bars option: the progress window is shown while the set is read.
    bool progressBars = true;
    // A checksum file that cannot be used, describes another set or disagrees with the set:
    // Ask offers to verify the set again without it; Ignore never reads it.
    ChecksumChoice checksum = ChecksumChoice::Ask;
    // The password of a password-protected set, owned by the caller, who wipes it; nullptr:
    // such a set is checked as far as it can be without it, and the verdict says so.
    const sealed::Password* password = nullptr;
};

// The verify command: reads the whole set the chosen portion belongs to, writes nothing, and
// shows the verdict (the portions read, then "whole" or the first fault and its portion). A
// verdict against the checksum file names it and says how to go on without it.
VerifyReport VerifySplitSet(const VerifyRequest& request, EngineContext& ctx);

}  // namespace zarnik
