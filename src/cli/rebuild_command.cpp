// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/cli_common.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "cli/console_host.h"
#include "cli/password_input.h"
#include "commands/rebuild_command.h"
#include "commands/recovery_command.h"
#include "core/engine/engine_context.h"
#include "core/io/system_drives.h"
#include "core/io/temp_file.h"
#include "lang/translation_table.h"

namespace zarnik::cli {
namespace {

namespace fs = std::filesystem;

struct Options {
    std::vector<std::string> words;
    std::string dest;
    std::optional<std::string> output;
    bool overwrite = false;
    bool ignoreChecksum = false;
    PasswordSource password;
};

// Reads the options and operands of rebuild and compare; empty when they are good, else the
// exit status.
std::optional<int> Parse(const CommandLine& line, Options& options) {
    for (const GivenOption& option : line.options) {
        if (std::optional<int> exit; TakePasswordOption(option, line.command, options.password, exit)) {
            if (exit) {
                return exit;
            }
            continue;
        }
        switch (option.id) {
            case kOptDest:
                options.dest = option.value.value_or("");
                break;
            case kOptOutput:
                options.output = option.value.value_or("");
                break;
            case kOptOverwrite:
                options.overwrite = true;
                break;
            case kOptIgnoreChecksum:
                options.ignoreChecksum = true;
                break;
            default:
                break;
        }
    }
    if (!options.dest.empty() && options.output) {
        return UsageError(Text("ErrDestAndOutput"), line.command);
    }
    if (const auto code = CheckPasswordSource(options.password, line.command)) {
        return code;
    }
    options.words = line.operands;
    const std::size_t most = line.command == Command::Compare ? 2 : 1;
    if (options.words.empty()) {
        return UsageError(Fill(Text("ErrMissingOperand"),
                               {line.command == Command::Compare ? "FILE1 FILE2 | PORTION" : "PORTION"}),
                          line.command);
    }
    if (options.words.size() > most) {
        return UsageError(Fill(Text("ErrExtraOperand"), {options.words[most]}), line.command);
    }
    return std::nullopt;
}

// Everything a rebuild from the terminal works with.
struct Session {
    explicit Session(const Options& options)
        : host(options.overwrite),
          table(MainTableWords()),
          ctx{host, drives, table, ProgramFolder(), tempFile} {
        table.SetActiveLanguage(Language());
        host.SetTexts(&table);
        host.SetProgressLine(!Quiet());
        host.SetQuiet(Quiet());
        // Ctrl+C cancels as the Cancel button does, so that the joined file and a rebuilt
        // copy for a comparison are removed rather than left behind by a killed process.
        host.CatchInterrupt();
    }
    ~Session() { tempFile.RemoveLeftover(); }

    ConsoleHost host;
    SystemDrives drives;
    TranslationTable table;
    TempFileRecord tempFile;
    EngineContext ctx;
};

// Before a rebuild: portions that the recovery files beside the set find lost or damaged never
// make a rebuilt file. Says what they find, and how to repair it when they can; true then.
bool SuggestRepair(Session& s, const RebuildRequest& request) {
    s.host.ClearCancel();
    const SetRecoveryStatus status = CheckSetRecovery(s.ctx, request.folder, request.entry);
    s.host.EndWork();
    // Recovery files that are not the set's own are said to be so, once, and the rebuild goes on
    // from the portions.
    if (status.NotUsed()) {
        ReportError(EscapeControls(RecoveryStatusText(status, s.table)));
    }
    if (!status.NeedsRepair()) {
        return false;
    }
    std::string text = EscapeControls(RecoveryStatusText(status, s.table));
    if (status.Repairable()) {
        const std::string portion = (request.folder / request.entry).string();
        text +=
            '\n' + s.table.Translate("RecoverySuggestRepair") + EscapeControls(DisplayText(portion)) + ").";
    }
    // A refusal, on standard error like every other; standard output keeps the data alone.
    ReportError(text);
    return true;
}

// The request for the set that `portion` belongs to: its folder and its name as given. A
// checksum file that cannot be used stops the command with the option that goes on, unless
// that option was given.
RebuildRequest RequestFor(RebuildMode mode, const fs::path& portion, const Options& options) {
    RebuildRequest request;
    request.mode = mode;
    request.checksum = options.ignoreChecksum ? ChecksumChoice::Ignore : ChecksumChoice::Refuse;
    request.folder = portion.has_parent_path() ? portion.parent_path() : fs::path(".");
    request.entry = portion.filename().string();
    request.progressBars = true;
    return request;
}

}  // namespace

int RunRebuild(const CommandLine& line) {
    Options options;
    if (const std::optional<int> rc = Parse(line, options)) {
        return *rc;
    }
    Session s(options);
    RebuildRequest request = RequestFor(RebuildMode::Build, options.words[0], options);
    const bool toStandardOutput = options.output == "-";
    if (toStandardOutput) {
        request.outputDescriptor = STDOUT_FILENO;
        // The data alone goes to stdout: no success line after it.
        s.host.SetQuiet(true);
    } else if (options.output) {
        request.outputFile = fs::path(*options.output);
    }
    // The destination chooser's answer: the folder given, else the set's own folder.
    s.host.SetDestination(options.dest.empty() ? request.folder : fs::path(options.dest));
    if (SuggestRepair(s, request)) {
        return kExitDamaged;
    }
    // A password-protected set: its password, asked once, wiped when the command ends.
    sealed::Password password;
    if (SetIsSealed(options.words[0])) {
        if (!ObtainPassword(options.password, PasswordUse::OpenSet, password)) {
            return kExitTrouble;
        }
        request.password = &password;
    }
    // A folder given that is not there is named, with the system's reason.
    if (!options.dest.empty() &&
        !FolderExists(s.ctx, s.host, options.dest, CommandMessage::OutputFolderMissing)) {
        return kExitTrouble;
    }
    if (request.outputFile && !toStandardOutput) {
        const fs::path parent = request.outputFile->parent_path();
        if (!FolderExists(s.ctx, s.host, parent.empty() ? fs::path(".") : parent,
                          CommandMessage::OutputFolderMissing)) {
            return kExitTrouble;
        }
    }
    const CommandOutcome outcome = RebuildSplitFile(request, s.ctx).outcome;
    if (outcome == CommandOutcome::Done) {
        return 0;
    }
    // A refusal comes before the first byte: nothing was written to be incomplete. A reader
    // that went away is not told.
    if (toStandardOutput && outcome != CommandOutcome::Refused && !BrokenPipe()) {
        ReportError(Text("ErrIncomplete"));
    }
    return outcome == CommandOutcome::Cancelled ? kExitTrouble : s.host.FailureStatus();
}

int RunCompare(const CommandLine& line) {
    Options options;
    if (const std::optional<int> rc = Parse(line, options)) {
        return *rc;
    }
    Session s(options);
    // Same 0, different 1; a file that could not be read is trouble: 2, as cmp has it. A set
    // that could not be rebuilt to compare it is damaged (1) or could not be read (2), as its
    // rebuild says. A cancel gives no verdict: 2.
    const auto status = [&s](std::optional<CompareResult> result) {
        if (!result) {
            return s.host.FailureStatus();
        }
        switch (*result) {
            case CompareResult::Same:
                return 0;
            case CompareResult::Different:
                return kExitDamaged;
            default:
                return kExitTrouble;
        }
    };
    if (options.words.size() == 2) {
        return status(s.host.ShowComparison(options.words[0], options.words[1]));
    }
    RebuildRequest request = RequestFor(RebuildMode::Compare, options.words[0], options);
    sealed::Password password;
    if (SetIsSealed(options.words[0])) {
        if (!ObtainPassword(options.password, PasswordUse::OpenSet, password)) {
            return kExitTrouble;
        }
        request.password = &password;
    }
    const RebuildReport report = RebuildSplitFile(request, s.ctx);
    return report.outcome == CommandOutcome::Cancelled || s.host.CancelRequested()
               ? kExitTrouble
               : status(report.comparison);
}

}  // namespace zarnik::cli
