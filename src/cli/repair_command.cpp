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

int RunRepair(const Args& args) {
    ArgReader reader(args, kRepairUsage);
    std::string portion;
    bool quiet = false;
    int language = 0;
    if (const std::optional<int> exit =
            ReadOperand(reader, "PORTION", "repair needs a PORTION", portion, language, &quiet)) {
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

    const std::filesystem::path path(portion);
    RepairCommandRequest request;
    request.folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    request.entry = path.filename().string();
    return RunRepairCommand(request, ctx) == CommandOutcome::Done ? 0 : 1;
}

}  // namespace zarnik::cli
