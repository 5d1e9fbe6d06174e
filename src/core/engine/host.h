// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/rebuild/compare_engine.h"

namespace zarnik {

class TranslationTable;

// The answers a message offers; the answer is one of them.
enum class Buttons { Ok, OkCancel, AbortRetry };
enum class Answer { Ok, Cancel, Abort, Retry };

// Which table a message is a row of: the engines' (core/engine_messages.h), the commands'
// (commands/messages.h), or one of the windows' own (ui/window_messages.h).
enum class MessageSource { Engine, Command, Window, Chooser };

// A message: the row it is, by its table and its place there.
struct MessageId {
    MessageSource source;
    int index;
    friend bool operator==(const MessageId&, const MessageId&) = default;
};

// What a message says of the work: that it ended as asked; that something kept it from its
// answer (a refusal, a file the system would not open, read or create, a cancel, a question);
// or that the set's own bytes or evidence are at fault.
enum class MessageKind { Success, Trouble, Damage };

// What is reported or asked: which message, its text in the active language with its data
// (a number, a name) put in, and the answers offered. `texts` is the table the text comes
// from, so that a host can say anything else of it in the same language.
struct Message {
    MessageId id;
    std::string text;
    MessageKind kind = MessageKind::Trouble;
    Buttons buttons = Buttons::Ok;
    const TranslationTable* texts = nullptr;
};

enum class FileExistsMode { Build, Split };
// Rename is the middle button in build mode, All in split mode.
enum class FileExistsAnswer { Overwrite, Rename, All, Cancel };

enum class EraseAnswer { Erase, Continue, Cancel };

// What a job is doing.
enum class WorkPhase { Splitting, Compressing, Rebuilding, Comparing, Verifying, Repairing, MakingRecovery };

// Where a job stands: `done` of `total` for the whole job, `portionDone` of `portionTotal` for
// the portion (or file) at hand, in the job's own units (bytes, or parts of a hundred where
// several steps share one scale); `bytes` processed so far, from which a host reckons the rate;
// `portion` the number of the portion at hand, 0 once none is.
struct WorkProgress {
    WorkPhase phase = WorkPhase::Splitting;
    std::int64_t done = 0;
    std::int64_t total = 0;
    std::int64_t portionDone = 0;
    std::int64_t portionTotal = 0;
    std::int64_t bytes = 0;
    std::int64_t portion = 0;
};

// The answer that changes nothing: what a message closed some other way than by a button,
// or left unanswered, stands for.
inline Answer SafeAnswer(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::OkCancel:
            return Answer::Cancel;
        case Buttons::AbortRetry:
            return Answer::Abort;
    }
    return Answer::Cancel;
}

// Everything an engine needs from the person in front of the screen. The windows,
// the terminal and the tests each provide one; engines never open a window themselves.
class Host {
public:
    virtual ~Host() = default;

    // Says `message` and returns the answer chosen (the safe one where nobody chooses).
    virtual Answer Tell(const Message& message) = 0;
    // The file-exists question about `path`.
    virtual FileExistsAnswer AskFileExists(const std::string& path, FileExistsMode mode) = 0;
    // The erase-disk question; Continue is offered only when `continueOffered` is set.
    // `eraseOffered` is false on drives that are not removable: then only Continue
    // (when offered) and Cancel are offered.
    virtual EraseAnswer AskEraseDisk(const std::string& text, bool continueOffered, bool eraseOffered) = 0;
    // The destination-folder chooser of a rebuild, for the file `fileName` (display text) of
    // `fileSize` bytes: the chosen folder, or nothing when the person left it without one.
    virtual std::optional<std::filesystem::path> ChooseDestinationFolder(const std::string& fileName,
                                                                         std::int64_t fileSize) = 0;
    // The save dialog of a Rename, opened on `proposed` (the destination folder and the
    // original's name): the file chosen there, or nothing when it was dismissed.
    virtual std::optional<std::filesystem::path> AskSaveName(const std::filesystem::path& proposed) = 0;
    // Shows the verdict of a set held against its original as it was rebuilt (the compare
    // window): `original` is the file the header names, `set` the set's first portion. Returns
    // once the person is done with it.
    virtual void ShowCompareVerdict(const std::filesystem::path& original, const std::filesystem::path& set,
                                    const CompareVerdict& verdict) = 0;
    // The file and the system's error number (errno) of the operation that just failed, for
    // the next message, which reports that failure in words of its own: a host may show them
    // with it. An empty path or 0 leaves that part out. The terminal prints them under the
    // message; the window shows its message alone.
    virtual void NoteFailureCause(const std::filesystem::path& /*file*/, int /*error*/) {}

    // The work an engine does, as it goes: a job begins (`watched` when the person asked to
    // follow it), reports where it stands as often as it likes, finishes (what it says next is
    // about the work done) and ends.
    virtual void BeginWork(const WorkProgress& start, bool watched) = 0;
    virtual void ReportProgress(const WorkProgress& progress) = 0;
    virtual void FinishWork() = 0;
    virtual void EndWork() = 0;

    // Processes pending events; long operations call it between blocks. A host without an
    // event loop has none.
    virtual void Pump() {}
    // Whether the person asked to stop the running job (the progress window's Cancel button,
    // the terminal's Ctrl+C). A new job clears an earlier request, where the host lets it.
    virtual bool CancelRequested() const = 0;
    virtual void ClearCancel() {}
};

}  // namespace zarnik
