// SPDX-License-Identifier: MIT
#include "core/engine_messages.h"

#include "core/format.h"
#include "core/temp_file.h"

namespace zarnik {

void ShowTempFolderFull(EngineContext& ctx, int helpTopic) {
    ctx.host.MessageDialog(
        ctx.Tr("TempFolderFull1") + DisplayText(TempFolder().string()) + ctx.Tr("TempFolderFull2"),
        DialogKind::Information, Buttons::Ok, helpTopic);
}

}  // namespace zarnik
