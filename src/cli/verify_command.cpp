// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/console_host.h"
#include "commands/recovery_command.h"
#include "core/engine_context.h"
#include "core/system_drives.h"
#include "core/temp_file.h"
#include "core/verify_engine.h"
#include "lang/translation_table.h"

namespace zarnik::cli {
namespace {

namespace fs = std::filesystem;

}  // namespace

int RunVerify(const CommandLine& line) {
    std::string portion;
    if (int exit = 2; !OneOperand(line, "PORTION", portion, exit)) {
        return exit;
    }
    const bool ignoreChecksum = std::any_of(line.options.begin(), line.options.end(),
                                            [](const GivenOption& o) { return o.id == kOptIgnoreChecksum; });

    TranslationTable table = MessageTable();
    ConsoleHost host(false);
    host.SetTexts(&table);
    host.SetProgressLine(!Quiet());
    host.CatchInterrupt();
    SystemDrives drives;
    TempFileRecord tempFile;
    EngineContext ctx{host, drives, table, ProgramFolder(), tempFile};

    const fs::path path(portion);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    VerifyOptions options;
    options.useChecksumFile = !ignoreChecksum;
    const VerifyReport report = VerifySet(ctx, folder, path.filename().string(), options);
    host.HideProgress();
    const SetRecoveryStatus recovery = CheckSetRecovery(ctx, folder, path.filename().string(), &report);
    host.HideProgress();
    const bool whole = report.IsWhole() && !recovery.NeedsRepair();
    // Under --quiet a whole set is told by the exit status alone.
    if (whole && Quiet()) {
        return 0;
    }
    std::string text;
    if (!report.portions.empty()) {
        text += EscapeControls(VerifyPortionsText(report, table)) + '\n';
    }
    std::string verdict = VerifyMessage(report, table);
    // A verdict against the checksum file says how to verify the set without it.
    if (report.verdict == VerifyVerdict::Fault && IsChecksumFault(report.fault)) {
        verdict += table.Translate("ChecksumGoOnOption");
    }
    text += EscapeControls(verdict) + '\n';
    if (const std::string status = RecoveryStatusText(recovery, table); !status.empty()) {
        text += EscapeControls(status) + '\n';
    }
    PrintResult(text);
    return whole ? 0 : 1;
}

}  // namespace zarnik::cli
