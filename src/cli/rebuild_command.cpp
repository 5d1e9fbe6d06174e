#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/console_host.h"
#include "core/compare_engine.h"
#include "core/engine_context.h"
#include "core/format.h"
#include "core/rebuild_engine.h"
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

std::optional<RebuildJob> OpenSet(Session& s, const fs::path& portion) {
    const fs::path folder = portion.has_parent_path() ? portion.parent_path() : fs::path(".");
    return OpenSplitFile(s.ctx, folder, portion.filename().string());
}

// True when `path` names the first portion or a numbered portion of the set: rebuilding
// over a portion would destroy the data being read.
bool IsPortionOfSet(const RebuildJob& job, const fs::path& path) {
    std::error_code ec;
    if (fs::equivalent(path, job.firstPortionPath, ec)) {
        return true;
    }
    const std::string name = path.filename().string();
    if (!fs::equivalent(path.parent_path().empty() ? fs::path(".") : path.parent_path(), job.portionFolder,
                        ec) ||
        name.size() <= job.baseName.size() || name.compare(0, job.baseName.size(), job.baseName) != 0) {
        return false;
    }
    return name.find_first_not_of("0123456789", job.baseName.size()) == std::string::npos;
}

void RemoveRegular(const fs::path& path) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        fs::remove(path, ec);
    }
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
    auto job = OpenSet(s, options.words[0]);
    if (!job) {
        return 1;
    }
    fs::path output;
    if (!options.output.empty()) {
        output = options.output;
    } else {
        const fs::path folder = options.dest.empty() ? job->portionFolder : fs::path(options.dest);
        output = folder / SafeOutputName(job->header.storedPath, job->baseName);
    }
    std::error_code ec;
    if (IsPortionOfSet(*job, output)) {
        std::fprintf(stderr, "zarnik-cli: %s is a portion of the set\n", output.c_str());
        s.host.MessageBox(s.ctx.Tr("Cancelled"), kAppTitle, Buttons::Ok, BoxIcon::None);
        return 1;
    }
    // A link counts as an existing name even when it leads nowhere: a set's folder may hold a
    // dangling link under the stored name, and creating the output would follow it elsewhere.
    if (fs::exists(fs::symlink_status(output, ec)) &&
        s.host.AskFileExists(output.string(), FileExistsMode::Build) != FileExistsAnswer::Overwrite) {
        s.host.MessageBox(s.ctx.Tr("Cancelled"), kAppTitle, Buttons::Ok, BoxIcon::None);
        return 1;
    }
    File file;
    if (!file.Open(output, File::Mode::CreateTruncate)) {
        s.host.MessageDialog(s.ctx.Tr("UnableOpenWrite"), DialogKind::Information, Buttons::Ok, 40);
        return 1;
    }
    switch (Rebuild(s.ctx, *job, std::move(file), output)) {
        case RebuildOutcome::RebuildCompleted:
            std::printf("%s\n", s.ctx.Tr("RebuildOK").c_str());
            return 0;
        case RebuildOutcome::RebuildCancelled:
            RemoveRegular(output);
            s.host.MessageBox(s.ctx.Tr("Cancelled"), kAppTitle, Buttons::Ok, BoxIcon::None);
            return 1;
        case RebuildOutcome::RebuildFailed:
            break;
    }
    return 1;
}

int RunCompare(const Args& args) {
    Options options;
    if (const int rc = Parse(args, options, false); rc != 0) {
        return rc;
    }
    Session s(options);
    auto report = [&](CompareResult result) {
        std::printf("%s\n", s.ctx.Tr(CompareResultKey(result)).c_str());
        return result == CompareResult::Same ? 0 : 1;
    };
    if (options.words.size() == 2) {
        return report(CompareFiles(options.words[0], options.words[1], {}));
    }
    if (options.words.size() != 1) {
        return BadUsage("compare takes two files, or one portion of a split set");
    }
    auto job = OpenSet(s, options.words[0]);
    if (!job) {
        return 1;
    }
    File file;
    const fs::path temp = CreateTempFile(file);
    if (temp.empty()) {
        s.host.MessageDialog(s.ctx.Tr("UnableOpenWrite"), DialogKind::Information, Buttons::Ok, 40);
        return 1;
    }
    const RebuildOutcome outcome = Rebuild(s.ctx, *job, std::move(file), temp);
    int rc = 1;
    if (outcome == RebuildOutcome::RebuildCompleted) {
        s.host.MessageBox(s.ctx.Tr("RebuildOK"), kAppTitle, Buttons::Ok, BoxIcon::Information);
        rc = report(CompareFiles(fs::path(job->header.storedPath), temp, {}));
    } else if (outcome == RebuildOutcome::RebuildCancelled) {
        s.host.MessageBox(s.ctx.Tr("Cancelled"), kAppTitle, Buttons::Ok, BoxIcon::None);
    }
    // The rebuilt copy is only for the comparison: it goes whatever the outcome.
    RemoveRegular(temp);
    return rc;
}

}  // namespace zarnik::cli
