// SPDX-License-Identifier: MIT
#include "commands/verify_command.h"

#include "commands/messages.h"
#include "commands/recovery_command.h"
#include "core/sealed/verify_sealed.h"

namespace zarnik {
namespace {

// A verify's findings: the set's own, and its recovery files'.
struct Findings {
    VerifyReport report;
    SetRecoveryStatus recovery;
    // A password-protected set: its fault was shown where it was found, or its data could not
    // be checked without the password.
    bool faultShown = false;
    bool needsPassword = false;

    bool Whole() const { return report.IsWhole() && !recovery.NeedsRepair(); }
};

Findings Run(const VerifyRequest& request, const VerifyOptions& options, EngineContext& ctx) {
    Host& host = ctx.host;
    host.ClearCancel();
    ctx.BeginWork(WorkPhase::Verifying, request.progressBars);
    Findings findings;
    if (IsSealedSet(request.folder, request.entry, ctx.stubFolder)) {
        const SealedVerifyReport sealedReport =
            VerifySealedSet(ctx, request.folder, request.entry, request.password, options.useChecksumFile);
        findings.report = sealedReport.report;
        findings.faultShown = sealedReport.faultShown;
        findings.needsPassword = sealedReport.needsPassword;
    } else {
        findings.report = VerifySet(ctx, request.folder, request.entry, options);
    }
    if (findings.report.verdict != VerifyVerdict::Cancelled) {
        findings.recovery = CheckSetRecovery(ctx, request.folder, request.entry, &findings.report);
    }
    host.EndWork();
    return findings;
}

// The portions read, the verdict, and what the recovery files can do.
std::string VerdictText(const Findings& findings, EngineContext& ctx) {
    std::string text = VerifyMessage(findings.report, ctx.text);
    if (!findings.report.portions.empty()) {
        text = VerifyPortionsText(findings.report, ctx.text) + "\n\n" + text;
    }
    if (findings.needsPassword) {
        text += "\n\n" + ctx.Tr("SealVerifyRest");
    }
    if (const std::string recoveryText = RecoveryStatusText(findings.recovery, ctx.text);
        !recoveryText.empty()) {
        text += "\n\n" + recoveryText;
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
    Findings findings = Run(request, options, ctx);
    const VerifyReport& report = findings.report;
    if (report.verdict == VerifyVerdict::Fault && IsChecksumFault(report.fault) && options.useChecksumFile) {
        // The verdict against the checksum file, and the way past it: the set read again as if
        // the file were not there.
        if (!ShowChecksumMessage(ctx, CommandMessage::VerifyFaulty, VerdictText(findings, ctx),
                                 request.checksum)) {
            return findings.report;
        }
        options.useChecksumFile = false;
        findings = Run(request, options, ctx);
    }
    if (findings.report.verdict == VerifyVerdict::Cancelled) {
        ShowMessage(ctx, CommandMessage::VerifyCancelled);
        return findings.report;
    }
    // A sealed set's fault has been shown, naming its portion.
    if (findings.faultShown) {
        return findings.report;
    }
    ShowMessage(ctx, findings.Whole() ? CommandMessage::VerifyWhole : CommandMessage::VerifyFaulty,
                VerdictText(findings, ctx));
    return findings.report;
}

}  // namespace zarnik
