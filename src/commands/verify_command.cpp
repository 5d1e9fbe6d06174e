#include "commands/verify_command.h"

#include "commands/messages.h"
#include "commands/recovery_command.h"

namespace zarnik {

VerifyReport VerifySplitSet(const VerifyRequest& request, EngineContext& ctx) {
    if (request.entry.empty()) {
        ShowMessage(ctx, CommandMessage::NoSetSelectedToRebuild);
        VerifyReport none;
        none.verdict = VerifyVerdict::Fault;
        return none;
    }
    Host& host = ctx.host;
    host.ClearCancel();
    host.SetMainWindowBusy(true);
    if (request.progressBars) {
        host.SetProgressHeading(ctx.Tr("VerifyHeading"));
        host.ShowProgress();
    }
    const VerifyReport report = VerifySet(ctx, request.folder, request.entry);
    const SetRecoveryStatus recovery = report.verdict == VerifyVerdict::Cancelled
                                           ? SetRecoveryStatus{}
                                           : CheckSetRecovery(ctx, request.folder, request.entry);
    host.HideProgress();
    host.SetMainWindowBusy(false);
    if (report.verdict == VerifyVerdict::Cancelled) {
        host.MessageBox(ctx.Tr("Cancelled"), kAppTitle, Buttons::Ok, BoxIcon::None);
        return report;
    }
    std::string text = VerifyMessage(report, ctx.text);
    if (!report.portions.empty()) {
        text = VerifyPortionsText(report, ctx.text) + "\n\n" + text;
    }
    if (const std::string recoveryText = RecoveryStatusText(recovery, ctx.text); !recoveryText.empty()) {
        text += "\n\n" + recoveryText;
    }
    const bool whole = report.IsWhole() && !recovery.NeedsRepair();
    host.MessageDialog(text, whole ? DialogKind::Information : DialogKind::Error, Buttons::Ok, 0);
    return report;
}

}  // namespace zarnik
