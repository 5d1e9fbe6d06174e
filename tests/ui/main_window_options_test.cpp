// SPDX-License-Identifier: MIT
// The tool-bar and wallpaper toggles, the option commands and the flashing cue's rules.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPalette>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "main_window_fixture.h"
#include "ui/dir_tree.h"

using namespace zarnik;
using namespace zarnik::test;

// Qt Test runs every private slot here as a test of its own. The tests each build a new
// WindowFixture, so a toggle left on by one cannot reach the next, and they find controls by the
// names passed as strings, so renaming a control means changing it here too.
class OptionsTest : public QObject {
    Q_OBJECT

private slots:
    void toolBarFromThePopupAndFromTheCheckBox() {
        WindowFixture f;
        auto* bar = f.find<QWidget>("SpeedBar1");
        auto* box = f.find<QCheckBox>("CheckBox2");
        auto* item = f.find<QAction>("mnuToolBarVisible");
        auto* pages = f.find<QWidget>("PageControl1");
        // Measured in window coordinates before any toggle, so the later checks compare against
        // this run's own layout and not a fixed pixel value.
        const int topWithBar = pages->mapTo(f.window.get(), QPoint(0, 0)).y();

        item->trigger();
        // Layouts are redone through posted events. Without this the pages could still report
        // their old position.
        QCoreApplication::processEvents();
        QVERIFY(!box->isChecked());
        QVERIFY(!item->isChecked());
        QVERIFY(!bar->isVisible());
        QVERIFY(pages->mapTo(f.window.get(), QPoint(0, 0)).y() < topWithBar);

        box->click();
        QCoreApplication::processEvents();
        QVERIFY(box->isChecked());
        QVERIFY(item->isChecked());
        QVERIFY(bar->isVisible());
        QCOMPARE(pages->mapTo(f.window.get(), QPoint(0, 0)).y(), topWithBar);
    }

    void wallpaperFromThePopupAndFromTheCheckBox() {
        WindowFixture f;
        auto* box = f.find<QCheckBox>("chkToolBarWallpaper");
        auto* item = f.find<QAction>("mnuToolBarWallpaper");
        // The menu item turns the wallpaper on and the check box turns it off, so the state is
        // passed across once from either side.
        item->trigger();
        QVERIFY(box->isChecked());
        QVERIFY(item->isChecked());
        box->click();
        QVERIFY(!box->isChecked());
        QVERIFY(!item->isChecked());
    }

    void barsAndCuesTickTheirItems() {
        WindowFixture f;
        f.find<QAction>("mnuBars")->trigger();
        QVERIFY(f.window->progressBarsOn());
        QVERIFY(f.find<QAction>("mnuBars")->isChecked());
        f.find<QAction>("mnuBars")->trigger();
        QVERIFY(!f.window->progressBarsOn());
        QVERIFY(!f.find<QAction>("mnuBars")->isChecked());
        f.find<QAction>("mnuCues")->trigger();
        QVERIFY(f.window->flashingCuesOn());
        QVERIFY(f.find<QAction>("mnuCues")->isChecked());
    }

    void flashingCueRules() {
        WindowFixture f;
        auto* list = f.find<QTreeWidget>("ListView1");
        auto* group = f.find<QGroupBox>("GroupBox4");
        auto* splitter = list->parentWidget();
        const QRect listPlace = list->geometry();
        // One blink: the cue's own timer going off.
        auto* cueTimer = f.window->findChild<QTimer*>("Timer1", Qt::FindDirectChildrenOnly);
        QVERIFY(cueTimer != nullptr);
        // The signal is invoked by name, because QTimer's timeout is private to emit. This gives
        // one blink at once, with no wait for the interval. A failed QVERIFY in here leaves only
        // the lambda, not the test.
        auto blink = [&](const char* target) {
            f.window->startCue(QString::fromLatin1(target));
            QVERIFY(QMetaObject::invokeMethod(cueTimer, "timeout"));
        };
        // Flashing Cues off: nothing blinks.
        blink("ListView1");
        QVERIFY(!f.window->cueBlanked(list));
        f.window->onFlashingCuesClicked();
        blink("ListView1");
        QVERIFY(f.window->cueBlanked(list));
        // The list keeps its place while it is blanked: nothing beside it moves.
        QVERIFY(!list->isHidden());
        // The geometry was taken before the first blink, so a list that was shrunk or moved while
        // blanked would show up here.
        QCOMPARE(list->geometry(), listPlace);
        QCOMPARE(splitter, list->parentWidget());
        // Blinks alternate: the first blanked the list, this second one shows it, and the third
        // blanks it again so that stopCue has something to undo.
        blink("ListView1");
        QVERIFY(!f.window->cueBlanked(list));
        blink("ListView1");
        // Stopping the cue always leaves the control showing.
        f.window->stopCue();
        QVERIFY(!f.window->cueBlanked(list));
        blink("GroupBox4");
        QVERIFY(f.window->cueBlanked(group));
        f.window->stopCue();
        // A control of another kind is left alone even when its name matches.
        blink("btnSplit");
        QVERIFY(!f.window->cueBlanked(f.find<QWidget>("btnSplit")));
        f.window->stopCue();
        // An empty target blinks nothing.
        blink("");
        f.window->stopCue();
        // Progress Bars on: nothing blinks.
        f.window->onProgressBarsClicked();
        blink("ListView1");
        QVERIFY(!f.window->cueBlanked(list));
        f.window->stopCue();
    }

    void destinationRadios() {
        WindowFixture f;
        auto* tree = f.find<DirTree>("DirectoryOutline3");
        f.find<QRadioButton>("rbtnSpecifyDest")->click();
        QVERIFY(tree->isEnabled());
        f.find<QRadioButton>("rbtnSameDirAsSource")->click();
        QVERIFY(!tree->isEnabled());
        // The disabled tree is also painted grey, 192 in each colour channel.
        QCOMPARE(tree->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
    }

    void compressionEnablesItsLevel() {
        WindowFixture f;
        f.find<QCheckBox>("CheckBox4")->click();
        QVERIFY(f.find<QWidget>("ComboBox2")->isEnabled());
        QVERIFY(f.find<QWidget>("Label4")->isEnabled());
        f.find<QCheckBox>("CheckBox4")->click();
        QVERIFY(!f.find<QWidget>("ComboBox2")->isEnabled());
    }

    // The Windows self-rebuilder can be chosen only when its stub data files are beside the
    // program; without them the choice is greyed out and Linux stays chosen.
    void stubSystemChoiceFollowsTheStubFiles() {
        WindowFixture f;
        TempDir program;
        auto* combo = f.find<QComboBox>("cmbStubSystem");
        auto* model = qobject_cast<QStandardItemModel*>(combo->model());
        QVERIFY(model);
        // Row 0 is Linux and row 1 is Windows.
        QCOMPARE(combo->currentIndex(), 0);
        f.window->setProgramFolder(QString::fromStdString(program.path().string()));
        QVERIFY(!model->item(1)->isEnabled());
        // Four files are needed. Their contents here are just "stub", so being present is enough
        // to enable the row.
        for (const char* name : {"Zarnikwue.dat", "Zarnikwuf.dat", "Zarnikwce.dat", "Zarnikwcf.dat"}) {
            WriteFile(program / name, "stub");
        }
        // The same folder is set again because its contents have changed and the window has to
        // look at it afresh.
        f.window->setProgramFolder(QString::fromStdString(program.path().string()));
        QVERIFY(model->item(1)->isEnabled());
        combo->setCurrentIndex(1);
        // One file of the four is enough to lose the choice. Windows was selected at that moment,
        // so the selection must also fall back to row 0 and not stay on a greyed-out row.
        std::filesystem::remove(program / "Zarnikwcf.dat");
        f.window->setProgramFolder(QString::fromStdString(program.path().string()));
        QVERIFY(!model->item(1)->isEnabled());
        QCOMPARE(combo->currentIndex(), 0);
    }

    void optionsButtonShowsConfigWithoutThePageChange() {
        WindowFixture f;
        auto* pages = f.find<QTabWidget>("PageControl1");
        QSignalSpy changes(pages, &QTabWidget::currentChanged);
        // Invoked by name, since a plain QWidget pointer has no click member to call. The page
        // must change while currentChanged stays silent, so whatever is connected to that signal
        // does not run.
        f.find<QWidget>("siOptions")->metaObject()->invokeMethod(f.find<QWidget>("siOptions"), "click");
        QCOMPARE(pages->currentWidget(), f.find<QWidget>("Config"));
        QCOMPARE(changes.count(), 0);
    }
};

QTEST_MAIN(OptionsTest)
#include "main_window_options_test.moc"
