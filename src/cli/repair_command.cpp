// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/console_host.h"
#include "commands/recovery_command.h"
#include "core/engine/engine_context.h"
#include "core/engine/engine_messages.h"
#include "core/format/format.h"
#include "core/io/system_drives.h"
#include "core/io/temp_file.h"
#include "core/recovery/recovery_set.h"
#include "lang/translation_table.h"

namespace zarnik::cli {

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
    request.folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    request.entry = path.filename().string();
    // The portion given may be one that the repair is to restore; but with no recovery files
    // beside it either, what is missing is most likely the name itself: it is named, with the
    // system's reason. A set without recovery files has the file they would be named.
    struct stat st {};
    const int missing = ::stat(path.c_str(), &st) != 0 ? errno : 0;
    const std::string base = PortionBaseName(request.entry);
    if (recovery::FindRecoveryFiles(request.folder, base).empty()) {
        if (missing != 0) {
            host.NoteFailureCause(path, missing);
            ShowMessage(ctx, EngineMessage::FirstPortionUnreadable);
            return kExitTrouble;
        }
        host.NoteFailureCause(request.folder / (base + "par2"), ENOENT);
    }
    switch (RunRepairCommand(request, ctx)) {
        case CommandOutcome::Done:
            return 0;
        case CommandOutcome::Cancelled:
            return kExitTrouble;
        default:
            return host.FailureStatus();
    }
}

}  // namespace zarnik::cli
