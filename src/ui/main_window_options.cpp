// SPDX-License-Identifier: MIT
// The frame's side of the main window: the wiring of the pages and the chrome to the
// commands, the options that span several parts (language, progress bars, flashing cues, tool
// bar, wallpaper, save on exit), the page change, help and about, the texts and the layout
// pass.

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFrame>
#include <QLayout>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

#include "ui/help_window.h"
#include "ui/main_window.h"
#include "ui/pages/config_page.h"
#include "ui/pages/file_list_page.h"
#include "ui/pages/hints.h"
#include "ui/pages/split_page.h"
#include "ui/pages/window_chrome.h"
#include "ui/progress_window.h"

namespace zarnik {
namespace {

// A checkable item whose tick the handler sets itself: the toolkit's own toggle on a click is
// undone first, so that the handler sees the state from before the click.
void ConnectToggle(QAction* action, QObject* receiver, std::function<void()> handler) {
    action->setCheckable(true);
    QObject::connect(action, &QAction::triggered, receiver, [action, handler](bool checked) {
        action->setChecked(!checked);
        handler();
    });
}

}  // namespace

void MainWindow::connectSignals() {
    const WindowChrome::MenuItems& items = m_chrome->items();
    const WindowChrome::ToolButtons& tools = m_chrome->tools();

    // Commands.
    connect(m_split, &SplitPage::splitRequested, this, &MainWindow::onSplitClicked);
    connect(tools.split, &QToolButton::clicked, this, &MainWindow::onSplitClicked);
    connect(items.split, &QAction::triggered, this, &MainWindow::onSplitClicked);
    connect(m_rebuild, &FileListPage::commandRequested, this, &MainWindow::onRebuildClicked);
    connect(m_rebuild, &FileListPage::repairRequested, this, &MainWindow::onRepairClicked);
    connect(tools.rebuild, &QToolButton::clicked, this, &MainWindow::onRebuildClicked);
    connect(items.rebuild, &QAction::triggered, this, &MainWindow::onRebuildClicked);
    connect(m_compare, &FileListPage::commandRequested, this, &MainWindow::onCompareClicked);
    connect(tools.compare, &QToolButton::clicked, this, &MainWindow::onCompareClicked);
    connect(items.compare, &QAction::triggered, this, &MainWindow::onCompareClicked);
    connect(items.verify, &QAction::triggered, this, &MainWindow::onVerifyClicked);
    connect(items.repair, &QAction::triggered, this, &MainWindow::onRepairClicked);
    // The Rebuild and Compare lists offer Verify and Repair on their rows' menu.
    for (FileListPage* page : {m_rebuild, m_compare}) {
        page->list()->setContextMenuPolicy(Qt::ActionsContextMenu);
        page->list()->addAction(items.verify);
        page->list()->addAction(items.repair);
    }
    // While a large folder's list fills, the status bar says that work is under way.
    for (FileListPage* page : {m_rebuild, m_compare}) {
        connect(page, &FileListPage::fillingStarted, this, [this] {
            const QString busy = QString::fromStdString(m_table.Translate("InProgress"));
            if (m_chrome->statusPanel(0) != busy) {
                m_hintBeforeFilling = m_chrome->statusPanel(0);
                m_chrome->setStatusPanel(0, busy);
            }
        });
        connect(page, &FileListPage::listFilled, this, [this] {
            const QString busy = QString::fromStdString(m_table.Translate("InProgress"));
            if (!m_rebuild->filling() && !m_compare->filling() && m_chrome->statusPanel(0) == busy) {
                m_chrome->setStatusPanel(0, m_hintBeforeFilling);
            }
        });
    }
    connect(m_rebuild, &FileListPage::searchRequested, this, &MainWindow::onRebuildSearchClicked);
    connect(m_compare, &FileListPage::searchRequested, this, &MainWindow::onCompareSearchClicked);
    connect(items.exit, &QAction::triggered, this, &MainWindow::onExitClicked);
    connect(tools.exit, &QToolButton::clicked, this, &MainWindow::onExitClicked);

    // Options.
    ConnectToggle(items.bars, this, [this] { onProgressBarsClicked(); });
    ConnectToggle(items.cues, this, [this] { onFlashingCuesClicked(); });
    ConnectToggle(items.english, this, [this] { onEnglishChosen(); });
    ConnectToggle(items.french, this, [this] { onFrenchChosen(); });
    connect(tools.bars, &QToolButton::clicked, this, &MainWindow::onProgressBarsClicked);
    connect(tools.cues, &QToolButton::clicked, this, &MainWindow::onFlashingCuesClicked);
    connect(tools.english, &QToolButton::clicked, this, &MainWindow::onEnglishChosen);
    connect(tools.french, &QToolButton::clicked, this, &MainWindow::onFrenchChosen);
    connect(m_config, &ConfigPage::englishChosen, this, &MainWindow::onEnglishChosen);
    connect(m_config, &ConfigPage::frenchChosen, this, &MainWindow::onFrenchChosen);
    connect(tools.options, &QToolButton::clicked, this, &MainWindow::onOptionsClicked);
    connect(tools.helpTopics, &QToolButton::clicked, this, &MainWindow::onHelpTopicsClicked);
    connect(items.helpTopics, &QAction::triggered, this, &MainWindow::onHelpTopicsClicked);
    connect(items.about, &QAction::triggered, this, &MainWindow::onAboutClicked);
    // F1 is the help of the page on show (Help Topics keeps Ctrl+H for the contents).
    auto* pageHelp = new QAction(this);
    pageHelp->setObjectName(QStringLiteral("actPageHelp"));
    pageHelp->setShortcut(QKeySequence::HelpContents);
    pageHelp->setShortcutContext(Qt::WindowShortcut);
    addAction(pageHelp);
    connect(pageHelp, &QAction::triggered, this, &MainWindow::onPageHelpClicked);
    connect(m_config, &ConfigPage::aboutRequested, this, &MainWindow::onAboutClicked);
    connect(m_config, &ConfigPage::toolBarClicked, this, [this] { onToolBarClicked(false); });
    connect(items.toolBarVisible, &QAction::triggered, this, [this] { onToolBarClicked(true); });
    connect(m_config, &ConfigPage::wallpaperClicked, this, [this] { onWallpaperClicked(false); });
    connect(items.toolBarWallpaper, &QAction::triggered, this, [this] { onWallpaperClicked(true); });
    connect(m_config, &ConfigPage::saveOnExitClicked, this, &MainWindow::onSaveOnExitClicked);
    connect(m_config, &ConfigPage::portionSizeChanged, this, &MainWindow::RefreshSourceList);
    connect(m_config, &ConfigPage::portionSizeChanged, this, &MainWindow::updateRecoveryPromise);
    connect(m_config, &ConfigPage::recoveryChoiceChanged, this, &MainWindow::updateRecoveryPromise);
    connect(m_split, &SplitPage::fileChosen, this, &MainWindow::updateRecoveryPromise);

    // Pages and lists.
    connect(m_pages, &QTabWidget::currentChanged, this, &MainWindow::onPageChanged);
    connect(m_split, &SplitPage::refreshRequested, this, &MainWindow::RefreshSourceList);
}

// ---- Language ----

void MainWindow::onEnglishChosen() {
    setLanguage(false);
}

void MainWindow::onFrenchChosen() {
    setLanguage(true);
}

void MainWindow::setLanguage(bool french, bool store) {
    const WindowChrome::MenuItems& items = m_chrome->items();
    QAction* item = french ? items.french : items.english;
    QAction* other = french ? items.english : items.french;
    if (item->isChecked()) {
        return;
    }
    item->setChecked(true);
    m_languageName = french ? QStringLiteral("French") : QStringLiteral("English");
    other->setChecked(false);
    if (store) {
        m_store.StoreLanguage(french ? SettingsStore::FrenchName() : SettingsStore::EnglishName());
    }
    m_table.SetActiveLanguage(french ? 1 : 0);
    m_toolkitLanguage.apply(french);
    m_helpFile = HelpFilePath(m_helpFolder, french);
    m_chrome->tools().english->setEnabled(french);
    m_chrome->tools().french->setEnabled(!french);
    m_config->showLanguage(french);
    ApplyTexts();
    layoutPages();
    // The hint panel follows the switch at once, not at the next move of the mouse.
    QWidget* hovered = QApplication::widgetAt(QCursor::pos());
    DisplayHint(hovered && isAncestorOf(hovered) ? hovered : this);
}

// ---- Progress bars, flashing cues, tool bar, wallpaper, save on exit ----

void MainWindow::onProgressBarsClicked() {
    m_progressBarsOn = !m_progressBarsOn;
    m_chrome->items().bars->setChecked(m_progressBarsOn);
    m_store.StoreProgressBars(m_progressBarsOn);
    SetHint(m_chrome->tools().bars, T("BarsHint"));
}

void MainWindow::onFlashingCuesClicked() {
    m_flashingCuesOn = !m_flashingCuesOn;
    m_chrome->items().cues->setChecked(m_flashingCuesOn);
    m_store.StoreFlashingCues(m_flashingCuesOn);
    SetHint(m_chrome->tools().cues, T("FlashHint"));
}

void MainWindow::onToolBarClicked(bool fromPopup) {
    if (fromPopup) {
        // The popup item stands for the check box: flip the box, then act on its state.
        m_config->setToolBarOn(!m_config->toolBarOn());
    }
    const bool on = m_config->toolBarOn();
    m_store.StoreToolBarOn(on);
    m_chrome->setToolBarShown(on);
    layoutPages();
}

void MainWindow::onWallpaperClicked(bool fromPopup) {
    if (fromPopup) {
        m_config->setWallpaperOn(!m_config->wallpaperOn());
    }
    const bool on = m_config->wallpaperOn();
    m_store.StoreToolBarWallpaper(on);
    m_chrome->applyWallpaper(on);
    m_chrome->items().toolBarWallpaper->setChecked(on);
    layoutPages();
}

void MainWindow::onSaveOnExitClicked() {
    m_store.StoreSaveSettings(m_config->saveOnExit());
}

// ---- Portion size ----

void MainWindow::onPortionSizeChosen() {
    m_config->sizeChosen();
}

// ---- Pages, lists, help, about ----

void MainWindow::onPageChanged() {
    layoutPages();
    QWidget* page = m_pages->currentWidget();
    if (page == m_split) {
        RefreshSourceList();
        m_split->list()->setFocus();
    } else if (page == m_rebuild) {
        RefreshBuildList();
    } else if (page == m_compare) {
        RefreshCompareList();
    }
}

void MainWindow::RefreshSourceList() {
    m_split->refresh(m_config->portionSize(), m_config->onlySplittable(), m_config->portionCount());
}

void MainWindow::RefreshBuildList() {
    m_rebuild->refresh();
}

void MainWindow::RefreshCompareList() {
    m_compare->refresh();
}

void MainWindow::onOptionsClicked() {
    showPageQuietly(m_config);
    layoutPages();
}

void MainWindow::onHelpTopicsClicked() {
    if (!m_helpFile.isEmpty() && m_helpHook) {
        m_helpHook(m_helpFile, 0);
    }
}

void MainWindow::onPageHelpClicked() {
    if (!m_helpFile.isEmpty() && m_helpHook) {
        m_helpHook(m_helpFile, kPageHelpTopic + m_pages->currentIndex());
    }
}

void MainWindow::onAboutClicked() {
    if (m_aboutBox) {
        m_aboutBox->exec();
    }
}

// ---- Texts and layout ----

void MainWindow::ApplyTexts() {
    if (m_languageName == QStringLiteral("English")) {
        m_table.SetActiveLanguage(0);
    } else if (m_languageName == QStringLiteral("French")) {
        m_table.SetActiveLanguage(1);
    }
    m_chrome->applyTexts();
    m_config->applyTexts();
    m_pages->setTabText(0, T("P0Caption"));
    m_pages->setTabText(1, T("P1Caption"));
    m_pages->setTabText(2, T("P2Caption"));
    m_pages->setTabText(3, T("P3Caption"));
    m_split->applyTexts();
    RefreshSourceList();
    m_rebuild->applyTexts();
    RefreshBuildList();
    m_compare->applyTexts();
    updateRecoveryPromise();
    if (m_progressWindow) {
        m_progressWindow->applyTexts(m_table);
    }
}

void MainWindow::layoutPages() {
    if (m_inLayout) {
        return;
    }
    // The window is never smaller than its pages need to show every caption whole (a larger
    // font, longer texts), nor than 640x490, the size the pages are laid out for by default;
    // but never larger than its screen holds, where the pages make do with less.
    QSize smallest = QSize(kSmallestWidth, kSmallestHeight).expandedTo(layout()->totalMinimumSize());
    if (m_room.isValid()) {
        smallest = smallest.boundedTo(m_room);
    }
    setMinimumSize(smallest);
    m_inLayout = true;
    // Painting is suspended for the pass so that the controls do not move one by one.
    setUpdatesEnabled(false);
    statusBar()->setFixedHeight(24);
    // Settle the window's own arrangement first (tool bar shown or hidden), then give every
    // page the size of the visible one: hidden pages are placed too.
    layout()->activate();
    centralWidget()->layout()->activate();
    const QSize pageSize = m_pages->currentWidget()->size();
    for (QWidget* page : std::initializer_list<QWidget*>{m_split, m_rebuild, m_compare, m_config}) {
        page->resize(pageSize);
    }
    m_split->layoutPage();
    m_rebuild->layoutPage();
    m_compare->layoutPage();
    m_config->layoutPage();
    setUpdatesEnabled(true);
    update();
    m_inLayout = false;
}

void MainWindow::onResized() {
    if (m_inResize) {
        return;
    }
    m_inResize = true;
    if (width() < minimumWidth() || height() < minimumHeight()) {
        resize(std::max(width(), minimumWidth()), std::max(height(), minimumHeight()));
    }
    layoutPages();
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        QRect frame = frameGeometry();
        int left = frame.x();
        int top = frame.y();
        if (frame.right() > area.right()) {
            left = std::max(area.left(), area.right() + 1 - frame.width());
        }
        if (frame.bottom() > area.bottom()) {
            top = std::max(area.top(), area.bottom() + 1 - frame.height());
        }
        // A window moved past the left or top edge comes back too: its title bar and menu
        // must stay within reach.
        left = std::max(left, area.left());
        top = std::max(top, area.top());
        if (left != frame.x() || top != frame.y()) {
            move(left, top);
        }
    }
    m_inResize = false;
}

}  // namespace zarnik
