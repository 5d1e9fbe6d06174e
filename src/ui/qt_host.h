// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "core/engine/host.h"
#include "ui/message_looks.h"
#include "ui/work_display.h"

class QMessageBox;
class QWidget;

namespace zarnik {

class EraseDiskDialog;
class FileExistsDialog;
class HostWindow;
class ProgressWindow;
class TranslationTable;

// One message as the window layer shows it.
struct MessageRecord {
    enum class Kind { Box, Dialog };
    Kind kind = Kind::Box;
    QString text;
    QString caption;  // for a typed dialog: the caption of its kind in the active language
    Buttons buttons = Buttons::Ok;
    BoxIcon icon = BoxIcon::None;
    DialogKind dialogKind = DialogKind::Information;
    int helpTopic = 0;
};

// The Host of the desktop program: real message boxes, typed dialogs with a Help button,
// the file-exists and erase-disk dialogs, the progress window and the main window's status
// bar and busy state. Any window may be null (tests); its calls are then dropped.
class QtHost : public Host {
public:
    using HelpOpener = std::function<void(int topic)>;

    QtHost(const TranslationTable& table, HostWindow* window, ProgressWindow* progress,
           FileExistsDialog* fileExists, EraseDiskDialog* eraseDisk, QWidget* dialogParent,
           HelpOpener openHelp);

    // The caption of a typed dialog of this kind in the active language.
    QString dialogCaption(DialogKind kind) const;
    // The box or typed dialog as it would be shown, not yet shown (tests look at it). Typed
    // dialogs with a help topic carry a Help button ("HelpButton").
    std::unique_ptr<QMessageBox> makeBox(const MessageRecord& record) const;

    // The message as its look says (ui/message_looks.h): a box, or a typed dialog that points at
    // its control while it is shown.
    Answer Tell(const Message& message) override;
    // The same with the look given.
    Answer tellAs(const Message& message, const MessageLook& look);
    // The record of `message` as it would be shown with `look`.
    MessageRecord recordOf(const Message& message, const MessageLook& look) const;
    FileExistsAnswer AskFileExists(const std::string& path, FileExistsMode mode) override;
    EraseAnswer AskEraseDisk(const std::string& text, bool continueOffered, bool eraseOffered) override;
    std::optional<std::filesystem::path> ChooseDestinationFolder(const std::string& fileName,
                                                                 std::int64_t fileSize) override;
    std::optional<std::filesystem::path> AskSaveName(const std::filesystem::path& proposed) override;
    void ShowCompareVerdict(const std::filesystem::path& original, const std::filesystem::path& set,
                            const CompareVerdict& verdict) override;

    // A job disables the main window and stops its clock; a watched one shows the progress
    // window, which stands in for the main window until the job ends.
    void BeginWork(const WorkProgress& start, bool watched) override;
    void ReportProgress(const WorkProgress& progress) override;
    // The speed line stops; the progress window stays behind the job's last messages.
    void FinishWork() override;
    void EndWork() override;

    // Processes pending events, at most once every 30 ms, so that it never slows a job.
    void Pump() override;
    bool CancelRequested() const override;
    void ClearCancel() override;

protected:
    // Shows the box or typed dialog modally and returns the button chosen (a Help button
    // opens its topic and asks again).
    virtual Answer showMessage(const MessageRecord& record);

private:
    // Passes what a report `changed` on to the windows.
    void showWork(unsigned changed);

    const TranslationTable& m_table;
    HostWindow* m_window;
    ProgressWindow* m_progress;
    FileExistsDialog* m_fileExists;
    EraseDiskDialog* m_eraseDisk;
    QWidget* m_dialogParent;
    HelpOpener m_openHelp;
    WorkDisplay m_display;
    bool m_cancel = false;  // used only when there is no progress window
    std::chrono::steady_clock::time_point m_lastPump{};
};

}  // namespace zarnik
