#include "cli/console_host.h"

#include "cli/cli_common.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "core/cancel_signal.h"

namespace zarnik::cli {

bool ConsoleHost::CancelRequested() const {
    return CancelSignalled();
}

void ConsoleHost::ClearCancel() {
    ClearCancelSignal();
}

void ConsoleHost::CatchInterrupt() {
    CatchCancelSignals();
}

void ConsoleHost::Print(const std::string& text) {
    ++m_messages;
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

Answer ConsoleHost::MessageBox(const std::string& text, const std::string&, Buttons buttons, BoxIcon) {
    Print(text);
    if (buttons == Buttons::OkCancel) {
        // The next-disk prompt: only a person at a terminal can change the disk.
        if (!::isatty(STDIN_FILENO)) {
            return Answer::Cancel;
        }
        std::fputs("[Enter] OK, [Ctrl+D] Cancel: ", stderr);
        std::string line;
        return std::getline(std::cin, line) ? Answer::Ok : Answer::Cancel;
    }
    if (buttons == Buttons::AbortRetry) {
        return Answer::Abort;
    }
    return Answer::Ok;
}

Answer ConsoleHost::MessageDialog(const std::string& text, DialogKind, Buttons buttons, int) {
    Print(text);
    return SafeAnswer(buttons);
}

FileExistsAnswer ConsoleHost::AskFileExists(const std::string& path, FileExistsMode mode) {
    if (m_overwrite) {
        return mode == FileExistsMode::Split ? FileExistsAnswer::All : FileExistsAnswer::Overwrite;
    }
    const std::string exists = m_table ? m_table->Translate("fmFileExistText3") : std::string("file exists");
    std::fprintf(stderr, "%s: %s (--overwrite)\n", EscapeControls(path).c_str(), exists.c_str());
    return FileExistsAnswer::Cancel;
}

std::optional<std::filesystem::path> ConsoleHost::ChooseDestinationFolder(const std::string&, std::int64_t) {
    return m_destination;
}

CompareResult ConsoleHost::ShowComparison(const std::filesystem::path& first,
                                          const std::filesystem::path& second) {
    CompareCallbacks callbacks;
    callbacks.cancelled = [this] { return CancelRequested(); };
    const CompareResult result = CompareFiles(first, second, callbacks);
    const char* key = CompareResultKey(result);
    std::printf("%s\n", m_table ? m_table->Translate(key).c_str() : key);
    std::fflush(stdout);
    return result;
}

EraseAnswer ConsoleHost::AskEraseDisk(const std::string& text, bool, bool) {
    Print(text);
    return EraseAnswer::Cancel;
}

}  // namespace zarnik::cli
