// SPDX-License-Identifier: MIT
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
#include "lang/translation_table.h"

namespace zarnik::cli {

// Restores the lost or damaged portions of one split set from the terminal. It takes a single
// operand, builds the console host, message table and engine context, and leaves the work to
// RunRepairCommand. Only the outcome Done gives status 0; a cancelled repair gives 1 like a failed
// one.
int RunRepair(const CommandLine& line) {
    std::string portion;
    if (int exit = 2; !OneOperand(line, "PORTION", portion, exit)) {
        return exit;
    }
    TranslationTable table = MessageTable();
    ConsoleHost host(false);
    host.SetTexts(&table);
    host.SetProgressLine(!Quiet());
    host.SetQuiet(Quiet());
    host.CatchInterrupt();
    SystemDrives drives;
    TempFileRecord tempFile;
    EngineContext ctx{host, drives, table, ProgramFolder(), tempFile};

    const std::filesystem::path path(portion);
    RepairCommandRequest request;
    // A bare name such as "a.iso.1" has no parent path, so the current folder stands in for it.
    request.folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    request.entry = path.filename().string();
    return RunRepairCommand(request, ctx) == CommandOutcome::Done ? 0 : 1;
}

}  // namespace zarnik::cli
