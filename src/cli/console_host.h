// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/engine/host.h"
#include "lang/translation_table.h"

namespace zarnik::cli {

// The terminal's Host: one line per message, the success notices a command ends with on
// stdout and every failure, refusal and question on stderr; questions are answered from the
// command's flags. Answers never destroy data: a name clash cancels unless overwriting was
// asked for, an erase is never chosen, and a next-disk prompt waits for Enter on a terminal
// and cancels without one. The destination chooser is answered with the folder given on the
// command line; a comparison prints its verdict on stdout.
class ConsoleHost : public Host {
public:
    explicit ConsoleHost(bool overwrite) : m_overwrite(overwrite) {}
    ~ConsoleHost() override { ClearLine(); }
    ConsoleHost(const ConsoleHost&) = delete;
    ConsoleHost& operator=(const ConsoleHost&) = delete;
    // The table whose texts the host's own lines use (the name-clash notice); optional.
    void SetTexts(const TranslationTable* table) { m_table = table; }
    // The answer to the destination chooser; without one the chooser is left (cancel).
    void SetDestination(std::filesystem::path folder) { m_destination = std::move(folder); }
    // --quiet, or results that must keep off stdout: the success notices are left out.
    void SetQuiet(bool quiet) { m_quiet = quiet; }

    // A success notice on stdout, anything else on stderr. Only the next-disk question waits
    // for the person at a terminal; every other question gets its safe answer.
    Answer Tell(const Message& message) override;
    FileExistsAnswer AskFileExists(const std::string& path, FileExistsMode mode) override;
    EraseAnswer AskEraseDisk(const std::string& text, bool continueOffered, bool eraseOffered) override;
    std::optional<std::filesystem::path> ChooseDestinationFolder(const std::string& fileName,
                                                                 std::int64_t fileSize) override;
    std::optional<std::filesystem::path> AskSaveName(const std::filesystem::path&) override {
        return std::nullopt;
    }
    // Compares two files byte for byte, with the progress line, and says the verdict.
    CompareResult ShowComparison(const std::filesystem::path& first, const std::filesystem::path& second);
    void ShowCompareVerdict(const std::filesystem::path& original, const std::filesystem::path& set,
                            const CompareVerdict& verdict) override;

    // The file and the reason of the next failure message: printed on lines of their own under it.
    void NoteFailureCause(const std::filesystem::path& file, int error) override;
    // The same for a folder: named as one.
    void NoteFailureFolder(const std::filesystem::path& folder, int error);
    // The progress line: on a terminal (stderr), unless `wanted` is false (--quiet).
    void SetProgressLine(bool wanted);
    // The line follows the whole job: percent done, bytes, rate and time left; it goes once the
    // work is finished.
    void BeginWork(const WorkProgress& start, bool watched) override;
    void ReportProgress(const WorkProgress& progress) override;
    void FinishWork() override;
    void EndWork() override;
    // Ctrl+C, SIGTERM and SIGHUP are the terminal's Cancel button once CatchInterrupt has run:
    // the running split, rebuild or compare stops at its next block and cleans up. A cancel
    // asks the whole command to stop, so the host's ClearCancel leaves it: a step that starts
    // afresh (a rebuild after its checks, a compare after the rebuild) must still see one that
    // came before it.
    bool CancelRequested() const override;
    void CatchInterrupt();

    // How many messages were shown; a command that showed one has failed or been cancelled
    // unless it was the success message.
    int messages() const { return m_messages; }

    // What the first failure shown says of the set: that it is damaged (a fault in its own
    // bytes or evidence: data that does not inflate, a portion that ends too early, a gap, a
    // checksum file that disagrees, recovery files that cannot mend it) or that something else
    // kept the command from its answer (a file the system would not open, read or create, a
    // missing folder, a refusal, a cancel). A failure with the system's reason is never damage.
    enum class Failure { None, Damage, Trouble };
    Failure FirstFailure() const { return m_failure; }
    // The exit status of a command that did not succeed: 1 when its first failure was damage,
    // else 2.
    int FailureStatus() const { return m_failure == Failure::Damage ? 1 : 2; }

private:
    using Clock = std::chrono::steady_clock;
    // One message line, its control characters written out: on stdout when it is a result,
    // else on stderr with the noted cause of the failure. A message that `ends` the operation
    // also ends its progress line.
    void Print(const std::string& text, bool result = false, bool ends = true);
    // A verdict of `first` against `second`: on stdout, or as trouble on stderr.
    void SayVerdict(const std::filesystem::path& first, const std::filesystem::path& second,
                    const CompareVerdict& verdict);
    void DrawLine();
    void ClearLine();

    bool m_overwrite;
    bool m_quiet = false;
    bool m_progressLine = false;
    bool m_lineShown = false;
    bool m_hidden = false;  // the operation has ended: no more lines until the next one shows
    bool m_started = false;
    Clock::time_point m_start;
    Clock::time_point m_lastDraw;
    std::int64_t m_range = 0;     // of the whole job
    std::int64_t m_position = 0;  // of the whole job
    std::int64_t m_counted = 0;   // bytes of the counters that were reset since the start
    std::int64_t m_counter = 0;   // the running counter
    const TranslationTable* m_table = nullptr;
    std::optional<std::filesystem::path> m_destination;
    std::filesystem::path m_causeFile;
    int m_causeError = 0;
    bool m_causeIsFolder = false;
    bool m_damageNext = false;  // the message being printed is a dialog about damage
    int m_messages = 0;
    Failure m_failure = Failure::None;
};

}  // namespace zarnik::cli
