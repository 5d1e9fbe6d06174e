// SPDX-License-Identifier: MIT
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

int RunVerify(const Args& args) {
    ArgReader reader(args, kVerifyUsage);
    std::string portion;
    bool quiet = false;
    bool ignoreChecksum = false;
    int language = 0;
    if (const std::optional<int> exit =
            ReadOperand(reader, "PORTION", "verify needs a PORTION", portion, language, &quiet,
                        {{"--ignore-checksum", &ignoreChecksum}})) {
        return *exit;
    }

    TranslationTable table(MainTableWords());
    table.SetActiveLanguage(language);
    ConsoleHost host(false);
    host.SetTexts(&table);
    host.SetProgressLine(!quiet);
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
    if (!report.portions.empty()) {
        PrintResult(EscapeControls(VerifyPortionsText(report, table)) + '\n');
    }
    std::string verdict = VerifyMessage(report, table);
    // A verdict against the checksum file says how to verify the set without it.
    if (report.verdict == VerifyVerdict::Fault && IsChecksumFault(report.fault)) {
        verdict += table.Translate("ChecksumGoOnOption");
    }
    PrintResult(EscapeControls(verdict) + '\n');
    const SetRecoveryStatus recovery = CheckSetRecovery(ctx, folder, path.filename().string());
    host.HideProgress();
    if (const std::string text = RecoveryStatusText(recovery, table); !text.empty()) {
        PrintResult(EscapeControls(text) + '\n');
    }
    return report.IsWhole() && !recovery.NeedsRepair() ? 0 : 1;
}

}  // namespace zarnik::cli
