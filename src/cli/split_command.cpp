#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <string>
#include <system_error>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/console_host.h"
#include "core/drive_utils.h"
#include "core/engine_context.h"
#include "core/file.h"
#include "core/format.h"
#include "core/split_engine.h"
#include "core/system_drives.h"
#include "lang/translation_table.h"

namespace zarnik::cli {
namespace {

constexpr std::int64_t kSmallestPortion = 60000;
// Help topics of the Split page's list cue and of the destination cue.
constexpr int kSplitListTopic = 36;
constexpr int kDestinationTopic = 39;

const char* const kSplitUsage =
    "usage: zarnik-cli split SOURCE [--dest DIR] [--size 720K|1.44M|1.63M|free|BYTES]\n"
    "       [--compress fastest|normal|best] [--self-rebuilding] [--lang en|fr] [--overwrite]\n"
    "Cuts SOURCE into portions SOURCE.1, SOURCE.2 ... in DIR (default: the source's folder).\n"
    "Default size 1.44M (1,457,664 bytes). --overwrite replaces existing portions without asking.\n";

struct SplitOptions {
    std::filesystem::path source;
    std::filesystem::path destination;
    std::int64_t size = 1457664;
    bool compressed = false;
    CompressionLevel level = CompressionLevel::Normal;
    bool selfRebuilding = false;
    int language = 0;
    bool overwrite = false;
};

// 0 when the options were read, else the exit code (2 for bad usage, 0 after --help).
int ReadSplitOptions(const Args& args, SplitOptions& options, bool& help) {
    ArgReader reader(args);
    std::string value;
    bool haveSource = false;
    while (!reader.Done()) {
        const std::string word = reader.Next();
        if (word == "--help" || word == "-h") {
            help = true;
            return 0;
        } else if (word == "--dest") {
            if (!reader.Value(word, value)) {
                return 2;
            }
            options.destination = value;
        } else if (word == "--size") {
            if (!reader.Value(word, value)) {
                return 2;
            }
            const auto size = ParsePortionSize(value);
            if (!size) {
                return BadUsage("unknown portion size '" + value + "'");
            }
            options.size = *size;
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
                return BadUsage("unknown compression level '" + value + "'");
            }
        } else if (word == "--self-rebuilding") {
            options.selfRebuilding = true;
        } else if (word == "--overwrite") {
            options.overwrite = true;
        } else if (word == "--lang") {
            if (!reader.Value(word, value)) {
                return 2;
            }
            const auto language = ParseLanguage(value);
            if (!language) {
                return BadUsage("unknown language '" + value + "'");
            }
            options.language = *language;
        } else if (!word.empty() && word[0] == '-' && word != "-") {
            return BadUsage("unknown option '" + word + "'");
        } else if (haveSource) {
            return BadUsage("only one SOURCE may be given");
        } else {
            options.source = word;
            haveSource = true;
        }
    }
    if (!haveSource) {
        return BadUsage("split needs a SOURCE");
    }
    return 0;
}

}  // namespace

int RunSplit(const Args& args) {
    SplitOptions options;
    bool help = false;
    if (const int code = ReadSplitOptions(args, options, help); code != 0 || help) {
        if (help) {
            std::fputs(kSplitUsage, stdout);
        }
        return code;
    }
    std::error_code ec;
    // The header stores the full path of the file that was split.
    options.source = std::filesystem::absolute(options.source, ec).lexically_normal();
    if (options.destination.empty()) {
        options.destination = options.source.parent_path();
    }
    options.destination = std::filesystem::absolute(options.destination, ec).lexically_normal();
    if (!IsFolder(options.destination)) {
        const std::string folder = options.destination.string();
        return BadUsage("'" + folder + "' is not a folder");
    }

    TranslationTable table(MainTableWords());
    table.SetActiveLanguage(options.language);
    ConsoleHost host(options.overwrite);
    host.SetTexts(&table);
    host.CatchInterrupt();
    SystemDrives drives;
    TempFileRecord tempFile;
    EngineContext ctx{host, drives, table, ProgramFolder(), tempFile};

    // The same refusals as the Split command, in its order.
    if (options.size < kSmallestPortion && options.size != kFreeSpacePortion) {
        host.MessageBox(ctx.Tr("BitTooSmall") + "60000 " + ctx.Tr("BytesText"), ctx.Tr("ErrorText"),
                        Buttons::Ok, BoxIcon::None);
        return 1;
    }
    const DriveType type = drives.Type(options.destination);
    if (type == DriveType::CdRom) {
        host.MessageDialog(ctx.Tr("ROMedia1") + DriveTypeName(type) + ctx.Tr("ROMedia2"),
                           DialogKind::Information, Buttons::Ok, kDestinationTopic);
        return 1;
    }

    SplitRequest request;
    request.source = options.source;
    request.destination = options.destination;
    request.portionSize = options.size;
    request.selfRebuilding = options.selfRebuilding;
    request.compressed = options.compressed;
    request.level = options.level;
    request.progressBars = true;
    SplitReport report;
    int outcome;
    try {
        outcome = SplitFile(request, ctx, &report);
    } catch (const std::exception&) {
        outcome = kSplitCancelled;
    }
    switch (outcome) {
        case kSplitCancelled:
            host.MessageBox(ctx.Tr("Cancelled"), kAppTitle, Buttons::Ok, BoxIcon::Information);
            break;
        case kSplitCannotCreate:
            host.MessageDialog(
                ctx.Tr("UnableOpenWrite") + std::to_string(report.portionNumber) + ctx.Tr("UnableOpenWrite2"),
                DialogKind::Information, Buttons::Ok, kDestinationTopic);
            break;
        case kSplitSourceTooSmall:
            host.MessageDialog(ctx.Tr("FileSmallerThanPortion"), DialogKind::Information, Buttons::Ok,
                               kSplitListTopic);
            break;
        case kSplitCannotRead:
            host.MessageDialog(ctx.Tr("UnableOpenRead"), DialogKind::Information, Buttons::Ok,
                               kSplitListTopic);
            break;
        default:
            break;
    }
    tempFile.RemoveLeftover();
    return outcome == kSplitDone && report.completed ? 0 : 1;
}

namespace {

bool EndsWithExe(const std::string& name) {
    if (name.size() < 3) {
        return false;
    }
    std::string tail = name.substr(name.size() - 3);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == "exe";
}

}  // namespace

int RunInfo(const Args& args) {
    ArgReader reader(args);
    std::string portionPath;
    int language = 0;
    while (!reader.Done()) {
        const std::string word = reader.Next();
        std::string value;
        if (word == "--help" || word == "-h") {
            std::fputs(
                "usage: zarnik-cli info PORTION [--lang en|fr]\n"
                "Prints the header of the split set whose first portion is PORTION.\n",
                stdout);
            return 0;
        } else if (word == "--lang") {
            if (!reader.Value(word, value)) {
                return 2;
            }
            const auto parsed = ParseLanguage(value);
            if (!parsed) {
                return BadUsage("unknown language '" + value + "'");
            }
            language = *parsed;
        } else if (!word.empty() && word[0] == '-') {
            return BadUsage("unknown option '" + word + "'");
        } else if (!portionPath.empty()) {
            return BadUsage("only one PORTION may be given");
        } else {
            portionPath = word;
        }
    }
    if (portionPath.empty()) {
        return BadUsage("info needs a PORTION");
    }

    TranslationTable table(MainTableWords());
    table.SetActiveLanguage(language);
    ConsoleHost host(false);
    File in;
    if (!in.Open(portionPath, File::Mode::Read)) {
        host.MessageDialog(table.Translate("UnableOpenRead"), DialogKind::Information, Buttons::Ok, 40);
        return 1;
    }
    std::optional<std::int64_t> stubOffset;
    if (EndsWithExe(std::filesystem::path(portionPath).filename().string())) {
        stubOffset = FindStubHeader(in, StubSizes(ProgramFolder()));
        if (!stubOffset || !in.Seek(*stubOffset)) {
            host.MessageDialog(table.Translate("NotZarnikFile"), DialogKind::Information, Buttons::Ok, 99);
            return 1;
        }
    }
    SplitHeader header;
    const HeaderStatus status = ReadSplitHeader(in, header);
    if (status == HeaderStatus::NotSplitFile) {
        host.MessageDialog(table.Translate("NotZarnikFile"), DialogKind::Information, Buttons::Ok, 99);
        return 1;
    }
    if (status != HeaderStatus::Ok) {
        host.MessageDialog(table.Translate("UnexpEOF"), DialogKind::Information, Buttons::Ok, 40);
        return 1;
    }
    std::printf("format: %s\n", header.format == SplitFormat::V15 ? "1.5" : "1.0 - 1.02");
    std::printf("stored path: %s\n", DisplayText(header.storedPath).c_str());
    std::printf("original size: %lld\n", static_cast<long long>(header.originalSize));
    std::printf("compressed: %s\n", header.compressed ? "yes" : "no");
    std::printf("header length: %lld\n", static_cast<long long>(header.headerLength));
    if (stubOffset) {
        std::printf("stub offset: %lld\n", static_cast<long long>(*stubOffset));
    }
    return 0;
}

}  // namespace zarnik::cli
