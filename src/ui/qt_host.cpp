// SPDX-License-Identifier: MIT
#include "ui/qt_host.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "lang/translation_table.h"
#include "ui/erase_disk_dialog.h"
#include "ui/file_exists_dialog.h"
#include "ui/host_window.h"
#include "ui/progress_window.h"

namespace zarnik {
namespace {

// Answers a job's questions with modal dialogs and mirrors its progress into the progress window
// and the main window. A message is turned into a MessageRecord, the record into a QMessageBox,
// and the button clicked back into an Answer carried as a property on that button. Progress goes
// through m_display, which returns a mask of changed texts that showWork passes to the windows.
// BeginWork opens a job's display, ReportProgress updates it, FinishWork stops the speed timer and
// EndWork hides the progress window and frees the main one. Pump lets the event loop run in
// between, so that a Cancel click can reach the flag CancelRequested reads.
constexpr auto kPumpInterval = std::chrono::milliseconds(30);

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

const char* const kAnswerProperty = "zarnikAnswer";
const char* const kHelpProperty = "zarnikHelp";

// The box owns the returned button. Its Answer travels as an int property, which showMessage casts
// back, so no mapping from toolkit button codes to answers is needed.
QPushButton* AddButton(QMessageBox& box, QMessageBox::StandardButton standard, Answer answer,
                       const char* name) {
    QPushButton* button = box.addButton(standard);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty(kAnswerProperty, static_cast<int>(answer));
    return button;
}

// The toolkit's standard buttons: their words follow the toolkit's translation of the
// active language.
void AddButtons(QMessageBox& box, Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok: {
            QPushButton* ok = AddButton(box, QMessageBox::Ok, Answer::Ok, "OKButton");
            box.setDefaultButton(ok);
            // Set explicitly because makeBox may add a Help button later: with two buttons and no
            // rejecting one, Qt could not pick an escape button by itself.
            box.setEscapeButton(ok);
            break;
        }
        case Buttons::OkCancel: {
            QPushButton* ok = AddButton(box, QMessageBox::Ok, Answer::Ok, "OKButton");
            QPushButton* cancel = AddButton(box, QMessageBox::Cancel, Answer::Cancel, "CancelButton");
            box.setDefaultButton(ok);
            box.setEscapeButton(cancel);
            break;
        }
        case Buttons::AbortRetry: {
            QPushButton* abort = AddButton(box, QMessageBox::Abort, Answer::Abort, "AbortButton");
            QPushButton* retry = AddButton(box, QMessageBox::Retry, Answer::Retry, "RetryButton");
            // Enter tries again, while Escape or closing the box gives up.
            box.setDefaultButton(retry);
            box.setEscapeButton(abort);
            break;
        }
    }
}

}  // namespace

// The windows are borrowed, not owned. The table is kept by reference here and handed to
// m_display, so it must outlive the host.
QtHost::QtHost(const TranslationTable& table, HostWindow* window, ProgressWindow* progress,
               FileExistsDialog* fileExists, EraseDiskDialog* eraseDisk, QWidget* dialogParent,
               HelpOpener openHelp)
    : m_table(table),
      m_window(window),
      m_progress(progress),
      m_fileExists(fileExists),
      m_eraseDisk(eraseDisk),
      m_dialogParent(dialogParent),
      m_openHelp(std::move(openHelp)),
      m_display(table) {}

QString QtHost::dialogCaption(DialogKind kind) const {
    switch (kind) {
        case DialogKind::Information:
            return FromUtf8(m_table.Translate("CaptionInformation"));
        case DialogKind::Warning:
            return FromUtf8(m_table.Translate("CaptionWarning"));
        case DialogKind::Error:
            return FromUtf8(m_table.Translate("CaptionError"));
    }
    // A kind outside the cases above gets an empty caption.
    return {};
}

MessageRecord QtHost::recordOf(const Message& message, const MessageLook& look) const {
    MessageRecord record;
    record.text = FromUtf8(message.text);
    record.buttons = message.buttons;
    // Only one side of the record is filled: a box keeps helpTopic 0 and so never gets a Help
    // button, and a typed dialog keeps BoxIcon::None because its icon follows from dialogKind.
    if (look.form == MessageForm::Box) {
        record.kind = MessageRecord::Kind::Box;
        record.caption = FromUtf8(CaptionText(look.caption, message.texts));
        record.icon = look.icon;
    } else {
        record.kind = MessageRecord::Kind::Dialog;
        record.caption = dialogCaption(look.kind);
        record.dialogKind = look.kind;
        record.helpTopic = static_cast<int>(look.helpTopic);
    }
    return record;
}

Answer QtHost::Tell(const Message& message) {
    return tellAs(message, LookOf(message.id));
}

Answer QtHost::tellAs(const Message& message, const MessageLook& look) {
    // Decided once and used twice, so the cue is cleared after the answer exactly when it was
    // shown before the question.
    const bool cue = look.form == MessageForm::Dialog && look.cue != Cue::None && m_window;
    if (cue) {
        m_window->showCue(look.cue);
    }
    const Answer answer = showMessage(recordOf(message, look));
    if (cue) {
        m_window->showCue(Cue::None);
    }
    return answer;
}

std::unique_ptr<QMessageBox> QtHost::makeBox(const MessageRecord& record) const {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    if (record.kind == MessageRecord::Kind::Box) {
        icon = record.icon == BoxIcon::Information ? QMessageBox::Information : QMessageBox::NoIcon;
    } else if (record.dialogKind == DialogKind::Information) {
        icon = QMessageBox::Information;
    } else if (record.dialogKind == DialogKind::Warning) {
        icon = QMessageBox::Warning;
    } else {
        icon = QMessageBox::Critical;
    }
    // Without a parent of its own the box stands over the modal window in front (the
    // destination chooser or the search results refusing a choice), if there is one.
    QWidget* parent = m_dialogParent ? m_dialogParent : QApplication::activeModalWidget();
    // Created with NoButton so that the answer buttons come from AddButtons alone, each with its
    // Answer attached.
    auto box =
        std::make_unique<QMessageBox>(icon, record.caption, record.text, QMessageBox::NoButton, parent);
    box->setObjectName(record.kind == MessageRecord::Kind::Box ? QStringLiteral("MessageBox")
                                                               : QStringLiteral("MessageDialog"));
    AddButtons(*box, record.buttons);
    // A typed dialog that offers to go on past a fault (a checksum file that cannot be used)
    // goes on only when the person chooses OK: Enter answers with the safe button.
    if (record.kind == MessageRecord::Kind::Dialog && record.buttons == Buttons::OkCancel) {
        // Replaces the OK default set by AddButtons, so it has to come after that call; Escape
        // stays on Cancel.
        box->setDefaultButton(QMessageBox::Cancel);
    }
    // Topic 0 means no help. Testing m_openHelp here is what lets showMessage call it without a
    // test, since a help button exists only when there is an opener.
    if (record.kind == MessageRecord::Kind::Dialog && record.helpTopic != 0 && m_openHelp) {
        QPushButton* help = box->addButton(QMessageBox::Help);
        help->setObjectName(QStringLiteral("HelpButton"));
        help->setProperty(kHelpProperty, true);
    }
    return box;
}

Answer QtHost::showMessage(const MessageRecord& record) {
    const std::unique_ptr<QMessageBox> box = makeBox(record);
    // A message box closes on any button; Help opens the topic and brings the same
    // question back, so the user still has to answer it.
    for (;;) {
        box->exec();
        const QAbstractButton* clicked = box->clickedButton();
        if (clicked == nullptr) {
            // The box ended without a button being recorded, so the answer is derived from the
            // button set.
            return SafeAnswer(record.buttons);
        }
        // An answer button lacks the help property; the invalid QVariant read from it converts to
        // false.
        if (!clicked->property(kHelpProperty).toBool()) {
            const QVariant answer = clicked->property(kAnswerProperty);
            return answer.isValid() ? static_cast<Answer>(answer.toInt()) : SafeAnswer(record.buttons);
        }
        m_openHelp(record.helpTopic);
    }
}

FileExistsAnswer QtHost::AskFileExists(const std::string& path, FileExistsMode mode) {
    // Without a dialog to ask, the question counts as cancelled, never as consent.
    return m_fileExists ? m_fileExists->ask(FromUtf8(path), mode) : FileExistsAnswer::Cancel;
}

EraseAnswer QtHost::AskEraseDisk(const std::string& text, bool continueOffered, bool eraseOffered) {
    return m_eraseDisk ? m_eraseDisk->ask(FromUtf8(text), continueOffered, eraseOffered)
                       : EraseAnswer::Cancel;
}

// Paths the windows hand back are file names as Qt decoded them: encodeName gives the file
// system's bytes back.
std::optional<std::filesystem::path> QtHost::ChooseDestinationFolder(const std::string& fileName,
                                                                     std::int64_t fileSize) {
    if (!m_window) {
        return std::nullopt;
    }
    const std::optional<QString> folder = m_window->chooseDestinationFolder(FromUtf8(fileName), fileSize);
    if (!folder) {
        return std::nullopt;
    }
    return std::filesystem::path(QFile::encodeName(*folder).toStdString());
}

std::optional<std::filesystem::path> QtHost::AskSaveName(const std::filesystem::path& proposed) {
    const QString chosen = m_window ? m_window->askSaveName(QFile::decodeName(proposed.c_str())) : QString();
    // An empty name covers both a missing window and a chooser that returned nothing.
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(QFile::encodeName(chosen).toStdString());
}

void QtHost::ShowCompareVerdict(const std::filesystem::path& original, const std::filesystem::path& set,
                                const CompareVerdict& verdict) {
    if (m_window) {
        m_window->showCompareVerdict(original, set, verdict);
    }
}

void QtHost::BeginWork(const WorkProgress& start, bool watched) {
    // The first texts and bar values are set before the window is shown, so it does not open with
    // those of an earlier job.
    showWork(m_display.Begin(start, watched));
    if (watched && m_progress) {
        m_progress->layoutProgress();
        m_progress->showProgress();
    }
    if (m_window) {
        if (watched) {
            m_window->progressShown(true);
        }
        m_window->setBusy(true);
    }
}

void QtHost::ReportProgress(const WorkProgress& progress) {
    showWork(m_display.Report(progress));
}

void QtHost::showWork(unsigned changed) {
    // The mask guards only the texts. Bars and counter have no flag and are passed on at each
    // report, so with changed == 0 the bars still move.
    if (m_window && (changed & WorkDisplay::PortionCount) != 0) {
        m_window->setStatusPanel(1, FromUtf8(m_display.portionCount));
    }
    if (m_window && (changed & WorkDisplay::StatusHint) != 0) {
        m_window->setStatusPanel(0, FromUtf8(m_display.inProgress));
    }
    if (!m_progress) {
        return;
    }
    if ((changed & WorkDisplay::Heading) != 0) {
        m_progress->setHeading(FromUtf8(m_display.heading));
    }
    if ((changed & WorkDisplay::Labels) != 0) {
        m_progress->setBarLabels(FromUtf8(m_display.firstLabel), FromUtf8(m_display.secondLabel));
    }
    if ((changed & WorkDisplay::PortionLine) != 0) {
        m_progress->setPortionLine(FromUtf8(m_display.portionLine));
    }
    for (const Bar bar : {Bar::First, Bar::Second}) {
        const int i = bar == Bar::First ? 0 : 1;
        // A new range goes in before the position, so that the position is set against the maximum
        // it belongs to.
        if (m_progress->barMaximum(bar) != m_display.range[i]) {
            m_progress->setBarRange(bar, m_display.range[i]);
        }
        m_progress->setBarPosition(bar, m_display.position[i]);
    }
    m_progress->setCounter(m_display.bytes);
}

void QtHost::FinishWork() {
    if (m_progress) {
        // Only the timer stops; the main window stays busy until EndWork.
        m_progress->stopTimer();
    }
}

void QtHost::EndWork() {
    if (m_progress) {
        m_progress->hideProgress();
    }
    if (m_window) {
        // EndWork is not told whether the job was watched, so this call is also made for a job
        // that never showed the progress window.
        m_window->progressShown(false);
        m_window->setBusy(false);
    }
}

void QtHost::Pump() {
    const auto now = std::chrono::steady_clock::now();
    // After a pump at 0 ms, calls at 10 and 29 ms return at once and one at 30 ms runs.
    if (now - m_lastPump < kPumpInterval) {
        return;
    }
    // Stored before the events are processed, so a Pump called from one of their handlers within
    // the interval returns instead of nesting. The interval thus counts from the start of
    // processing: if that takes 50 ms, the next call pumps immediately.
    m_lastPump = now;
    QCoreApplication::processEvents();
}

bool QtHost::CancelRequested() const {
    return m_progress ? m_progress->cancelRequested() : m_cancel;
}

void QtHost::ClearCancel() {
    if (m_progress) {
        m_progress->clearCancel();
    }
    m_cancel = false;
}

}  // namespace zarnik
