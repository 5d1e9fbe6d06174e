// SPDX-License-Identifier: MIT
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/console_host.h"
#include "commands/rebuild_command.h"
#include "commands/recovery_command.h"
#include "core/engine_context.h"
#include "core/system_drives.h"
#include "core/temp_file.h"
#include "lang/translation_table.h"

namespace zarnik::cli {
namespace {

namespace fs = std::filesystem;

struct Options {
    std::vector<std::string> words;
    std::string dest;
    std::string output;
    bool overwrite = false;
    bool ignoreChecksum = false;
    bool quiet = false;
    int language = 0;
};

// Parses the words of rebuild and compare; empty when they are good, else the exit code.
std::optional<int> Parse(const Args& args, Options& options, bool allowDestination, const char* usage) {
    ArgReader reader(args, usage);
    std::optional<int> exit;
    while (!reader.Done()) {
        const std::string word = reader.Next();
        if (reader.Common(word, options.language, &options.quiet, exit)) {
            if (exit) {
                return exit;
            }
        } else if (allowDestination && word == "--dest" && reader.IsOption(word)) {
            if (!reader.Value(word, options.dest)) {
                return 2;
            }
        } else if (allowDestination && word == "--output" && reader.IsOption(word)) {
            if (!reader.Value(word, options.output)) {
                return 2;
            }
        } else if (allowDestination && word == "--overwrite" && reader.IsOption(word)) {
            options.overwrite = true;
        } else if (word == "--ignore-checksum" && reader.IsOption(word)) {
            options.ignoreChecksum = true;
        } else if (reader.IsOption(word)) {
            return reader.Bad("unknown option '" + word + "'");
        } else {
            options.words.push_back(word);
        }
    }
    if (!options.dest.empty() && !options.output.empty()) {
        return reader.Bad("give --dest or --output, not both");
    }
    const std::size_t count = options.words.size();
    if (allowDestination && count != 1) {
        return reader.Bad("rebuild takes one portion of a split set");
    }
    if (!allowDestination && count != 1 && count != 2) {
        return reader.Bad("compare takes two files, or one portion of a split set");
    }
    return std::nullopt;
}

// Everything a rebuild from the terminal works with.
struct Session {
    explicit Session(const Options& options)
        : host(options.overwrite),
          table(MainTableWords()),
          ctx{host, drives, table, ProgramFolder(), tempFile} {
        table.SetActiveLanguage(options.language);
        host.SetTexts(&table);
        host.SetProgressLine(!options.quiet);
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
    s.host.HideProgress();
    if (!status.NeedsRepair()) {
        return false;
    }
    std::printf("%s\n", RecoveryStatusText(status, s.table).c_str());
    if (status.Repairable()) {
        const std::string portion = (request.folder / request.entry).string();
        std::printf("%s%s).\n", s.table.Translate("RecoverySuggestRepair").c_str(),
                    EscapeControls(DisplayText(portion)).c_str());
    }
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

int RunRebuild(const Args& args) {
    Options options;
    if (const std::optional<int> rc = Parse(args, options, true, kRebuildUsage)) {
        return *rc;
    }
    Session s(options);
    RebuildRequest request = RequestFor(RebuildMode::Build, options.words[0], options);
    if (!options.output.empty()) {
        request.outputFile = fs::path(options.output);
    }
    // The destination chooser's answer: the folder given, else the set's own folder.
    s.host.SetDestination(options.dest.empty() ? request.folder : fs::path(options.dest));
    if (SuggestRepair(s, request)) {
        return 1;
    }
    return RebuildSplitFile(request, s.ctx).outcome == CommandOutcome::Done ? 0 : 1;
}

int RunCompare(const Args& args) {
    Options options;
    if (const std::optional<int> rc = Parse(args, options, false, kCompareUsage)) {
        return *rc;
    }
    Session s(options);
    if (options.words.size() == 2) {
        return s.host.ShowComparison(options.words[0], options.words[1]) == CompareResult::Same ? 0 : 1;
    }
    const RebuildReport report =
        RebuildSplitFile(RequestFor(RebuildMode::Compare, options.words[0], options), s.ctx);
    return report.comparison == CompareResult::Same ? 0 : 1;
}

}  // namespace zarnik::cli
