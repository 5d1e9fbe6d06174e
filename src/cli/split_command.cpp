// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/console_host.h"
#include "commands/portion_size.h"
#include "commands/split_command.h"
#include "core/checksum_file.h"
#include "core/engine_context.h"
#include "core/file.h"
#include "core/format.h"
#include "core/recovery/recovery_plan.h"
#include "core/recovery/recovery_set.h"
#include "core/system_drives.h"
#include "lang/translation_table.h"

namespace zarnik::cli {
namespace {

struct SplitOptions {
    std::filesystem::path source;
    std::filesystem::path destination;
    std::int64_t size = kFloppy144M;
    bool sizeGiven = false;
    std::optional<std::int64_t> parts;  // --parts N
    bool compressed = false;
    CompressionLevel level = CompressionLevel::Normal;
    int threads = 0;  // one per core
    bool selfRebuilding = false;
    StubSystem stubSystem = StubSystem::Linux;
    int language = 0;
    bool overwrite = false;
    bool checksum = false;
    recovery::RecoveryAmount recovery;
    bool quiet = false;
};

// Empty when the options were read, else the exit code (2 for bad usage, 0 after --help).
std::optional<int> ReadSplitOptions(const Args& args, SplitOptions& options) {
    ArgReader reader(args, kSplitUsage);
    std::string value;
    bool haveSource = false;
    std::optional<int> exit;
    while (!reader.Done()) {
        const std::string word = reader.Next();
        if (reader.Common(word, options.language, &options.quiet, exit)) {
            if (exit) {
                return exit;
            }
        } else if (!reader.IsOption(word)) {
            if (haveSource) {
                return reader.Bad("only one SOURCE may be given");
            }
            options.source = word;
            haveSource = true;
        } else if (word == "--dest") {
            if (!reader.Value(word, value)) {
                return 2;
            }
            options.destination = value;
        } else if (word == "--size") {
            if (!reader.Value(word, value)) {
                return 2;
            }
            auto size = MediaPortionSize(value);
            if (!size) {
                size = ParsePortionSize(value);
            }
            if (!size) {
                return reader.Bad("unknown portion size '" + value + "'");
            }
            options.size = *size;
            options.sizeGiven = true;
        } else if (word == "--parts") {
            if (!reader.Value(word, value)) {
                return 2;
            }
            const bool digits =
                !value.empty() && value.size() <= 18 &&
                std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
            if (!digits) {
                return reader.Bad("--parts needs a number of portions, not '" + value + "'");
            }
            options.parts = std::stoll(value);
        } else if (word == "--compress") {
            if (!reader.Value(word, value)) {
                return 2;
            }
            options.compressed = true;
            if (value == "fastest") {
                options.level = CompressionLevel::Fastest;
            } else if (value == "normal") {
                options.level = CompressionLevel::Normal;
            } else if (value == "best") {
                options.level = CompressionLevel::Best;
            } else {
                return reader.Bad("unknown compression level '" + value + "'");
            }
        } else if (word == "--threads") {
            if (!reader.Value(word, value)) {
                return 2;
            }
            const bool digits =
                !value.empty() && value.size() <= 4 &&
                std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
            options.threads = digits ? std::stoi(value) : 0;
            if (options.threads < 1) {
                return reader.Bad("--threads needs a number from 1 to 9999, not '" + value + "'");
            }
        } else if (word == "--self-rebuilding" || word == "--self-rebuilding=linux") {
            options.selfRebuilding = true;
            options.stubSystem = StubSystem::Linux;
        } else if (word == "--self-rebuilding=windows") {
            options.selfRebuilding = true;
            options.stubSystem = StubSystem::Windows;
        } else if (word.starts_with("--self-rebuilding=")) {
            return reader.Bad("unknown system '" + word.substr(18) +
                              "' for --self-rebuilding (linux or windows)");
        } else if (word == "--overwrite") {
            options.overwrite = true;
        } else if (word == "--checksum") {
            options.checksum = true;
        } else if (word == "--recovery") {
            if (!reader.Value(word, value)) {
                return 2;
            }
            const auto amount = recovery::ParseRecoveryAmount(value);
            if (!amount) {
                return reader.Bad(
                    "--recovery takes a percentage from 0 to 100 (10 or 10%) or a number of "
                    "portions (2p), not '" +
                    value + "'");
            }
            options.recovery = *amount;
        } else {
            return reader.Bad("unknown option '" + word + "'");
        }
    }
    if (!haveSource) {
        return reader.Bad("split needs a SOURCE");
    }
    if (options.sizeGiven && options.parts) {
        return reader.Bad("--size and --parts cannot be given together");
    }
    return std::nullopt;
}

}  // namespace

int RunSplit(const Args& args) {
    SplitOptions options;
    if (const std::optional<int> code = ReadSplitOptions(args, options)) {
        return *code;
    }
    std::error_code ec;
    // The header stores the full path of the file that was split.
    options.source = std::filesystem::absolute(options.source, ec).lexically_normal();
    if (options.destination.empty()) {
        options.destination = options.source.parent_path();
    }
    options.destination = std::filesystem::absolute(options.destination, ec).lexically_normal();

    TranslationTable table(MainTableWords());
    table.SetActiveLanguage(options.language);
    ConsoleHost host(options.overwrite);
    host.SetTexts(&table);
    host.SetProgressLine(!options.quiet);
    host.CatchInterrupt();
    SystemDrives drives;
    TempFileRecord tempFile;
    EngineContext ctx{host, drives, table, ProgramFolder(), tempFile};

    if (options.selfRebuilding && options.stubSystem == StubSystem::Windows &&
        !HaveStubFiles(ProgramFolder(), StubSystem::Windows)) {
        std::fputs(
            "zarnik-cli: this build cannot make a Windows self-rebuilder: its stub data files "
            "(Zarnikw*.dat) are not beside the program. Build Zarnik with the MinGW-w64 cross "
            "compiler installed (scripts/setup), or use --self-rebuilding for Linux.\n",
            stderr);
        return 1;
    }

    SplitRequest request;
    request.source = options.source;
    request.destination = options.destination;
    request.portionSize = options.size;
    request.selfRebuilding = options.selfRebuilding;
    request.stubSystem = options.stubSystem;
    request.compressed = options.compressed;
    request.level = options.level;
    request.threads = options.threads;
    request.progressBars = true;
    request.checksumFile = options.checksum;
    request.recovery = options.recovery;
    if (options.parts && !ChoosePortionSizeForParts(request, *options.parts, ctx)) {
        return 1;
    }
    const CommandOutcome outcome = RunSplitCommand(request, ctx);
    if (outcome == CommandOutcome::Done && options.checksum) {
        // The split command wrote the file beside the last portion.
        host.HideProgress();
        PrintResult(ctx.Tr("ChecksumWritten") +
                    EscapeControls(ChecksumFileName(options.source.filename().string() + ".")) + '\n');
    }
    if (outcome == CommandOutcome::Done && options.recovery.Wanted()) {
        host.HideProgress();
        std::string names;
        for (const auto& path :
             recovery::FindRecoveryFiles(options.destination, options.source.filename().string() + ".")) {
            names += (names.empty() ? "" : ", ") + EscapeControls(DisplayText(path.filename().string()));
        }
        std::printf("%s%s\n", ctx.Tr("RecoveryWritten").c_str(), names.c_str());
    }
    return outcome == CommandOutcome::Done ? 0 : 1;
}

int RunInfo(const Args& args) {
    ArgReader reader(args, kInfoUsage);
    std::string portionPath;
    int language = 0;
    if (const std::optional<int> exit =
            ReadOperand(reader, "PORTION", "info needs a PORTION", portionPath, language, nullptr)) {
        return *exit;
    }

    TranslationTable table(MainTableWords());
    table.SetActiveLanguage(language);
    ConsoleHost host(false);
    host.SetTexts(&table);
    File in;
    if (!in.Open(portionPath, File::Mode::Read)) {
        host.NoteFailureCause(portionPath, in.Error());
        host.MessageDialog(table.Translate("UnableOpenRead"), DialogKind::Information, Buttons::Ok, 40);
        return 1;
    }
    const bool selfRebuilding = HasExeExtension(std::filesystem::path(portionPath).filename().string());
    SplitHeader header;
    std::int64_t offset = 0;
    switch (ReadFirstPortionHeader(in, selfRebuilding, ProgramFolder(), header, offset)) {
        case FirstHeaderStatus::Ok:
            break;
        case FirstHeaderStatus::NoStubHeader:
        case FirstHeaderStatus::SeekFailed:
        case FirstHeaderStatus::NotSplitFile:
            host.MessageDialog(table.Translate("NotZarnikFile"), DialogKind::Information, Buttons::Ok, 99);
            return 1;
        case FirstHeaderStatus::Damaged:
            host.MessageDialog(table.Translate("UnexpEOF"), DialogKind::Information, Buttons::Ok, 40);
            return 1;
    }
    std::string text =
        std::string("format: ") + (header.format == SplitFormat::V15 ? "1.5" : "1.0 - 1.02") + '\n';
    text += "stored path: " + EscapeControls(DisplayText(header.storedPath)) + '\n';
    text += "original size: " + std::to_string(header.originalSize) + '\n';
    text += std::string("compressed: ") + (header.compressed ? "yes" : "no") + '\n';
    text += "header length: " + std::to_string(header.headerLength) + '\n';
    if (selfRebuilding) {
        text += "stub offset: " + std::to_string(offset) + '\n';
    }
    PrintResult(text);
    return 0;
}

}  // namespace zarnik::cli
