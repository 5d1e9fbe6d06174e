// zarnik-cli list DIR: the Build list's rows of a folder.
// zarnik-cli search DIR: every ".1" file below a folder, as the drive search walks it.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "catalog/drive_search.h"
#include "catalog/split_file_list.h"
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "lang/translation_table.h"

namespace zarnik::cli {
namespace {

struct FolderArgs {
    std::string folder;
    int language = 0;
};

// DIR and an optional --lang en|fr (also --lang=fr), in any order.
std::optional<FolderArgs> ParseFolderArgs(const Args& args) {
    FolderArgs parsed;
    bool haveFolder = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string lang;
        if (arg == "--lang" && i + 1 < args.size()) {
            lang = args[++i];
        } else if (arg.rfind("--lang=", 0) == 0) {
            lang = arg.substr(7);
        } else if (!haveFolder && !arg.empty() && (arg[0] != '-' || arg == "-")) {
            parsed.folder = arg;
            haveFolder = true;
            continue;
        } else {
            return std::nullopt;
        }
        if (lang == "en") {
            parsed.language = 0;
        } else if (lang == "fr") {
            parsed.language = 1;
        } else {
            return std::nullopt;
        }
    }
    if (!haveFolder) {
        return std::nullopt;
    }
    return parsed;
}

int BadUsage(const char* command) {
    std::fprintf(stderr, "usage: zarnik-cli %s DIR [--lang en|fr]\n", command);
    return 2;
}

bool IsFolder(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        return true;
    }
    std::fprintf(stderr, "zarnik-cli: %s: not a folder\n", path.c_str());
    return false;
}

// The folder as a full path, so that every found path is one. "." steps are dropped by
// hand; ".." is left to the system, which resolves it after any link before it.
std::filesystem::path FullPath(const std::string& folder) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    if (ec) {
        return folder;
    }
    for (const auto& part : absolute) {
        if (part == "..") {
            const std::filesystem::path real = std::filesystem::canonical(absolute, ec);
            return ec ? absolute : real;
        }
    }
    return absolute.lexically_normal();
}

std::string LocalTimeText(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    char text[64] = "";
    if (::localtime_r(&t, &local) != nullptr) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    }
    return text;
}

int FinishOutput() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("zarnik-cli: cannot write the output\n", stderr);
        return 1;
    }
    return 0;
}

}  // namespace

int RunList(const Args& args) {
    const std::optional<FolderArgs> parsed = ParseFolderArgs(args);
    if (!parsed) {
        return BadUsage("list");
    }
    if (!IsFolder(parsed->folder)) {
        return 1;
    }
    TranslationTable text(MainTableWords());
    text.SetActiveLanguage(parsed->language);
    for (const SplitFileRow& row : ListSplitFiles(parsed->folder, ProgramFolder(), text)) {
        // Columns as the list shows them; a status row has no fourth value.
        std::string line = EscapeControls(row.name) + '\t' + LocalTimeText(row.modifiedTime) + '\t' +
                           EscapeControls(row.originalName);
        if (row.originalSize) {
            line += '\t' + *row.originalSize;
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return FinishOutput();
}

int RunSearch(const Args& args) {
    const std::optional<FolderArgs> parsed = ParseFolderArgs(args);
    if (!parsed) {
        return BadUsage("search");
    }
    if (!IsFolder(parsed->folder)) {
        return 1;
    }
    TranslationTable text(MainTableWords());
    text.SetActiveLanguage(parsed->language);
    const std::filesystem::path root = FullPath(parsed->folder);
    std::int64_t found = 0;
    SearchForSplitFiles(
        root,
        [&found](const std::filesystem::path& path) {
            ++found;
            const std::string line = EscapeControls(path.native()) + '\n';
            std::fwrite(line.data(), 1, line.size(), stdout);
        },
        [] {});
    if (found == 0) {
        std::fprintf(stderr, "%s\n", text.Translate("NoFilesFound").c_str());
        return 1;
    }
    return FinishOutput();
}

}  // namespace zarnik::cli
