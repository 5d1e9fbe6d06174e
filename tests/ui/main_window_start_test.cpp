// SPDX-License-Identifier: MIT
// The main window right after start-up with no stored settings.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "main_window_fixture.h"
#include "ui/dir_tree.h"

using namespace zarnik;
using namespace zarnik::test;

// Checks the main window as it stands after construction: the object names, the first state of its
// options, the set-up of the three lists, and the keys that reach a command. Each test makes its
// own WindowFixture and looks controls up by object name. The first four only read state, while
// the last two send a key and then read the fixture host's events, which they clear just before
// the key so that one event means one reaction. No file is chosen in these tests, so the commands
// answer with a request to select one.
class StartTest : public QObject {
    Q_OBJECT

private slots:
    // Tests reach the controls through these strings, so renaming a control in the window breaks
    // their lookups even where the program itself still works. Both loops pass the name to
    // QVERIFY2, so a failure tells which one is gone.
    void everyControlHasItsName() {
        WindowFixture f;
        const char* const names[] = {"PageControl1",
                                     "Split",
                                     "Build",
                                     "Compare",
                                     "Config",
                                     "GroupBox1",
                                     "Panel2",
                                     "DirectoryOutline1",
                                     "Splitter1",
                                     "ListView1",
                                     "btnSplit",
                                     "btnSplitRefreshInfo",
                                     "GroupBox7",
                                     "Panel14",
                                     "DirectoryOutline2",
                                     "Splitter2",
                                     "lvBuild",
                                     "btnBuild",
                                     "btnBuildRefresh",
                                     "Button7",
                                     "Animate2",
                                     "gbCompare",
                                     "Panel5",
                                     "DirectoryOutline4",
                                     "Splitter3",
                                     "lvCompare",
                                     "btnCompare",
                                     "btnRefreshCompare",
                                     "btnSearchCompare",
                                     "Animate1",
                                     "GroupBox2",
                                     "ComboBox1",
                                     "Label3",
                                     "Label1",
                                     "spnDiskSize",
                                     "GroupBox8",
                                     "RadioButton3",
                                     "RadioButton6",
                                     "GroupBox4",
                                     "Panel13",
                                     "rbtnSameDirAsSource",
                                     "rbtnSpecifyDest",
                                     "DirectoryOutline3",
                                     "Panel6",
                                     "Label5",
                                     "GroupBox5",
                                     "CheckBox1",
                                     "GroupBox10",
                                     "CheckBox2",
                                     "chkToolBarWallpaper",
                                     "chkOnlySplittableFiles",
                                     "gbDriveSettings",
                                     "chkSaveSettingsOnExit",
                                     "GroupBox3",
                                     "CheckBox4",
                                     "Label4",
                                     "ComboBox2",
                                     "gbPerformance",
                                     "chkSplitMethod",
                                     "chkChecksumFile",
                                     "lblRecoveryData",
                                     "cmbRecoveryData",
                                     "Button2",
                                     "SpeedBar1",
                                     "ToolBar1",
                                     "StatusBar1",
                                     "siSplit",
                                     "siBuild",
                                     "siCompare",
                                     "siBars",
                                     "siCues",
                                     "siEnglish",
                                     "siFrench",
                                     "siOptions",
                                     "siHelpTopics",
                                     "siExit",
                                     "File1",
                                     "Options1",
                                     "Help1",
                                     "PopupMenu1",
                                     "Timer1",
                                     "tmrClock"};
        // Looking for a plain QObject accepts widgets, menus, actions and timers alike.
        // findChild() searches the whole tree below the window, so moving a control to another
        // parent inside it does no harm.
        for (const char* name : names) {
            QVERIFY2(f.window->findChild<QObject*>(QString::fromLatin1(name)), name);
        }
        const char* const items[] = {"mnuSplit",   "mnuRebuild",        "mnuCompare",
                                     "mnuExit",    "mnuCues",           "mnuBars",
                                     "mnuEnglish", "mnuFrench",         "mnuHelpTopics",
                                     "mnuAbout",   "mnuToolBarVisible", "mnuToolBarWallpaper"};
        // These have to be found as QAction; another kind of object under the same name would not
        // count.
        for (const char* name : items) {
            QVERIFY2(f.find<QAction>(name), name);
        }
        QCOMPARE(f.window->objectName(), QStringLiteral("TForm1"));
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Zarnik"));
    }

    void firstStartState() {
        WindowFixture f(true, true);
        // The language in force is ticked, and its tool button cannot be pressed.
        QCOMPARE(f.window->languageName(), QStringLiteral("English"));
        // The menu and the tool bar show the language in opposite ways: the action in force is
        // checked, while its button is disabled. Both pairs are tested so that a change to one
        // cannot leave the other behind.
        QVERIFY(f.find<QAction>("mnuEnglish")->isChecked());
        QVERIFY(!f.find<QAction>("mnuFrench")->isChecked());
        QVERIFY(!f.find<QToolButton>("siEnglish")->isEnabled());
        QVERIFY(f.find<QToolButton>("siFrench")->isEnabled());
        // Help works from the first start, in the language in force.
        QVERIFY(f.window->helpFile().endsWith(QStringLiteral("Zarnik English.Hlp")));
        // The settings table sets progress bars and flashing cues on: so is the first start.
        QVERIFY(f.window->progressBarsOn());
        QVERIFY(f.window->flashingCuesOn());
        // The window's flag and the tick in the menu are separate states, so both are compared for
        // each option.
        QVERIFY(f.find<QAction>("mnuBars")->isChecked());
        QVERIFY(f.find<QAction>("mnuCues")->isChecked());
        // isVisible() is true only when the parents are shown as well, so this check needs a
        // window that is on screen.
        QVERIFY(f.find<QWidget>("SpeedBar1")->isVisible());
        // The tool bar and its wallpaper each have a check box and a menu action, which must
        // agree: on for the bar, off for the wallpaper.
        QVERIFY(f.find<QCheckBox>("CheckBox2")->isChecked());
        QVERIFY(f.find<QAction>("mnuToolBarVisible")->isChecked());
        QVERIFY(!f.find<QCheckBox>("chkToolBarWallpaper")->isChecked());
        QVERIFY(!f.find<QAction>("mnuToolBarWallpaper")->isChecked());
        QVERIFY(f.find<QCheckBox>("chkSaveSettingsOnExit")->isChecked());
        QVERIFY(f.find<QRadioButton>("rbtnSameDirAsSource")->isChecked());
        QVERIFY(f.find<QCheckBox>("chkSplitMethod")->isChecked());
        QVERIFY(!f.find<QCheckBox>("chkChecksumFile")->isChecked());
        // Checked above and disabled here: the option is in force, but the user cannot switch it
        // off.
        QVERIFY(!f.find<QCheckBox>("chkSplitMethod")->isEnabled());
        QVERIFY(!f.find<QLabel>("Label4")->isEnabled());
        // The combo box is disabled together with its label, yet it already holds the three
        // entries counted below.
        QVERIFY(!f.find<QComboBox>("ComboBox2")->isEnabled());
        // The hidden spin box already holds 60000, the smallest size the split accepts, so
        // choosing a custom size without editing it is not refused as too small.
        QCOMPARE(f.find<QSpinBox>("spnDiskSize")->value(), 60000);
        QVERIFY(f.find<QSpinBox>("spnDiskSize")->isHidden());
        // The split tests choose entries by index, 0 to 4, so a new entry put in front of those
        // would shift what they pick.
        QCOMPARE(f.find<QComboBox>("ComboBox1")->count(), 12);
        QVERIFY(f.find<QSpinBox>("spnPortionCount")->isHidden());
        QCOMPARE(f.find<QComboBox>("ComboBox2")->count(), 3);
        // Compares the page itself and not its index, so the check does not depend on the order of
        // the tabs.
        QCOMPARE(f.find<QTabWidget>("PageControl1")->currentWidget(), f.find<QWidget>("Split"));
        // These are lower bounds, not exact sizes, because a style or font with larger controls
        // may need a bigger window.
        QVERIFY(f.window->width() >= 640);
        QVERIFY(f.window->height() >= 490);
        QVERIFY(f.window->clockRunning());
        // The intervals are in milliseconds: two ticks a second for Timer1 and one for tmrClock.
        QCOMPARE(f.find<QTimer>("Timer1")->interval(), 500);
        QCOMPARE(f.find<QTimer>("tmrClock")->interval(), 1000);
        // This test waits for no timer, so panel 1 must have its text without a tick being awaited
        // here.
        QVERIFY(!f.window->statusPanel(1).isEmpty());
    }

    // The split, rebuild and compare lists must behave alike: one whole row at a time, and no
    // editing in place by a double click or a key.
    void listsAreReportsOfFourColumns() {
        WindowFixture f;
        for (const char* name : {"ListView1", "lvBuild", "lvCompare"}) {
            auto* list = f.find<QTreeWidget>(name);
            QCOMPARE(list->columnCount(), 4);
            QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
            QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
            QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        }
        // The table keys count columns from one and Qt counts from zero, so SplitCol4 is column 3
        // and BuildCol3 is column 2.
        QCOMPARE(f.find<QTreeWidget>("ListView1")->headerItem()->text(3), f.tr("SplitCol4"));
        QCOMPARE(f.find<QTreeWidget>("lvBuild")->headerItem()->text(2), f.tr("BuildCol3"));
    }

    // Two enabled actions with the same shortcut in one window make the key ambiguous, and Qt then
    // triggers neither. Ctrl+C therefore belongs to mnuCompare alone.
    void shortcutsAreUniqueAndCtrlCIsCompare() {
        WindowFixture f;
        QCOMPARE(f.find<QAction>("mnuCompare")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
        QVERIFY(f.find<QAction>("mnuCues")->shortcut().isEmpty());
        // A menu shows the text after a tab in its shortcut column without assigning a key, so the
        // item displays Ctrl+C while its shortcut stays empty.
        QVERIFY(f.find<QAction>("mnuCues")->text().endsWith(QStringLiteral("\tCtrl+C")));
        QCOMPARE(f.find<QAction>("mnuExit")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
        // The ampersand is part of the title: it marks O as the key that opens the menu with Alt.
        QCOMPARE(f.find<QMenu>("Options1")->title(), QStringLiteral("&Options"));
    }

    void ctrlCRunsCompare() {
        WindowFixture f;
        f.window->activateWindow();
        // Shortcuts are matched only in the active window, so the key must wait for activation.
        // The call gives up after a time limit, and QVERIFY then ends the test here instead of at
        // a misleading event count.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        // Cleared after activation, so anything recorded while the window came up is not counted.
        f.host.events.clear();
        QTest::keyClick(f.window.get(), Qt::Key_C, Qt::ControlModifier);
        // Compare with nothing selected on the Compare page says so.
        QCOMPARE(int(f.host.events.size()), 1);
        QCOMPARE(f.host.events[0].text, f.table.Translate("SelectFileToCompare"));
    }

    void enterPressesThePageDefaultButton() {
        WindowFixture f;
        // The page has to be in front before the key is sent, because Return acts on the default
        // button of the current page.
        f.find<QTabWidget>("PageControl1")->setCurrentWidget(f.find<QWidget>("Build"));
        f.host.events.clear();
        // The key goes to the list, not to a button, so the page has to pass Return on.
        QTest::keyClick(f.find<QWidget>("lvBuild"), Qt::Key_Return);
        QCOMPARE(int(f.host.events.size()), 1);
        // The text names the command that ran: Compare without a selection answers with
        // SelectFileToCompare instead, so this cannot come from the wrong page.
        QCOMPARE(f.host.events[0].text, f.table.Translate("SelectFileToRebuild"));
    }
};

// Creates the QApplication before any slot runs; no fixture could build its widgets without one.
// The include below brings in the generated meta-object code.
QTEST_MAIN(StartTest)
#include "main_window_start_test.moc"
