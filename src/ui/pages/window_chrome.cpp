// SPDX-License-Identifier: MIT
#include "ui/pages/window_chrome.h"

#include <QAction>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "lang/translation_table.h"
#include "ui/pages/file_page_parts.h"
#include "ui/pages/hints.h"
#include "ui/resources.h"

namespace zarnik {
namespace {

// Builds the parts of the main window around its pages and keeps their texts, clock and wallpaper
// up to date. The constructor makes only the tool bar; buildMenus and buildStatusBar make the
// actions, the two panels and the clock's timer. Both must have run before applyTexts, and
// buildStatusBar before setToolBarShown, showTime or the panel methods, because these use the
// pointers set there. Commands are not carried out here: the actions and buttons are handed out
// through items() and tools() for the window to connect.
QAction* AddItem(QMenu* menu, const char* name, const QKeySequence& shortcut) {
    auto* action = menu->addAction(QString());
    action->setObjectName(QString::fromLatin1(name));
    // An empty key sequence leaves the item without a shortcut, as for Verify, Repair and Flashing
    // Cues.
    action->setShortcut(shortcut);
    return action;
}

}  // namespace

WindowChrome::WindowChrome(const TranslationTable& table, QMainWindow* window)
    : QObject(window), m_table(table), m_window(window) {
    // The frame starts without a parent, so it has an owner only once the window takes it among
    // its own widgets.
    m_coolBar = new QFrame();
    m_coolBar->setObjectName(QStringLiteral("SpeedBar1"));
    m_coolBar->setFrameShape(QFrame::StyledPanel);
    m_coolBar->setFrameShadow(QFrame::Raised);
    auto* band = new QHBoxLayout(m_coolBar);
    band->setContentsMargins(2, 2, 2, 2);
    m_toolBar = new QToolBar(m_coolBar);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(20, 20));
    // The bar lets the cool bar's wallpaper show through.
    m_toolBar->setStyleSheet(QStringLiteral("QToolBar { background: transparent; border: none; }"));
    band->addWidget(m_toolBar);
    // The stretch takes the spare width, which keeps the tool bar at the left and leaves the rest
    // of the band to the wallpaper.
    band->addStretch(1);

    // Each row names the ToolButtons member that receives its button, so the loop can fill the
    // struct without a case for each button. The picture number is passed to ToolBarIcon and need
    // not follow the row order: Compare is third on the bar but uses picture 9.
    struct Button {
        QToolButton* ToolButtons::*slot;
        const char* name;
        int picture;
        bool separatorBefore;
    };
    // The row order is the order on the bar. The separators divide the ten buttons into groups of
    // 3, 2, 2, 2 and 1.
    static constexpr Button kButtons[] = {
        {&ToolButtons::split, "siSplit", 0, false},
        {&ToolButtons::rebuild, "siBuild", 1, false},
        {&ToolButtons::compare, "siCompare", 9, false},
        {&ToolButtons::bars, "siBars", 2, true},
        {&ToolButtons::cues, "siCues", 3, false},
        {&ToolButtons::english, "siEnglish", 4, true},
        {&ToolButtons::french, "siFrench", 5, false},
        {&ToolButtons::options, "siOptions", 6, true},
        {&ToolButtons::helpTopics, "siHelpTopics", 7, false},
        {&ToolButtons::exit, "siExit", 8, true},
    };
    for (const Button& b : kButtons) {
        if (b.separatorBefore) {
            m_toolBar->addSeparator();
        }
        auto* button = new QToolButton(m_toolBar);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAutoRaise(true);
        button->setFixedSize(27, 26);
        button->setIconSize(QSize(20, 20));
        // A click on a button leaves the keyboard focus where it was, for example in a page's
        // list.
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(ToolBarIcon(b.picture, false));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        m_toolBar->addWidget(button);
        m_tools.*b.slot = button;
    }
}

// Asks the table at each call and caches nothing, so running applyTexts again picks up the texts
// the table gives by then.
QString WindowChrome::T(const char* key) const {
    return QString::fromStdString(m_table.Translate(key));
}

void WindowChrome::buildMenus() {
    QMenuBar* bar = m_window->menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    m_fileMenu = bar->addMenu(QString());
    m_fileMenu->setObjectName(QStringLiteral("File1"));
    m_items.split = AddItem(m_fileMenu, "mnuSplit", QKeySequence(Qt::CTRL | Qt::Key_S));
    m_items.rebuild = AddItem(m_fileMenu, "mnuRebuild", QKeySequence(Qt::CTRL | Qt::Key_R));
    m_items.compare = AddItem(m_fileMenu, "mnuCompare", QKeySequence(Qt::CTRL | Qt::Key_C));
    m_items.verify = AddItem(m_fileMenu, "mnuVerify", QKeySequence());
    m_items.repair = AddItem(m_fileMenu, "mnuRepair", QKeySequence());
    QAction* fileSeparator = m_fileMenu->addSeparator();
    fileSeparator->setObjectName(QStringLiteral("mnuLine1"));
    fileSeparator->setEnabled(false);
    m_items.exit = AddItem(m_fileMenu, "mnuExit", QKeySequence(Qt::ALT | Qt::Key_F4));

    m_optionsMenu = bar->addMenu(QStringLiteral("&Options"));
    m_optionsMenu->setObjectName(QStringLiteral("Options1"));
    // Ctrl+C belongs to Compare, which comes first in the menu. The Flashing Cues item only
    // shows the same keys (applyTexts adds them to its text): two actions that claim one
    // shortcut make it ambiguous, and then neither fires.
    m_items.cues = AddItem(m_optionsMenu, "mnuCues", QKeySequence());
    m_items.bars = AddItem(m_optionsMenu, "mnuBars", QKeySequence(Qt::CTRL | Qt::Key_B));
    QAction* optionsSeparator = m_optionsMenu->addSeparator();
    optionsSeparator->setObjectName(QStringLiteral("mnuLine2"));
    m_items.english = AddItem(m_optionsMenu, "mnuEnglish", QKeySequence(Qt::CTRL | Qt::Key_E));
    m_items.french = AddItem(m_optionsMenu, "mnuFrench", QKeySequence(Qt::CTRL | Qt::Key_F));

    m_helpMenu = bar->addMenu(QString());
    m_helpMenu->setObjectName(QStringLiteral("Help1"));
    m_items.helpTopics = AddItem(m_helpMenu, "mnuHelpTopics", QKeySequence(Qt::CTRL | Qt::Key_H));
    m_items.about = AddItem(m_helpMenu, "mnuAbout", QKeySequence(Qt::CTRL | Qt::Key_A));
}

void WindowChrome::buildStatusBar() {
    QStatusBar* bar = m_window->statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    // The loop index is the panel number that setStatusPanel and statusPanel take.
    for (int i = 0; i < 2; ++i) {
        m_panel[i] = new QLabel(bar);
        m_panel[i]->setObjectName(i == 0 ? QStringLiteral("StatusPanel0") : QStringLiteral("StatusPanel1"));
        m_panel[i]->setFrameShape(QFrame::Panel);
        m_panel[i]->setFrameShadow(QFrame::Sunken);
        m_panel[i]->setContentsMargins(2, 0, 2, 0);
    }
    // The hint takes the room the clock leaves: a long French hint reads whole.
    m_panel[0]->setMinimumWidth(0);
    // With Ignored, the text's own width does not count in the layout, so a long hint cannot force
    // the window wider; the stretch of 1 below gives the label what the clock leaves.
    m_panel[0]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(m_panel[0], 1);
    bar->addWidget(m_panel[1]);
    bar->setContextMenuPolicy(Qt::CustomContextMenu);

    m_popup = new QMenu(m_window);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_items.toolBarVisible = m_popup->addAction(QString());
    m_items.toolBarVisible->setObjectName(QStringLiteral("mnuToolBarVisible"));
    m_items.toolBarVisible->setCheckable(true);
    // This and the wallpaper item below only set check marks. The bar itself changes in
    // setToolBarShown and applyWallpaper.
    m_items.toolBarVisible->setChecked(true);
    m_items.toolBarWallpaper = m_popup->addAction(QString());
    m_items.toolBarWallpaper->setObjectName(QStringLiteral("mnuToolBarWallpaper"));
    m_items.toolBarWallpaper->setCheckable(true);
    m_items.toolBarWallpaper->setChecked(true);
    // The point arrives in the status bar's coordinates, while popup expects screen coordinates.
    connect(bar, &QWidget::customContextMenuRequested, this,
            [this, bar](const QPoint& at) { m_popup->popup(bar->mapToGlobal(at)); });

    m_clockTimer = new QTimer(m_window);
    m_clockTimer->setObjectName(QStringLiteral("tmrClock"));
    // The timer is set up but not started here. Its first tick comes a full second after the
    // start, so calling showTime directly is the way to fill the panel at once.
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &WindowChrome::showTime);
}

void WindowChrome::setStatusPanel(int panel, const QString& text) {
    // Any other index would fall outside the two labels; it is ignored here and reads as an empty
    // string in statusPanel.
    if (panel == 0 || panel == 1) {
        m_panel[panel]->setText(text);
    }
}

QString WindowChrome::statusPanel(int panel) const {
    return panel == 0 || panel == 1 ? m_panel[panel]->text() : QString();
}

void WindowChrome::showTime() {
    const QLocale locale = LanguageLocale(m_table.ActiveLanguage());
    // Read once, so that the date and the time shown belong to the same moment, even around
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    setStatusPanel(1, DateText(now.date(), locale) + QLatin1Char(' ') +
                          locale.toString(now.time(), LongTimeFormat(locale)));
}

void WindowChrome::setToolBarShown(bool on) {
    m_coolBar->setVisible(on);
    // Keeps the check mark right when the bar is shown or hidden by another route than the popup
    // menu. Setting the state the item already has emits no toggled signal, so a connection from
    // that signal back to this method would not loop.
    m_items.toolBarVisible->setChecked(on);
}

// Unlike setToolBarShown, this leaves its popup item's check mark alone. A wallpaper that cannot
// be had (a null pixmap) is handled like "off".
void WindowChrome::applyWallpaper(bool on) {
    const QPixmap wallpaper = ToolBarWallpaper();
    if (on && !wallpaper.isNull()) {
        // The picture is tiled with its mirror image beside it: each copy meets the next at
        // matching edges, so a bar wider than the picture shows no seam.
        QPixmap tile(wallpaper.width() * 2, wallpaper.height());
        // A new pixmap's contents are undefined, so it is cleared first; otherwise see-through
        // parts of the picture would show leftovers.
        tile.fill(Qt::transparent);
        {
            // The inner block ends the painter before the tile is copied into the brush.
            QPainter painter(&tile);
            painter.drawPixmap(0, 0, wallpaper);
            // With a picture 600 pixels wide the tile is 1200: columns 600 to 1199 hold the mirror
            // image. Columns 599 and 600 both show the picture's last column, and column 1199
            // shows its first, as does column 0 of the next tile.
            painter.drawImage(wallpaper.width(), 0, wallpaper.toImage().mirrored(true, false));
        }
        QPalette palette = m_coolBar->palette();
        palette.setBrush(QPalette::Window, QBrush(tile));
        m_coolBar->setPalette(palette);
        // Without this the frame would not fill its background with the palette's brush.
        m_coolBar->setAutoFillBackground(true);
    } else {
        // An empty palette drops the tiled brush, and the frame goes back to the colours it
        // inherits.
        m_coolBar->setPalette(QPalette());
        m_coolBar->setAutoFillBackground(false);
    }
    m_coolBar->update();
}

void WindowChrome::applyTexts() {
    // The Options menu keeps its caption in both languages.
    m_fileMenu->setTitle(T("FileText"));
    m_items.split->setText(T("mnuSplitCap"));
    m_items.rebuild->setText(T("mnuBuildCap"));
    m_items.compare->setText(T("mnuCompareCap"));
    m_items.verify->setText(T("mnuVerifyCap"));
    m_items.repair->setText(T("mnuRepairCap"));
    m_items.exit->setText(T("mnuExitCap"));
    m_items.bars->setText(T("mnuBarsCap"));
    // Shown beside the item, but the shortcut itself is Compare's (see buildMenus).
    m_items.cues->setText(T("mnuCuesCap") + QStringLiteral("\tCtrl+C"));
    m_items.english->setText(T("mnuEnglishCap"));
    m_items.french->setText(T("mnuFrenchCap"));
    m_helpMenu->setTitle(T("HelpText"));
    m_items.helpTopics->setText(T("mnuHelpTopicsCap"));
    m_items.about->setText(T("mnuAboutCap"));
    m_items.toolBarVisible->setText(T("ToolBarVisibleCap"));
    m_items.toolBarWallpaper->setText(T("ToolBarWallpaperCap"));

    struct Tool {
        QToolButton* button;
        const char* caption;
        const char* hint;
    };
    // Built at each call because it holds the button pointers themselves. A button added to the
    // constructor's table needs a row here too, or it gets no caption, hint or tool tip.
    const Tool tools[] = {
        {m_tools.split, "SplitCaption", "SplitHint"},
        {m_tools.rebuild, "BuildCaption", "BuildHint"},
        {m_tools.compare, "CompareCaption", "CompareHint"},
        {m_tools.bars, "BarsCaption", "BarsHint"},
        {m_tools.cues, "FlashCaption", "FlashHint"},
        {m_tools.english, "EnglishCaption", "EnglishHint"},
        {m_tools.french, "FrenchCaption", "FrenchHint"},
        {m_tools.options, "OptionsCaption", "OptionsHint"},
        {m_tools.helpTopics, "HelpCaption", "HelpHint"},
        {m_tools.exit, "QuitCaption", "QuitHint"},
    };
    for (const Tool& t : tools) {
        // The buttons are set to show icons only, so this text is not drawn on them.
        t.button->setText(T(t.caption));
        SetHint(t.button, T(t.hint));
    }
}

}  // namespace zarnik
