#include "ui/main_window.h"

#include "ui/help_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/compare_window.h"
#include "ui/dest_chooser.h"
#include "ui/dir_tree.h"
#include "ui/search_results_window.h"

namespace zarnik {
namespace {

// The blank panel that covers a control while the flashing cue has it "off".
constexpr char kCueCoverName[] = "cueCover";

const char* const kHintProperty = "zarnikHint";

// The window's own hint, in the active language: shown for every control that has none.
QString BannerHint(int language) {
    // Short enough for the hint panel at the window's smallest width.
    return language == 1 ? QStringLiteral("Zarnik 1.5 : scinder, reconstruire et comparer des fichiers")
                         : QStringLiteral("Zarnik 1.5: split, rebuild and compare files");
}

}  // namespace

MainWindow::MainWindow(TranslationTable& table, Drives& drives, QWidget* parent)
    : QMainWindow(parent), m_table(table), m_drives(drives) {
    setObjectName(QStringLiteral("TForm1"));
    setAcceptDrops(true);
    setWindowTitle(QStringLiteral("Zarnik"));
    m_messageHook = [this](const QString& text, const QString& caption) {
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, this);
        box.exec();
    };
    m_modal.chooseDestination = [](DestChooser& chooser, int language) { return chooser.Execute(language); };
    m_modal.saveAs = [this] {
        QFileDialog dialog(this);
        dialog.setObjectName(QStringLiteral("SaveDialog1"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("All Files (*)"));
        dialog.setOption(QFileDialog::ReadOnly, false);
        // In the chosen destination, with the original's name filled in; the toolkit's
        // translation gives the dialog's own words in the active language.
        if (!m_saveProposal.isEmpty()) {
            const QFileInfo proposal(m_saveProposal);
            dialog.setDirectory(proposal.absolutePath());
            dialog.selectFile(proposal.fileName());
        }
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().first()
                   : QString();
    };
    m_modal.compare = [](CompareWindow& compare) { compare.CompareFiles(); };
    m_modal.searchResults = [](SearchResultsWindow& results) { return results.execute(); };
    m_table.SetNotFoundHandler([this](const std::string& id, std::string&) {
        if (m_messageHook) {
            m_messageHook(QString::fromStdString(id), QStringLiteral("LangError"));
        }
    });

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildPages();
    buildConfigPage();
    buildToolBar();
    column->addWidget(m_speedBar);
    column->addWidget(m_pages, 1);
    setCentralWidget(central);
    buildMenus();
    buildStatusBar();
    connectSignals();
    setMinimumSize(640, 490);

    // Hints follow the mouse; the labels of the portion size group act on a click.
    qApp->installEventFilter(this);
    m_tmrClock->start();
    tmrClockTimer();
}

MainWindow::~MainWindow() {
    m_table.SetNotFoundHandler(nullptr);
}

QString MainWindow::T(const char* key) const {
    return QString::fromStdString(m_table.Translate(key));
}

QString MainWindow::ShortHint(const QString& hint) {
    const auto bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? QString() : hint.left(bar);
}

QString MainWindow::LongHint(const QString& hint) {
    const auto bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void MainWindow::setHint(QWidget* widget, const QString& hint) {
    widget->setProperty(kHintProperty, hint);
    if (qobject_cast<QToolButton*>(widget)) {
        widget->setToolTip(ShortHint(hint));
    }
}

QString MainWindow::hintFor(const QWidget* widget) const {
    for (const QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        const QString hint = w->property(kHintProperty).toString();
        if (!LongHint(hint).isEmpty()) {
            return LongHint(hint);
        }
    }
    return BannerHint(m_table.ActiveLanguage());
}

void MainWindow::DisplayHint(const QWidget* widget) {
    setStatusPanel(0, hintFor(widget));
}

// ---- Creation, showing, closing ----

void MainWindow::FormCreate() {
    setSpinValue(kSmallestPortion);
    move(0, 0);
    resize(640, 480);
    DoFormResize();
    m_languageName = QStringLiteral("English");
    const LoadedOptions stored = LoadSettings();
    // The help file follows the language in force and the help folder, whichever of the two
    // was read last (and on a first start, when neither was stored).
    m_helpFile = HelpFilePath(m_helpFolder, m_languageName == QStringLiteral("French"));

    const bool toolBarChanged = m_checkBox2->isChecked() != stored.toolBarOn;
    m_checkBox2->setChecked(stored.toolBarOn);
    m_mnuToolBarVisible->setChecked(stored.toolBarOn);
    if (toolBarChanged) {
        CheckBox2Click(false);
    }
    const bool wallpaperChanged = m_chkToolBarWallpaper->isChecked() != stored.wallpaperOn;
    m_chkToolBarWallpaper->setChecked(stored.wallpaperOn);
    m_mnuToolBarWallpaper->setChecked(stored.wallpaperOn);
    if (wallpaperChanged) {
        chkToolBarWallpaperClick(false);
    }
    applyWallpaper(stored.wallpaperOn);
    if (!m_checkBox4->isChecked()) {
        m_label4->setEnabled(false);
        m_comboBox2->setEnabled(false);
    }
    if (m_comboBox1->currentIndex() == 3) {
        m_spnDiskSize->show();
    }
    ApplyTexts();
    DoFormResize();
    // Until the mouse reaches a control, the hint panel shows the window's banner.
    DisplayHint(this);
    m_created = true;
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    FormShow();
    if (!m_centred) {
        m_centred = true;
        // The place of the last run when its title bar is on a screen today; centred otherwise
        // (a first start, or a screen that has gone since).
        const auto onSomeScreen = [](const QPoint& topLeft) {
            const QRect titleBar(topLeft, QSize(120, 24));
            for (const QScreen* s : QGuiApplication::screens()) {
                if (s->availableGeometry().intersected(titleBar).width() >= 60) {
                    return true;
                }
            }
            return false;
        };
        // The first showing opens on the page of the last run.
        if (m_storedPlace && m_storedPlace->page >= 0 && m_storedPlace->page < m_pages->count()) {
            m_pages->setCurrentIndex(m_storedPlace->page);
        }
        if (m_storedPlace && onSomeScreen(QPoint(m_storedPlace->left, m_storedPlace->top))) {
            move(m_storedPlace->left, m_storedPlace->top);
        } else if (const QScreen* s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
    }
}

void MainWindow::FormShow() {
    if (m_splash) {
        m_splash->hide();
        delete m_splash;
        m_splash = nullptr;
    }
    ApplyTexts();
    const QSignalBlocker quiet(m_pages);
    m_pages->setCurrentWidget(m_splitPage);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    FormClose();
    QMainWindow::closeEvent(event);
}

void MainWindow::FormClose() {
    if (m_chkSaveSettingsOnExit->isChecked()) {
        SaveExitSettings();
    }
    if (m_host) {
        m_host->StopProgressTimer();
    }
    emit closed();
}

void MainWindow::mnuExitClick() {
    close();
}

// ---- Events ----

bool MainWindow::event(QEvent* event) {
    // Hints go to status panel 0 through DisplayHint, never as a status-bar message that
    // would cover the panels.
    if (event->type() == QEvent::StatusTip) {
        return true;
    }
    return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && (widget == this || isAncestorOf(widget))) {
        switch (event->type()) {
            case QEvent::Resize:
                // The visible page changed size (the window or the tool bar did): the pages
                // follow it, whatever order the toolkit settles the window's parts in.
                // Twice, as after every size change: the right-hand column of the Config page
                // follows the compression group placed by the pass before.
                if (widget == m_pages->currentWidget() && !m_inLayout) {
                    DoFormResize();
                    DoFormResize();
                }
                break;
            case QEvent::Show:
                for (int i = 0; i < 3; ++i) {
                    m_panelShown[i] =
                        m_panelShown[i] || widget->objectName() == QLatin1String(kPanelNames[i]);
                }
                break;
            case QEvent::Enter:
                DisplayHint(widget);
                break;
            case QEvent::Leave:
                if (widget != this) {
                    DisplayHint(widget->parentWidget());
                }
                break;
            case QEvent::MouseButtonRelease:
                if (widget == m_label1 || widget == m_label3) {
                    Label1Click();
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
    FormResize();
}

QPushButton* MainWindow::pageDefaultButton() const {
    QWidget* page = m_pages->currentWidget();
    if (page == m_splitPage) {
        return m_btnSplit;
    }
    if (page == m_buildPage) {
        return m_btnBuild;
    }
    if (page == m_comparePage) {
        return m_btnCompare;
    }
    return m_button2;
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A focused button takes the key itself; otherwise the page's default button.
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        QPushButton* target = focused && isAncestorOf(focused) ? focused : pageDefaultButton();
        if (target->isEnabled()) {
            target->click();
        }
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// ---- Host side ----

void MainWindow::setStatusPanel(int panel, const QString& text) {
    if (panel == 0 || panel == 1) {
        m_panel[panel]->setText(text);
    }
}

QString MainWindow::statusPanel(int panel) const {
    return panel == 0 || panel == 1 ? m_panel[panel]->text() : QString();
}

void MainWindow::setBusy(bool busy) {
    setEnabled(!busy);
    if (busy) {
        m_tmrClock->stop();
    } else {
        m_tmrClock->start();
    }
}

bool MainWindow::clockRunning() const {
    return m_tmrClock->isActive();
}

void MainWindow::tmrClockTimer() {
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    setStatusPanel(1, locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                          locale.toString(now.time(), LongTimeFormat()));
}

// ---- Flashing cue ----

void MainWindow::startCue(const QString& target) {
    m_cueTarget = target;
    m_timer1->start();
}

void MainWindow::stopCue() {
    m_timer1->stop();
    m_cueTarget.clear();
    for (QWidget* cover : findChildren<QWidget*>(QLatin1String(kCueCoverName))) {
        cover->hide();
    }
}

bool MainWindow::cueBlanked(const QWidget* target) const {
    const QWidget* cover =
        target->findChild<QWidget*>(QLatin1String(kCueCoverName), Qt::FindDirectChildrenOnly);
    return cover != nullptr && !cover->isHidden();
}

void MainWindow::Timer1Timer() {
    if (!m_mnuCues->isChecked() || m_mnuBars->isChecked() || m_cueTarget.isEmpty()) {
        return;
    }
    const auto matches = findChildren<QWidget*>(m_cueTarget);
    for (QWidget* w : matches) {
        if (qobject_cast<QTreeWidget*>(w) || qobject_cast<QGroupBox*>(w) || qobject_cast<DirTree*>(w)) {
            // The control blinks by being covered, not hidden: hiding it would hand its room
            // to its neighbours, and the page would jump twice a second.
            auto* cover = w->findChild<QWidget*>(QLatin1String(kCueCoverName), Qt::FindDirectChildrenOnly);
            if (cover == nullptr) {
                cover = new QWidget(w);
                cover->setObjectName(QLatin1String(kCueCoverName));
                cover->setAutoFillBackground(true);
                cover->setBackgroundRole(QPalette::Window);
                cover->hide();
            }
            cover->setGeometry(w->rect());
            cover->setVisible(cover->isHidden());
            cover->raise();
            w->repaint();
        }
    }
}

}  // namespace zarnik
