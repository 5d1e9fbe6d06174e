// SPDX-License-Identifier: MIT
// zarnik-cli list DIR: the Build list's rows of a folder.
// zarnik-cli search DIR: the first portion of every split set below a folder, as the window's
// search finds them.

#include <sys/stat.h>

#include <cerrno>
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
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "core/format/format.h"
#include "core/io/system_drives.h"
#include "lang/translation_table.h"

namespace zarnik::cli {
namespace {

struct FolderArgs {
    std::string folder;
};

std::optional<int> ParseFolderArgs(const CommandLine& line, FolderArgs& parsed) {
    if (int exit = 2; !OneOperand(line, "DIR", parsed.folder, exit)) {
        return exit;
    }
    return std::nullopt;
}

// A folder that is not there, or is something else, or cannot be looked at, is named with the
// system's reason.
bool IsFolder(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int error = errno;
        ReportError(
            Fill(Text(error == ENOENT ? "ErrNoSuchFolder" : "ErrFolderUnreadable"), {EscapeControls(path)}),
            error);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        ReportError(Fill(Text("ErrNotFolder"), {EscapeControls(path)}));
        return false;
    }
    return true;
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

}  // namespace

int RunList(const CommandLine& line) {
    FolderArgs folderArgs;
    if (const std::optional<int> code = ParseFolderArgs(line, folderArgs)) {
        return *code;
    }
    if (!IsFolder(folderArgs.folder)) {
        return kExitTrouble;
    }
    TranslationTable text = MessageTable();
    SystemDrives drives;
    for (const SplitFileRow& row : ListSplitFiles(folderArgs.folder, ProgramFolder(), text, &drives)) {
        // Columns as the list shows them; a status row has no fourth value.
        std::string line = EscapeControls(row.name) + '\t' + LocalTimeText(row.modifiedTime) + '\t' +
                           EscapeControls(row.originalName);
        if (row.originalSize) {
            line += '\t' + *row.originalSize;
        }
        PrintResult(line + '\n');
    }
    return 0;
}

int RunSearch(const CommandLine& line) {
    FolderArgs folderArgs;
    if (const std::optional<int> code = ParseFolderArgs(line, folderArgs)) {
        return *code;
    }
    if (!IsFolder(folderArgs.folder)) {
        return kExitTrouble;
    }
    TranslationTable text = MessageTable();
    const std::filesystem::path root = FullPath(folderArgs.folder);
    std::int64_t found = 0;
    SearchForSplitSets(
        root, StubSizes(ProgramFolder()),
        [&found](const std::filesystem::path& path) {
            ++found;
            PrintResult(EscapeControls(path.native()) + '\n');
        },
        [](const std::filesystem::path&) { return true; });
    if (found == 0) {
        // Nothing found is an answer, not trouble: 1, as grep says it.
        ReportError(text.Translate("NoFilesFound"));
        return 1;
    }
    return 0;
}

}  // namespace zarnik::cli
