// SPDX-License-Identifier: MIT
#pragma once

#include "core/engine_context.h"

namespace zarnik {

// Messages the split and rebuild engines share.

// The temporary folder could not take a staging or joined file; the message names the folder,
// so that it is not taken for the destination.
void ShowTempFolderFull(EngineContext& ctx, int helpTopic = 42);

}  // namespace zarnik
