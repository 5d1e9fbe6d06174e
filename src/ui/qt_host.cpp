#include "ui/qt_host.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include "lang/translation_table.h"
#include "ui/erase_disk_dialog.h"
#include "ui/file_exists_dialog.h"
#include "ui/host_window.h"
#include "ui/progress_window.h"

namespace zarnik {
namespace {

constexpr auto kPumpInterval = std::chrono::milliseconds(30);

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

bool French(const TranslationTable& table) {
    return table.ActiveLanguage() == 1;
}

// The standard buttons in the active language: Qt's own words follow its translator,
// which this program does not load; the two languages are the table's.
struct ButtonSet {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* abort = nullptr;
    QPushButton* retry = nullptr;
};

ButtonSet AddButtons(QMessageBox& box, Buttons buttons, bool french) {
    ButtonSet set;
    switch (buttons) {
        case Buttons::Ok:
            set.ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            box.setDefaultButton(set.ok);
            box.setEscapeButton(set.ok);
            break;
        case Buttons::OkCancel:
            set.ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            set.cancel = box.addButton(french ? QStringLiteral("Annuler") : QStringLiteral("Cancel"),
                                       QMessageBox::RejectRole);
            box.setDefaultButton(set.ok);
            box.setEscapeButton(set.cancel);
            break;
        case Buttons::AbortRetry:
            set.abort = box.addButton(french ? QStringLiteral("Abandonner") : QStringLiteral("Abort"),
                                      QMessageBox::RejectRole);
            set.retry = box.addButton(french ? QStringLiteral("Réessayer") : QStringLiteral("Retry"),
                                      QMessageBox::AcceptRole);
            box.setDefaultButton(set.retry);
            box.setEscapeButton(set.abort);
            break;
    }
    return set;
}

Answer AnswerOf(const QMessageBox& box, const ButtonSet& set, Buttons buttons) {
    const auto* clicked = box.clickedButton();
    if (clicked == set.ok) {
        return Answer::Ok;
    }
    if (clicked == set.retry) {
        return Answer::Retry;
    }
    if (clicked == set.abort) {
        return Answer::Abort;
    }
    if (clicked == set.cancel) {
        return Answer::Cancel;
    }
    // Closed some other way: the answer that changes nothing.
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

}  // namespace

QtHost::QtHost(const TranslationTable& table, HostWindow* window, ProgressWindow* progress,
               FileExistsDialog* fileExists, EraseDiskDialog* eraseDisk, QWidget* dialogParent,
               HelpOpener openHelp)
    : m_table(table),
      m_window(window),
      m_progress(progress),
      m_fileExists(fileExists),
      m_eraseDisk(eraseDisk),
      m_dialogParent(dialogParent),
      m_openHelp(std::move(openHelp)) {}

QString QtHost::dialogCaption(DialogKind kind) const {
    const bool french = French(m_table);
    switch (kind) {
        case DialogKind::Information:
            return QStringLiteral("Information");
        case DialogKind::Warning:
            return french ? QStringLiteral("Avertissement") : QStringLiteral("Warning");
        case DialogKind::Error:
            return french ? QStringLiteral("Erreur") : QStringLiteral("Error");
    }
    return {};
}

Answer QtHost::MessageBox(const std::string& text, const std::string& caption, Buttons buttons,
                          BoxIcon icon) {
    MessageRecord record;
    record.kind = MessageRecord::Kind::Box;
    record.text = FromUtf8(text);
    record.caption = FromUtf8(caption);
    record.buttons = buttons;
    record.icon = icon;
    return m_interceptor ? m_interceptor(record) : ShowBox(record);
}

Answer QtHost::MessageDialog(const std::string& text, DialogKind kind, Buttons buttons, int helpTopic) {
    MessageRecord record;
    record.kind = MessageRecord::Kind::Dialog;
    record.text = FromUtf8(text);
    record.caption = dialogCaption(kind);
    record.buttons = buttons;
    record.dialogKind = kind;
    record.helpTopic = helpTopic;
    return m_interceptor ? m_interceptor(record) : ShowDialog(record);
}

Answer QtHost::ShowBox(const MessageRecord& record) {
    QMessageBox box(record.icon == BoxIcon::Information ? QMessageBox::Information : QMessageBox::NoIcon,
                    record.caption, record.text, QMessageBox::NoButton, m_dialogParent);
    box.setObjectName(QStringLiteral("MessageBox"));
    const ButtonSet set = AddButtons(box, record.buttons, French(m_table));
    box.exec();
    return AnswerOf(box, set, record.buttons);
}

Answer QtHost::ShowDialog(const MessageRecord& record) {
    QMessageBox::Icon icon = QMessageBox::Information;
    if (record.dialogKind == DialogKind::Warning) {
        icon = QMessageBox::Warning;
    } else if (record.dialogKind == DialogKind::Error) {
        icon = QMessageBox::Critical;
    }
    QMessageBox box(icon, record.caption, record.text, QMessageBox::NoButton, m_dialogParent);
    box.setObjectName(QStringLiteral("MessageDialog"));
    const ButtonSet set = AddButtons(box, record.buttons, French(m_table));
    QPushButton* help = nullptr;
    if (record.helpTopic != 0 && m_openHelp) {
        help = box.addButton(French(m_table) ? QStringLiteral("Aide") : QStringLiteral("Help"),
                             QMessageBox::HelpRole);
    }
    // A message box closes on any button; Help opens the topic and brings the same
    // question back, so the user still has to answer it.
    for (;;) {
        box.exec();
        if (help == nullptr || box.clickedButton() != help) {
            break;
        }
        m_openHelp(record.helpTopic);
    }
    return AnswerOf(box, set, record.buttons);
}

FileExistsAnswer QtHost::AskFileExists(const std::string& path, FileExistsMode mode) {
    if (m_fileExistsInterceptor) {
        return m_fileExistsInterceptor(FromUtf8(path), mode);
    }
    return m_fileExists ? m_fileExists->ask(FromUtf8(path), mode) : FileExistsAnswer::Cancel;
}

EraseAnswer QtHost::AskEraseDisk(const std::string& text, bool continueVisible, bool eraseOffered) {
    if (m_eraseInterceptor) {
        return m_eraseInterceptor(FromUtf8(text), continueVisible, eraseOffered);
    }
    return m_eraseDisk ? m_eraseDisk->ask(FromUtf8(text), continueVisible, eraseOffered)
                       : EraseAnswer::Cancel;
}

void QtHost::ShowProgress() {
    if (m_progress) {
        m_progress->layoutProgress();
        m_progress->showProgress();
    }
}

void QtHost::HideProgress() {
    if (m_progress) {
        m_progress->hideProgress();
    }
}

void QtHost::StopProgressTimer() {
    if (m_progress) {
        m_progress->stopTimer();
    }
}

void QtHost::SetProgressHeading(const std::string& text) {
    if (m_progress) {
        m_progress->setHeading(FromUtf8(text));
    }
}

void QtHost::SetBarLabels(const std::string& first, const std::string& second) {
    if (m_progress) {
        m_progress->setBarLabels(FromUtf8(first), FromUtf8(second));
    }
}

void QtHost::SetBarRange(Bar bar, std::int64_t maximum) {
    if (m_progress) {
        m_progress->setBarRange(bar, maximum);
    }
}

void QtHost::SetBarPosition(Bar bar, std::int64_t position) {
    if (m_progress) {
        m_progress->setBarPosition(bar, position);
    }
}

void QtHost::SetPortionLine(const std::string& text) {
    if (m_progress) {
        m_progress->setPortionLine(FromUtf8(text));
    }
}

void QtHost::SetProgressCounter(std::int64_t bytes) {
    if (m_progress) {
        m_progress->setCounter(bytes);
    }
}

void QtHost::SetStatusPanel(int panel, const std::string& text) {
    if (m_window) {
        m_window->setStatusPanel(panel, FromUtf8(text));
    }
}

void QtHost::SetMainWindowBusy(bool busy) {
    if (m_window) {
        m_window->setBusy(busy);
    }
}

void QtHost::Pump() {
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastPump < kPumpInterval) {
        return;
    }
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
