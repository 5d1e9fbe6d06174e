#include <filesystem>
#include <string>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/console_host.h"
#include "commands/rebuild_command.h"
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
    int language = 0;
};

// Parses the words of rebuild and compare; returns 0 when they are good, else the exit code.
int Parse(const Args& args, Options& options, bool allowDestination) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                return false;
            }
            into = args[++i];
            return true;
        };
        if (allowDestination && word == "--dest") {
            if (!value(options.dest)) {
                return BadUsage("--dest needs a folder");
            }
        } else if (allowDestination && word == "--output") {
            if (!value(options.output)) {
                return BadUsage("--output needs a file");
            }
        } else if (allowDestination && word == "--overwrite") {
            options.overwrite = true;
        } else if (word == "--lang") {
            std::string language;
            if (!value(language) || (language != "en" && language != "fr")) {
                return BadUsage("--lang takes en or fr");
            }
            options.language = language == "fr" ? 1 : 0;
        } else if (word.size() > 1 && word[0] == '-') {
            return BadUsage("unknown option " + word);
        } else {
            options.words.push_back(word);
        }
    }
    if (!options.dest.empty() && !options.output.empty()) {
        return BadUsage("give --dest or --output, not both");
    }
    return 0;
}

// Everything a rebuild from the terminal works with.
struct Session {
    explicit Session(const Options& options)
        : host(options.overwrite),
          table(MainTableWords()),
          ctx{host, drives, table, ProgramFolder(), tempFile} {
        table.SetActiveLanguage(options.language);
        host.SetTexts(&table);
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

// The request for the set that `portion` belongs to: its folder and its name as given.
RebuildRequest RequestFor(RebuildMode mode, const fs::path& portion) {
    RebuildRequest request;
    request.mode = mode;
    request.folder = portion.has_parent_path() ? portion.parent_path() : fs::path(".");
    request.entry = portion.filename().string();
    request.progressBars = true;
    return request;
}

}  // namespace

int RunRebuild(const Args& args) {
    Options options;
    if (const int rc = Parse(args, options, true); rc != 0) {
        return rc;
    }
    if (options.words.size() != 1) {
        return BadUsage("rebuild takes one portion of a split set");
    }
    Session s(options);
    RebuildRequest request = RequestFor(RebuildMode::Build, options.words[0]);
    if (!options.output.empty()) {
        request.outputFile = fs::path(options.output);
    }
    // The destination chooser's answer: the folder given, else the set's own folder.
    s.host.SetDestination(options.dest.empty() ? request.folder : fs::path(options.dest));
    return RebuildSplitFile(request, s.ctx).outcome == CommandOutcome::Done ? 0 : 1;
}

int RunCompare(const Args& args) {
    Options options;
    if (const int rc = Parse(args, options, false); rc != 0) {
        return rc;
    }
    Session s(options);
    if (options.words.size() == 2) {
        return s.host.ShowComparison(options.words[0], options.words[1]) == CompareResult::Same ? 0 : 1;
    }
    if (options.words.size() != 1) {
        return BadUsage("compare takes two files, or one portion of a split set");
    }
    const RebuildReport report = RebuildSplitFile(RequestFor(RebuildMode::Compare, options.words[0]), s.ctx);
    return report.comparison == CompareResult::Same ? 0 : 1;
}

}  // namespace zarnik::cli
