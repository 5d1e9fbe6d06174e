#include "commands/verify_command.h"

#include "commands/messages.h"

namespace zarnik {
namespace {

VerifyReport Run(const VerifyRequest& request, const VerifyOptions& options, EngineContext& ctx) {
    Host& host = ctx.host;
    host.ClearCancel();
    host.SetMainWindowBusy(true);
    if (request.progressBars) {
        host.SetProgressHeading(ctx.Tr("VerifyHeading"));
        host.ShowProgress();
    }
    VerifyReport report = VerifySet(ctx, request.folder, request.entry, options);
    host.HideProgress();
    host.SetMainWindowBusy(false);
    return report;
}

std::string VerdictText(const VerifyReport& report, EngineContext& ctx) {
    std::string text = VerifyMessage(report, ctx.text);
    if (!report.portions.empty()) {
        text = VerifyPortionsText(report, ctx.text) + "\n\n" + text;
    }
    return text;
}

}  // namespace

VerifyReport VerifySplitSet(const VerifyRequest& request, EngineContext& ctx) {
    if (request.entry.empty()) {
        ShowMessage(ctx, CommandMessage::NoSetSelectedToRebuild);
        VerifyReport none;
        none.verdict = VerifyVerdict::Fault;
        return none;
    }
    VerifyOptions options;
    options.useChecksumFile = request.checksum != ChecksumChoice::Ignore;
    VerifyReport report = Run(request, options, ctx);
    if (report.verdict == VerifyVerdict::Cancelled) {
        ctx.host.MessageBox(ctx.Tr("Cancelled"), kAppTitle, Buttons::Ok, BoxIcon::None);
        return report;
    }
    if (report.verdict == VerifyVerdict::Fault && IsChecksumFault(report.fault) && options.useChecksumFile) {
        // The verdict against the checksum file, and the way past it: the set read again as if
        // the file were not there.
        if (!ShowChecksumWayOn(ctx, VerdictText(report, ctx), DialogKind::Error, 0, request.checksum)) {
            return report;
        }
        options.useChecksumFile = false;
        report = Run(request, options, ctx);
        if (report.verdict == VerifyVerdict::Cancelled) {
            ctx.host.MessageBox(ctx.Tr("Cancelled"), kAppTitle, Buttons::Ok, BoxIcon::None);
            return report;
        }
    }
    ctx.host.MessageDialog(VerdictText(report, ctx),
                           report.IsWhole() ? DialogKind::Information : DialogKind::Error, Buttons::Ok, 0);
    return report;
}

}  // namespace zarnik
