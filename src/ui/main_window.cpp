// SPDX-License-Identifier: MIT
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

#include "ui/compare_window.h"
#include "ui/dest_chooser.h"
#include "ui/help_window.h"
#include "ui/named_widget.h"
#include "ui/page_scroller.h"
#include "ui/pages/config_page.h"
#include "ui/pages/file_list_page.h"
#include "ui/pages/flashing_cue.h"
#include "ui/pages/hints.h"
#include "ui/pages/split_page.h"
#include "ui/pages/window_chrome.h"
#include "ui/search_dialog.h"
#include "ui/search_results_window.h"
#include "ui/window_messages.h"
#include "zarnik_version.h"

namespace zarnik {
namespace {

// The window's own hint, in the active language: shown for every control that has none.
QString BannerHint(int language) {
    // Short enough for the hint panel at the window's smallest width.
    return language == 1
               ? QStringLiteral("Zarnik " ZARNIK_VERSION " : scinder, reconstruire et comparer des fichiers")
               : QStringLiteral("Zarnik " ZARNIK_VERSION ": split, rebuild and compare files");
}

}  // namespace

MainWindow::MainWindow(TranslationTable& table, Drives& drives, QWidget* parent)
    : QMainWindow(parent), m_table(table), m_drives(drives) {
    setObjectName(QStringLiteral("TForm1"));
    setAcceptDrops(true);
    setWindowTitle(QStringLiteral("Zarnik"));
    // A text missing from the table is reported in a box captioned "LangError".
    m_table.SetNotFoundHandler([this](const std::string& id, std::string&) {
        if (m_host) {
            ShowMessage(*m_host, m_table, WindowMessage::MissingText, id);
        } else {
            m_waitingLangErrors << QString::fromStdString(id);
        }
    });

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pages = MakeNamed<QTabWidget>(nullptr, "PageControl1");
    m_split = new SplitPage(m_table);
    m_rebuild = new FileListPage(FileListPage::kRebuild, m_table, m_fileOrder);
    m_compare = new FileListPage(FileListPage::kCompare, m_table, m_fileOrder);
    m_rebuild->setDrives(&m_drives);
    m_compare->setDrives(&m_drives);
    m_config = new ConfigPage(m_table);
    for (QWidget* page : std::initializer_list<QWidget*>{m_split, m_rebuild, m_compare, m_config}) {
        m_pages->addTab(page, QString());
    }
    m_chrome = new WindowChrome(m_table, this);
    column->addWidget(m_chrome->coolBar());
    // Where the screen holds less than the pages need, the pages scroll instead of squeezing
    // their controls together; the window asks for their whole size wherever it can.
    m_pageScroller = new PageScroller(central);
    m_pageScroller->setObjectName(QStringLiteral("PageScroller"));
    m_pageScroller->setWidget(m_pages);
    column->addWidget(m_pageScroller, 1);
    setCentralWidget(central);
    m_chrome->buildMenus();
    m_chrome->buildStatusBar();
    m_cue = new FlashingCue(
        this, [this] { return m_chrome->items().cues->isChecked() && !m_chrome->items().bars->isChecked(); });
    connectSignals();
    setMinimumSize(kSmallestWidth, kSmallestHeight);

    // Hints follow the mouse.
    qApp->installEventFilter(this);
    m_chrome->clockTimer()->start();
    m_chrome->showTime();
}

MainWindow::~MainWindow() {
    // The handler captured this, and the table belongs to the caller and can outlive the window.
    // Left in place, the next missing text would call into a destroyed object.
    m_table.SetNotFoundHandler(nullptr);
}

void MainWindow::setHost(Host* host) {
    m_host = host;
    if (m_host) {
        const QStringList waiting = std::exchange(m_waitingLangErrors, {});
        for (const QString& id : waiting) {
            ShowMessage(*m_host, m_table, WindowMessage::MissingText, id.toStdString());
        }
    }
}

QString MainWindow::T(const char* key) const {
    return QString::fromStdString(m_table.Translate(key));
}

QString MainWindow::ShortHint(const QString& hint) {
    // The namespace has to be named: a plain ShortHint would find this member and call itself
    // without end. The same holds for LongHint below.
    return zarnik::ShortHint(hint);
}

QString MainWindow::LongHint(const QString& hint) {
    return zarnik::LongHint(hint);
}

QString MainWindow::hintFor(const QWidget* widget) const {
    // The climb stops before the main window itself, and a null widget, such as the missing parent
    // of a top-level one, goes straight to the banner.
    for (const QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        const QString hint = zarnik::LongHint(HintOf(w));
        if (!hint.isEmpty()) {
            return hint;
        }
    }
    return BannerHint(m_table.ActiveLanguage());
}

void MainWindow::DisplayHint(const QWidget* widget) {
    setStatusPanel(0, hintFor(widget));
}

const QString& MainWindow::selectedSourceName() const {
    return m_split->chosenName();
}

std::int64_t MainWindow::portionSize() const {
    return m_config->portionSize();
}

// ---- Events ----

bool MainWindow::event(QEvent* event) {
    // Hints go to status panel 0 through DisplayHint, never as a status-bar message that
    // would cover the panels.
    if (event->type() == QEvent::StatusTip) {
        return true;
    }
    if (fitsOnScreen(event)) {
        return true;
    }
    return QMainWindow::event(event);
}

// Installed on the application, so it sees events of other windows too. isAncestorOf is true only
// within the same window, which leaves out dialogs even when they are children of this one. The
// result comes from the base class, so the events handled here still reach their widgets.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && (widget == this || isAncestorOf(widget))) {
        switch (event->type()) {
            case QEvent::Resize:
                // The visible page changed size (the window or the tool bar did): the pages
                // follow it, whatever order the toolkit settles the window's parts in.
                if (widget == m_pages->currentWidget() && !m_inLayout) {
                    // m_inLayout keeps a layout pass that itself resizes the page from starting
                    // another one.
                    layoutPages();
                }
                break;
            case QEvent::Show:
                for (int i = 0; i < 3; ++i) {
                    // A flag once set stays set, even after its page is hidden again.
                    m_panelShown[i] = m_panelShown[i] || widget == treePanel(i);
                }
                break;
            case QEvent::Enter:
                DisplayHint(widget);
                break;
            case QEvent::Leave:
                // Moving from a child back onto its parent sends the parent no Enter, since the
                // pointer never left it. The parent's hint is therefore put back on the child's
                // Leave.
                if (widget != this) {
                    DisplayHint(widget->parentWidget());
                }
                break;
            default:
                break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    onResized();
}

QPushButton* MainWindow::pageDefaultButton() const {
    QWidget* page = m_pages->currentWidget();
    if (page == m_split) {
        return m_split->splitButton();
    }
    // The cast below is valid because both members are FileListPage. Whatever is not one of the
    // first three pages counts as the Config page.
    if (page == m_rebuild || page == m_compare) {
        return static_cast<FileListPage*>(page)->commandButton();
    }
    return m_config->aboutButton();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A focused button takes the key itself; otherwise the page's default button.
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        QPushButton* target = focused && isAncestorOf(focused) ? focused : pageDefaultButton();
        if (target->isEnabled()) {
            target->click();
        }
        // The key is used up even when the target is disabled, so it goes no further.
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// ---- Host side ----

void MainWindow::setStatusPanel(int panel, const QString& text) {
    m_chrome->setStatusPanel(panel, text);
}

QString MainWindow::statusPanel(int panel) const {
    return m_chrome->statusPanel(panel);
}

// No count is kept: one call with false ends the busy state, however many calls with true came
// before.
void MainWindow::setBusy(bool busy) {
    setEnabled(!busy);
    if (busy) {
        m_chrome->clockTimer()->stop();
    } else {
        m_chrome->clockTimer()->start();
    }
}

bool MainWindow::clockRunning() const {
    return m_chrome->clockTimer()->isActive();
}

// ---- Flashing cue ----

void MainWindow::startCue(const QString& target) {
    m_cue->start(target);
}

void MainWindow::stopCue() {
    m_cue->stop();
}

bool MainWindow::cueBlanked(const QWidget* target) const {
    return m_cue->blanked(target);
}

// Works as a pair of calls: a cue switches the page and starts the flashing, and Cue::None undoes
// both. A second cue without Cue::None in between would overwrite the page to return to.
void MainWindow::showCue(Cue cue) {
    if (cue == Cue::None) {
        if (!m_cueControl) {
            return;
        }
        // Stopping comes first, so that no later blink can blank the control after show() has made
        // it visible.
        stopCue();
        m_cueControl->show();
        m_cueControl = nullptr;
        showPageQuietly(m_cueReturnPage);
        QApplication::processEvents();
        return;
    }
    // The message is about a control: its page is shown and the control flashes meanwhile.
    const bool list = cue == Cue::SplitList;
    m_cueReturnPage = m_pages->currentWidget();
    showPageQuietly(list ? static_cast<QWidget*>(m_split) : static_cast<QWidget*>(m_config));
    QApplication::processEvents();
    startCue(list ? QStringLiteral("ListView1") : QStringLiteral("GroupBox4"));
    // startCue goes by object name. The pointer kept here lets Cue::None show the control again,
    // and a non-null value marks a cue as running.
    m_cueControl =
        list ? static_cast<QWidget*>(m_split->list()) : static_cast<QWidget*>(m_config->destinationGroup());
}

void MainWindow::progressShown(bool shown) {
    // The main window hides only while the progress window stands in for it: a refusal or a
    // question before the work starts is shown over the window itself.
    if (!m_progressBarsOn) {
        return;
    }
    if (shown) {
        hide();
    } else if (isHidden()) {
        // Reached only if the window was hidden, so a call that follows no hide() changes nothing.
        show();
    }
}

void MainWindow::showPageQuietly(QWidget* page) {
    // With the tab widget's signals blocked, currentChanged is not sent, so the page switches
    // without running the handler for a page change. The blocker restores the signals on return.
    const QSignalBlocker quiet(m_pages);
    m_pages->setCurrentWidget(page);
}

}  // namespace zarnik
