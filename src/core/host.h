// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/compare_engine.h"

namespace zarnik {

// Buttons a message offers; the answer is one of them.
enum class Buttons { Ok, OkCancel, AbortRetry };
enum class Answer { Ok, Cancel, Abort, Retry };

// Icon of a plain message box (caption, text, buttons).
enum class BoxIcon { None, Information };
// Kind of a typed message dialog; its caption is the toolkit's caption for the kind.
enum class DialogKind { Information, Warning, Error };

enum class FileExistsMode { Build, Split };
// Rename is the middle button in build mode, All in split mode.
enum class FileExistsAnswer { Overwrite, Rename, All, Cancel };

enum class EraseAnswer { Erase, Continue, Cancel };

// The control a message is about: the window points at it (its flashing cue, on its page)
// while the message is shown.
enum class Cue { None, SplitList, Destination };

// The two bars of the progress window.
enum class Bar { First, Second };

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

    // A plain message box with a caption (the application title or an error caption).
    virtual Answer MessageBox(const std::string& text, const std::string& caption, Buttons buttons,
                              BoxIcon icon) = 0;
    // A typed message dialog with a help topic (0 for none).
    virtual Answer MessageDialog(const std::string& text, DialogKind kind, Buttons buttons,
                                 int helpTopic) = 0;
    // The file-exists question about `path`.
    virtual FileExistsAnswer AskFileExists(const std::string& path, FileExistsMode mode) = 0;
    // The erase-disk question; Continue is offered only when `continueVisible` is set.
    // `eraseOffered` is false on drives that are not removable: then only Continue
    // (when visible) and Cancel are offered.
    virtual EraseAnswer AskEraseDisk(const std::string& text, bool continueVisible, bool eraseOffered) = 0;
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
    // Points at the control the next messages are about, until called with Cue::None.
    // Hosts without such controls ignore it.
    virtual void ShowCue(Cue) {}
    // The file and the system's error number (errno) of the operation that just failed, for
    // the next message, which reports that failure in words of its own: a host may show them
    // with it. An empty path or 0 leaves that part out. The terminal prints them under the
    // message; the window shows its message alone.
    virtual void NoteFailureCause(const std::filesystem::path& /*file*/, int /*error*/) {}

    // The progress window: shown, hidden, and its speed timer stopped.
    virtual void ShowProgress() = 0;
    virtual void HideProgress() = 0;
    virtual void StopProgressTimer() = 0;
    virtual void SetProgressHeading(const std::string& text) = 0;
    virtual void SetBarLabels(const std::string& first, const std::string& second) = 0;
    virtual void SetBarRange(Bar bar, std::int64_t maximum) = 0;
    virtual void SetBarPosition(Bar bar, std::int64_t position) = 0;
    virtual void SetPortionLine(const std::string& text) = 0;
    // Bytes processed so far; the speed line divides it by the elapsed time.
    virtual void SetProgressCounter(std::int64_t bytes) = 0;
    // Panel 0 (hints) or 1 (clock) of the main window's status bar.
    virtual void SetStatusPanel(int panel, const std::string& text) = 0;
    // Disables the main window and stops its clock while busy; the reverse otherwise.
    virtual void SetMainWindowBusy(bool busy) = 0;

    // Processes pending events; long operations call it between blocks.
    virtual void Pump() = 0;
    // The cancel flag of the progress window's Cancel button.
    virtual bool CancelRequested() const = 0;
    virtual void ClearCancel() = 0;
};

}  // namespace zarnik
