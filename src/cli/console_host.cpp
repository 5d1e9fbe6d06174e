// SPDX-License-Identifier: MIT
#include "cli/console_host.h"

#include "cli/cli_common.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>

#include "core/engine/engine_messages.h"
#include "core/io/cancel_signal.h"

namespace zarnik::cli {

bool ConsoleHost::CancelRequested() const {
    return CancelSignalled();
}

void ConsoleHost::CatchInterrupt() {
    CatchCancelSignals();
}

void ConsoleHost::NoteFailureCause(const std::filesystem::path& file, int error) {
    m_causeFile = file;
    m_causeError = error;
    m_causeIsFolder = false;
}

void ConsoleHost::NoteFailureFolder(const std::filesystem::path& folder, int error) {
    // NoteFailureCause sets m_causeIsFolder to false, so the flag must be raised after this call.
    NoteFailureCause(folder, error);
    m_causeIsFolder = true;
}

void ConsoleHost::Print(const std::string& text, bool result, bool ends) {
    ++m_messages;
    // The progress line goes first, or the message would be written onto the end of it.
    ClearLine();
    m_hidden = m_hidden || ends;
    if (result) {
        // A quiet result is not printed, but it has already been counted in m_messages.
        if (!m_quiet) {
            PrintResult(EscapeControls(text) + '\n');
        }
    } else if (m_causeError == EPIPE) {
        // The reader of standard output went away: the program ends as a pipe's writer does,
        // with nothing said.
        NoteBrokenPipe();
    } else {
        // Only the first failure sets the exit status; later ones leave it alone. A damage message
        // with a system error noted, such as ENOSPC, counts as Trouble and gives 2; without one it
        // is Damage and gives 1.
        if (m_failure == Failure::None) {
            m_failure = m_damageNext && m_causeError == 0 ? Failure::Damage : Failure::Trouble;
        }
        std::string lines = "zarnik-cli: " + EscapeControls(text) + '\n';
        auto label = [this](const char* key, const char* english) {
            return "  " + (m_table != nullptr ? m_table->Translate(key) : std::string(english));
        };
        if (!m_causeFile.empty()) {
            lines += (m_causeIsFolder ? label("CliFailureFolder", "Folder: ")
                                      : label("CliFailureFile", "File: ")) +
                     EscapeControls(m_causeFile.native()) + '\n';
        }
        if (m_causeError != 0) {
            lines += label("CliFailureReason", "Reason: ") + std::strerror(m_causeError) + '\n';
        }
        // Message, file and reason are built into one string and written with one call, which
        // keeps them together.
        std::fputs(lines.c_str(), stderr);
        std::fflush(stderr);
    }
    // A cause belongs to the one message that follows it.
    m_causeFile.clear();
    m_causeError = 0;
    m_causeIsFolder = false;
    m_damageNext = false;
}

void ConsoleHost::SetProgressLine(bool wanted) {
    // The line is drawn with a carriage return and an escape sequence, which would only litter a
    // file or a pipe, hence the terminal test on stderr.
    m_progressLine = wanted && ::isatty(STDERR_FILENO) != 0;
}

// Starts the clock and the byte counts afresh and lifts the hiding that the previous operation's
// end left. A total of 0 is allowed: DrawLine stays silent until a report brings a real one.
void ConsoleHost::BeginWork(const WorkProgress& start, bool) {
    m_hidden = false;
    m_started = true;
    m_start = Clock::now();
    m_counted = 0;
    m_counter = 0;
    m_position = 0;
    m_range = start.total;
}

void ConsoleHost::ReportProgress(const WorkProgress& progress) {
    // The count restarts with each portion of a rebuild: what it had counted is kept.
    if (progress.bytes < m_counter) {
        m_counted += m_counter;
    }
    // With reports of 100, 700 and then 50 bytes, the drop moves 700 into m_counted and the line
    // shows 750. The position needs no such care, as `done` runs over the whole job.
    m_counter = progress.bytes;
    m_range = progress.total;
    m_position = progress.done;
    DrawLine();
}

void ConsoleHost::FinishWork() {
    EndWork();
}

void ConsoleHost::EndWork() {
    ClearLine();
    // Reports that still come in after this draw nothing until BeginWork clears the flag.
    m_hidden = true;
}

namespace {

// Divides by 1024 until the number is below 1024 or the units run out: 500 gives "500 B", 1536
// gives "1.5 KiB", and 2048 TiB stays "2048.0 TiB".
std::string ByteText(double bytes) {
    static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    std::size_t unit = 0;
    while (bytes >= 1024 && unit + 1 < std::size(kUnits)) {
        bytes /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
    return text;
}

// Rounds to the nearest second before splitting, so 59.6 gives "1:00" and not "0:60". From an hour
// up the hours are added: 3725 gives "1:02:05".
std::string TimeText(double seconds) {
    const auto total = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (total >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    }
    return text;
}

}  // namespace

// Percent of the overall bar, bytes counted, speed and time left, redrawn in place at most
// ten times a second; the first update is drawn at once.
void ConsoleHost::DrawLine() {
    // A range of zero or less means the total is not known yet; going on would divide by it.
    if (!m_progressLine || m_hidden || m_range <= 0) {
        return;
    }
    const Clock::time_point now = Clock::now();
    // Covers progress reported without a BeginWork: the clock then starts at the first line drawn.
    if (!m_started) {
        m_started = true;
        m_start = now;
    }
    // The limit holds only while a line is on screen, so after ClearLine the next update is drawn
    // without waiting.
    if (m_lineShown && now - m_lastDraw < std::chrono::milliseconds(100)) {
        return;
    }
    m_lastDraw = now;
    const double fraction =
        std::clamp(static_cast<double>(m_position) / static_cast<double>(m_range), 0.0, 1.0);
    const double elapsed = std::chrono::duration<double>(now - m_start).count();
    const auto bytes = static_cast<double>(m_counted + m_counter);
    std::string line = "\r";
    char percent[16];
    std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(fraction * 100));
    line += percent;
    line += "  " + ByteText(bytes);
    // No time may have passed at the first draw, so the rate is left out rather than divided by
    // zero.
    if (elapsed > 0) {
        line += "  " + ByteText(bytes / elapsed) + "/s";
    }
    if (fraction > 0 && elapsed > 0) {
        // Assumes the rest goes at the average pace so far: a quarter done after 10 seconds gives
        // 10 * 0.75 / 0.25 = 30, shown as "0:30 left".
        line += "  " + TimeText(elapsed * (1 - fraction) / fraction) + " left";
    }
    // Erases to the end of the line; a shorter text would otherwise leave the tail of the longer
    // one before it.
    line += "\x1b[K";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    m_lineShown = true;
}

void ConsoleHost::ClearLine() {
    // With no line on screen nothing is written, which keeps escape sequences out of a redirected
    // stderr.
    if (m_lineShown) {
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        m_lineShown = false;
    }
}

Answer ConsoleHost::Tell(const Message& message) {
    // The next-disk question does not end the operation: the split goes on once it is answered.
    const bool nextDisk =
        message.id == MessageId{MessageSource::Engine, static_cast<int>(EngineMessage::NextDisk)};
    // Must be set before Print, which reads it to tell damage from trouble and then resets it.
    m_damageNext = message.kind == MessageKind::Damage;
    // Only a success with a plain OK goes to stdout. The last argument is false for the next-disk
    // question, so the progress line can come back when the split goes on.
    Print(message.text, message.kind == MessageKind::Success && message.buttons == Buttons::Ok, !nextDisk);
    if (nextDisk) {
        // Only a person at a terminal can change the disk.
        if (!::isatty(STDIN_FILENO)) {
            return Answer::Cancel;
        }
        std::fputs("[Enter] OK, [Ctrl+D] Cancel: ", stderr);
        std::string line;
        // What was typed does not matter: a line read means OK, and end of input (Ctrl+D) means
        // cancel.
        return std::getline(std::cin, line) ? Answer::Ok : Answer::Cancel;
    }
    return SafeAnswer(message.buttons);
}

FileExistsAnswer ConsoleHost::AskFileExists(const std::string& path, FileExistsMode mode) {
    if (m_overwrite) {
        return mode == FileExistsMode::Split ? FileExistsAnswer::All : FileExistsAnswer::Overwrite;
    }
    // "PATH already exists; use --overwrite to replace it."
    const std::string notice = m_table ? m_table->Translate("CliFileExists")
                                       : std::string(" already exists; use --overwrite to replace it.");
    ClearLine();
    std::fprintf(stderr, "zarnik-cli: %s%s\n", EscapeControls(path).c_str(), notice.c_str());
    // This notice does not go through Print, so the failure has to be recorded here for
    // FailureStatus.
    if (m_failure == Failure::None) {
        m_failure = Failure::Trouble;
    }
    return FileExistsAnswer::Cancel;
}

std::optional<std::filesystem::path> ConsoleHost::ChooseDestinationFolder(const std::string&, std::int64_t) {
    return m_destination;
}

CompareResult ConsoleHost::ShowComparison(const std::filesystem::path& first,
                                          const std::filesystem::path& second) {
    CompareCallbacks callbacks;
    callbacks.cancelled = [this] { return CancelRequested(); };
    // The comparison's own progress: the first file's bytes compared, of the whole.
    WorkProgress work;
    work.phase = WorkPhase::Comparing;
    BeginWork(work, true);
    // The callbacks hold `work` by reference, which is sound because CompareFiles is called within
    // this function. The total is set here and reaches the progress line with the next report.
    callbacks.setMaximum = [&work](std::int64_t size) { work.total = size; };
    callbacks.progress = [this, &work](std::int64_t compared) {
        work.bytes = compared;
        work.done = compared;
        ReportProgress(work);
    };
    const CompareResult result = CompareFiles(first, second, callbacks);
    EndWork();
    // Comes after EndWork, so the verdict does not land on the progress line. The -1 stands for no
    // known position, and SayVerdict then prints no first difference.
    SayVerdict(first, second, {result, -1});
    return result;
}

void ConsoleHost::ShowCompareVerdict(const std::filesystem::path& original, const std::filesystem::path& set,
                                     const CompareVerdict& verdict) {
    SayVerdict(original, set, verdict);
}

void ConsoleHost::SayVerdict(const std::filesystem::path& first, const std::filesystem::path& second,
                             const CompareVerdict& compared) {
    const CompareResult result = compared.result;
    const char* key = CompareResultKey(result);
    // Without a table the key itself is printed.
    const std::string verdict = m_table ? m_table->Translate(key) : std::string(key);
    switch (result) {
        case CompareResult::Same:
            if (!m_quiet) {
                PrintResult(verdict + '\n');
            }
            break;
        case CompareResult::Different:
            // Printed even when quiet, unlike Same. Both go straight to PrintResult, so neither
            // counts as a message or a failure.
            PrintResult(verdict + '\n');
            if (compared.firstDifference >= 0 && m_table) {
                PrintResult(FirstDifferenceText(*m_table, compared.firstDifference) + '\n');
            }
            break;
        case CompareResult::CantOpen1:
        case CompareResult::CantOpen2: {
            // Trouble, not a verdict: the file that would not open and the system's reason.
            const std::filesystem::path& file = result == CompareResult::CantOpen1 ? first : second;
            // Without blocking: the file may be a pipe that nobody writes.
            const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            // The result says only which file would not open, so the file is opened again to get
            // the reason. If it opens this time, the error is 0 and the message names the file
            // without a reason.
            const int error = fd < 0 ? errno : 0;
            if (fd >= 0) {
                ::close(fd);
            }
            NoteFailureCause(file, error);
            Print(verdict);
            break;
        }
        default:
            Print(verdict);
            break;
    }
}

EraseAnswer ConsoleHost::AskEraseDisk(const std::string& text, bool, bool) {
    // The question is shown as a failure, and the answer is to cancel whatever was offered.
    Print(text);
    return EraseAnswer::Cancel;
}

}  // namespace zarnik::cli
