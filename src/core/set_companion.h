// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/split_outputs.h"

namespace zarnik {

// Files a split makes from its finished portions and writes beside the last one (the recovery
// files). They belong to the set: asked about with it before the first byte, written before
// the split announces success, and removed with the portions when they cannot be made.
class SetCompanion {
public:
    enum class Result { Written, Cancelled, Failed };

    virtual ~SetCompanion() = default;
    // The portions are complete in `folder` under `names`, in order. Each file is named
    // through `outputs`, so that the split can take it away again. After Failed the companion
    // keeps what went wrong for the split command to show; a name found taken has been shown.
    virtual Result Write(const std::filesystem::path& folder, const std::vector<std::string>& names,
                         SplitOutputs& outputs) = 0;
};

}  // namespace zarnik
