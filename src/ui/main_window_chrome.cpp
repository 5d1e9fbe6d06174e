// The main menu, the tool bar in its cool bar, the status bar with its popup menu, and the
// wiring of every control to its handler.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "ui/dir_tree.h"
#include "ui/main_window.h"
#include "ui/resources.h"

namespace zarnik {
namespace {

// Creates the actions, buttons, panels and timers that the window keeps as members, then ties the
// several ways into one command (page button, tool button, menu item, double-click) to a single
// handler. The menu items start without text; only their object names and shortcuts are set at
// creation. The build methods have to run before connectSignals, which uses the pointers they
// store. Tool buttons are known there by their index alone, so the button table and the
// connections must keep the same order. Options reached from both a menu and a button share a
// handler that changes the state itself, which is why their menu ticks are handled specially.
QAction* AddItem(QMenu* menu, const char* name, const QKeySequence& shortcut) {
    auto* action = menu->addAction(QString());
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

// A checkable item whose tick the handler sets itself: the toolkit's own toggle on a click is
// undone first, so that the handler sees the state from before the click.
void ConnectToggle(QAction* action, QObject* receiver, std::function<void()> handler) {
    action->setCheckable(true);
    // triggered is sent for a click or a shortcut but not for setChecked, so undoing the tick
    // inside the lambda does not call it again. Passing the receiver ends the connection when that
    // object is destroyed.
    QObject::connect(action, &QAction::triggered, receiver, [action, handler](bool checked) {
        // For an item that is off, a click makes the toolkit tick it and send true; this sets it
        // back to off, and the handler then decides on the new state.
        action->setChecked(!checked);
        handler();
    });
}

}  // namespace

// menuBar() creates the bar on its first call and the window owns it, so the menus and their
// actions live as long as the window.
void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    m_fileMenu = bar->addMenu(QString());
    m_fileMenu->setObjectName(QStringLiteral("File1"));
    m_mnuSplit = AddItem(m_fileMenu, "mnuSplit", QKeySequence(Qt::CTRL | Qt::Key_S));
    m_mnuRebuild = AddItem(m_fileMenu, "mnuRebuild", QKeySequence(Qt::CTRL | Qt::Key_R));
    m_mnuCompare = AddItem(m_fileMenu, "mnuCompare", QKeySequence(Qt::CTRL | Qt::Key_C));
    // No keys of its own. The same action is also put on the rows' menu of two lists in
    // connectSignals, so its text and enabled state are shared between those places.
    m_mnuVerify = AddItem(m_fileMenu, "mnuVerify", QKeySequence());
    QAction* line1 = m_fileMenu->addSeparator();
    line1->setObjectName(QStringLiteral("mnuLine1"));
    line1->setEnabled(false);
    m_mnuExit = AddItem(m_fileMenu, "mnuExit", QKeySequence(Qt::ALT | Qt::Key_F4));

    m_optionsMenu = bar->addMenu(QStringLiteral("Options"));
    m_optionsMenu->setObjectName(QStringLiteral("Options1"));
    // Ctrl+C belongs to Compare, which comes first in the menu. The Flashing Cues item only
    // shows the same keys (ApplyTexts adds them to its text): two actions that claim one
    // shortcut make it ambiguous, and then neither fires.
    m_mnuCues = AddItem(m_optionsMenu, "mnuCues", QKeySequence());
    m_mnuBars = AddItem(m_optionsMenu, "mnuBars", QKeySequence(Qt::CTRL | Qt::Key_B));
    QAction* line2 = m_optionsMenu->addSeparator();
    line2->setObjectName(QStringLiteral("mnuLine2"));
    m_mnuEnglish = AddItem(m_optionsMenu, "mnuEnglish", QKeySequence(Qt::CTRL | Qt::Key_E));
    m_mnuFrench = AddItem(m_optionsMenu, "mnuFrench", QKeySequence(Qt::CTRL | Qt::Key_F));

    m_helpMenu = bar->addMenu(QString());
    m_helpMenu->setObjectName(QStringLiteral("Help1"));
    m_mnuHelpTopics = AddItem(m_helpMenu, "mnuHelpTopics", QKeySequence(Qt::CTRL | Qt::Key_H));
    m_mnuAbout = AddItem(m_helpMenu, "mnuAbout", QKeySequence(Qt::CTRL | Qt::Key_A));
}

// The outer frame is made without a parent here, while the tool bar and its buttons are children
// of the frame and go wherever it is placed.
void MainWindow::buildToolBar() {
    m_speedBar = new QFrame();
    m_speedBar->setObjectName(QStringLiteral("SpeedBar1"));
    m_speedBar->setFrameShape(QFrame::StyledPanel);
    m_speedBar->setFrameShadow(QFrame::Raised);
    auto* band = new QHBoxLayout(m_speedBar);
    band->setContentsMargins(2, 2, 2, 2);
    m_toolBar = new QToolBar(m_speedBar);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(20, 20));
    // The bar lets the cool bar's wallpaper show through.
    m_toolBar->setStyleSheet(QStringLiteral("QToolBar { background: transparent; border: none; }"));
    band->addWidget(m_toolBar);
    // The stretch takes the spare width, so the tool bar stays at the left at its own size.
    band->addStretch(1);

    // One row for each tool button: its object name, the number of its picture, and whether a
    // separator goes in front of it.
    struct Button {
        const char* name;
        int picture;
        bool separatorBefore;
    };
    // The row number becomes the index in m_si that connectSignals uses, so a row added or moved
    // means renumbering the connections there, and the size and loop bound here. The picture
    // number is separate: siCompare is row 2 with picture 9, and the rows after it run one behind,
    // from siBars (row 3, picture 2) to siExit (row 9, picture 8).
    static constexpr Button kButtons[10] = {
        {"siSplit", 0, false},      {"siBuild", 1, false},  {"siCompare", 9, false}, {"siBars", 2, true},
        {"siCues", 3, false},       {"siEnglish", 4, true}, {"siFrench", 5, false},  {"siOptions", 6, true},
        {"siHelpTopics", 7, false}, {"siExit", 8, true},
    };
    for (int i = 0; i < 10; ++i) {
        // Separators before rows 3, 5, 7 and 9 give groups of three, two, two, two and one button.
        if (kButtons[i].separatorBefore) {
            m_toolBar->addSeparator();
        }
        auto* button = new QToolButton(m_toolBar);
        button->setObjectName(QString::fromLatin1(kButtons[i].name));
        button->setAutoRaise(true);
        button->setFixedSize(27, 26);
        button->setIconSize(QSize(20, 20));
        // A click leaves the keyboard focus where it was, for example on the list whose row the
        // command works on.
        button->setFocusPolicy(Qt::NoFocus);
        const QIcon icon = ToolBarIcon(kButtons[i].picture, false);
        button->setIcon(icon);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        m_toolBar->addWidget(button);
        m_si[i] = button;
    }
}

void MainWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        m_panel[i] = new QLabel(bar);
        m_panel[i]->setObjectName(i == 0 ? QStringLiteral("StatusPanel0") : QStringLiteral("StatusPanel1"));
        m_panel[i]->setFrameShape(QFrame::Panel);
        m_panel[i]->setFrameShadow(QFrame::Sunken);
        m_panel[i]->setContentsMargins(2, 0, 2, 0);
    }
    // A fixed width keeps a long hint from widening the panel and pushing the other one aside. The
    // second panel takes what remains: in a window 640 wide, at most 220.
    m_panel[0]->setFixedWidth(420);
    bar->addWidget(m_panel[0]);
    bar->addWidget(m_panel[1], 1);
    // Makes the bar send customContextMenuRequested on a right-click, which opens the popup menu
    // below.
    bar->setContextMenuPolicy(Qt::CustomContextMenu);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_mnuToolBarVisible = m_popup->addAction(QString());
    m_mnuToolBarVisible->setObjectName(QStringLiteral("mnuToolBarVisible"));
    m_mnuToolBarVisible->setCheckable(true);
    // Both ticks start on, before any handler is connected, so setting them here runs nothing.
    m_mnuToolBarVisible->setChecked(true);
    m_mnuToolBarWallpaper = m_popup->addAction(QString());
    m_mnuToolBarWallpaper->setObjectName(QStringLiteral("mnuToolBarWallpaper"));
    m_mnuToolBarWallpaper->setCheckable(true);
    m_mnuToolBarWallpaper->setChecked(true);
    // The signal gives the position in the bar's own coordinates, while popup() needs a screen
    // position. popup() also returns at once instead of waiting for a choice.
    connect(bar, &QWidget::customContextMenuRequested, this,
            [this, bar](const QPoint& at) { m_popup->popup(bar->mapToGlobal(at)); });

    // Neither timer is started here. This one fires twice a second once running, the clock's once
    // a second.
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(500);
    m_tmrClock = new QTimer(this);
    m_tmrClock->setObjectName(QStringLiteral("tmrClock"));
    m_tmrClock->setInterval(1000);
}

// Needs the pages' controls as well as the parts built above, since it calls into some of them
// directly. It is meant to run once: a second run would connect everything again, and each click
// would then call its handler twice.
void MainWindow::connectSignals() {
    // Commands.
    for (QPushButton* b : {m_btnSplit}) {
        connect(b, &QPushButton::clicked, this, &MainWindow::btnSplitClick);
    }
    // The numbers in m_si are rows of the button table in buildToolBar: 0 is siSplit, 1 siBuild, 2
    // siCompare.
    connect(m_si[0], &QToolButton::clicked, this, &MainWindow::btnSplitClick);
    connect(m_mnuSplit, &QAction::triggered, this, &MainWindow::btnSplitClick);
    connect(m_btnBuild, &QPushButton::clicked, this, &MainWindow::btnBuildClick);
    connect(m_si[1], &QToolButton::clicked, this, &MainWindow::btnBuildClick);
    connect(m_mnuRebuild, &QAction::triggered, this, &MainWindow::btnBuildClick);
    connect(m_btnCompare, &QPushButton::clicked, this, &MainWindow::btnCompareClick);
    connect(m_si[2], &QToolButton::clicked, this, &MainWindow::btnCompareClick);
    connect(m_mnuCompare, &QAction::triggered, this, &MainWindow::btnCompareClick);
    connect(m_mnuVerify, &QAction::triggered, this, &MainWindow::mnuVerifyClick);
    // The Rebuild and Compare lists offer Verify on their rows' menu.
    for (QTreeWidget* list : {m_lvBuild, m_lvCompare}) {
        // With this policy a list shows its own actions as its context menu. Because the action is
        // the one from the File menu, the connection above already covers it.
        list->setContextMenuPolicy(Qt::ActionsContextMenu);
        list->addAction(m_mnuVerify);
    }
    connect(m_button7, &QPushButton::clicked, this, &MainWindow::Button7Click);
    connect(m_btnSearchCompare, &QPushButton::clicked, this, &MainWindow::btnSearchCompareClick);
    connect(m_mnuExit, &QAction::triggered, this, &MainWindow::mnuExitClick);
    connect(m_si[9], &QToolButton::clicked, this, &MainWindow::mnuExitClick);

    // Options.
    ConnectToggle(m_mnuBars, this, [this] { mnuBarsClick(); });
    ConnectToggle(m_mnuCues, this, [this] { mnuCuesClick(); });
    ConnectToggle(m_mnuEnglish, this, [this] { mnuEnglishClick(); });
    ConnectToggle(m_mnuFrench, this, [this] { mnuFrenchClick(); });
    connect(m_si[3], &QToolButton::clicked, this, &MainWindow::mnuBarsClick);
    connect(m_si[4], &QToolButton::clicked, this, &MainWindow::mnuCuesClick);
    connect(m_si[5], &QToolButton::clicked, this, &MainWindow::mnuEnglishClick);
    connect(m_si[6], &QToolButton::clicked, this, &MainWindow::mnuFrenchClick);
    // clicked is sent for the user's click but not for setChecked, so code that sets the radio
    // buttons to match the language does not start the handler again.
    connect(m_radioButton3, &QRadioButton::clicked, this, &MainWindow::mnuEnglishClick);
    connect(m_radioButton6, &QRadioButton::clicked, this, &MainWindow::mnuFrenchClick);
    connect(m_si[7], &QToolButton::clicked, this, &MainWindow::SpeedButton9Click);
    connect(m_si[8], &QToolButton::clicked, this, &MainWindow::mnuHelpTopicsClick);
    connect(m_mnuHelpTopics, &QAction::triggered, this, &MainWindow::mnuHelpTopicsClick);
    connect(m_mnuAbout, &QAction::triggered, this, &MainWindow::mnuAboutClick);
    connect(m_button2, &QPushButton::clicked, this, &MainWindow::mnuAboutClick);
    // The argument tells the handler which control was used: false for the check box, true for the
    // popup item. The lambda is needed because clicked carries a bool too; connected directly,
    // ticking the box would pass true and look like the popup. Unlike the ConnectToggle items,
    // these keep the toolkit's toggle, so the handler sees the state after the click.
    connect(m_checkBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(false); });
    connect(m_mnuToolBarVisible, &QAction::triggered, this, [this] { CheckBox2Click(true); });
    connect(m_chkToolBarWallpaper, &QCheckBox::clicked, this, [this] { chkToolBarWallpaperClick(false); });
    connect(m_mnuToolBarWallpaper, &QAction::triggered, this, [this] { chkToolBarWallpaperClick(true); });
    connect(m_chkSaveSettingsOnExit, &QCheckBox::clicked, this, &MainWindow::chkSaveSettingsOnExitClick);
    connect(m_checkBox4, &QCheckBox::clicked, this, &MainWindow::CheckBox4Click);
    connect(m_rbtnSameDir, &QRadioButton::clicked, this, &MainWindow::rbtnSameDirAsSourceClick);
    connect(m_rbtnSpecifyDest, &QRadioButton::clicked, this, &MainWindow::rbtnSpecifyDestClick);
    connect(m_tree3, &DirTree::folderChanged, this, &MainWindow::DirTree3Change);

    // Portion size.
    connect(m_comboBox1, &QComboBox::activated, this, &MainWindow::ComboBox1Change);
    // Sent on Return or when the box loses the focus, not for each digit: typing 1440 is handled
    // once instead of also for 1, 14 and 144.
    connect(m_spnDiskSize, &QSpinBox::editingFinished, this, &MainWindow::spnDiskSizeExit);

    // Pages and lists.
    connect(m_pages, &QTabWidget::currentChanged, this, &MainWindow::PageControl1Change);
    // Each file list is read again both when another folder is chosen in its tree and when its
    // refresh button is pressed, through the same method.
    connect(m_tree1, &DirTree::folderChanged, this, &MainWindow::RefreshSourceList);
    connect(m_btnSplitRefreshInfo, &QPushButton::clicked, this, &MainWindow::RefreshSourceList);
    connect(m_tree2, &DirTree::folderChanged, this, &MainWindow::RefreshBuildList);
    connect(m_btnBuildRefresh, &QPushButton::clicked, this, &MainWindow::RefreshBuildList);
    connect(m_tree4, &DirTree::folderChanged, this, &MainWindow::RefreshCompareList);
    connect(m_btnRefreshCompare, &QPushButton::clicked, this, &MainWindow::RefreshCompareList);
    // Needed beside the current-row signal below, because a click on the row that is already
    // current does not change it and sends only this one.
    connect(m_listView1, &QTreeWidget::itemClicked, this, &MainWindow::ListView1Click);
    // The chosen file is the current row however it became current: a click, the arrow keys
    // or typing the start of its name.
    connect(m_listView1, &QTreeWidget::currentItemChanged, this, &MainWindow::ListView1Click);
    // A double-click on a row runs the page's command on it. Queued, so that the list has
    // finished with the click before the command takes the window over.
    connect(m_listView1, &QTreeWidget::itemDoubleClicked, this, &MainWindow::btnSplitClick,
            Qt::QueuedConnection);
    connect(m_lvBuild, &QTreeWidget::itemDoubleClicked, this, &MainWindow::btnBuildClick,
            Qt::QueuedConnection);
    connect(m_lvCompare, &QTreeWidget::itemDoubleClicked, this, &MainWindow::btnCompareClick,
            Qt::QueuedConnection);
    connect(m_listView1->header(), &QHeaderView::sectionClicked, this, &MainWindow::ListView1ColumnClick);
    // The lambda adds which list the header belongs to, so one method serves both the Rebuild and
    // the Compare list.
    connect(m_lvBuild->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { FileListColumnClick(m_lvBuild, column); });
    connect(m_lvCompare->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { FileListColumnClick(m_lvCompare, column); });

    // Timers.
    connect(m_timer1, &QTimer::timeout, this, &MainWindow::Timer1Timer);
    connect(m_tmrClock, &QTimer::timeout, this, &MainWindow::tmrClockTimer);
}

}  // namespace zarnik
