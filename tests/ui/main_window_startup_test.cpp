// SPDX-License-Identifier: MIT
// The program's start: splash first and freed at the main window's first showing, every window
// created once, the main window centred and at least 640 x 490, settings kept across a restart.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "support/fake_drives.h"
#include "support/temp_dir.h"
#include "ui/dir_tree.h"
#include "ui/main_window.h"
#include "ui/splash_window.h"
#include "ui/start_up.h"

using namespace zarnik;
using namespace zarnik::test;

// Starts the whole program through StartUp, closes its main window and starts it again, to see
// what a new run finds in the stored settings. A run is one StartUp object: Start() brings the
// windows up, close() on the main window ends the run, and leaving the scope destroys it before
// the next begins. The settings folder is a member and so outlives the single tests; what one test
// stores is what the next one starts with. Tests that need an option in a certain state therefore
// check it first and click only if it differs.
class StartUpTest : public QObject {
    Q_OBJECT

    TempDir m_settings;

private slots:
    // Qt Test calls this once, before the other slots. It has to come before the first StartUp,
    // because setPath() affects only QSettings objects created after it.
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(m_settings.path().string()));
    }

    void splashThenMainWindow() {
        FakeDrives drives;
        StartUp start(drives);
        start.Start();
        MainWindow& main = start.mainWindow();
        QVERIFY(main.isVisible());
        // Start() has already shown the main window by now, so the splash must be gone when it
        // returns.
        QVERIFY(!start.splash());
        QVERIFY(main.width() >= 640 && main.height() >= 490);
        // The available area leaves out task bars and panels, and frameGeometry() includes the
        // title bar and borders; the two centres are compared on that basis.
        const QRect area = main.screen()->availableGeometry();
        // One pixel is allowed because QRect::center() rounds down: 800 pixels from 0 have their
        // centre at 399, and a frame 641 wide reaches 399 from x = 79 but 400 from x = 80.
        QVERIFY(qAbs(main.frameGeometry().center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(main.frameGeometry().center().y() - area.center().y()) <= 1);
        // Every window exists once: none is created twice or on demand.
        for (const char* name :
             {"TfrmEraseDisk", "TfrmCompare", "TfrmDest", "TAboutBox", "TForm2", "TForm5", "TForm10"}) {
            int count = 0;
            // topLevelWidgets() lists hidden windows too, so one that was created but not yet
            // shown counts. A count of 0 would mean creation on demand.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                count += w->objectName() == QString::fromLatin1(name) ? 1 : 0;
            }
            QVERIFY2(count == 1, name);
        }
        main.close();
    }

    void optionsAndExitSettingsSurviveARestart() {
        bool bars = false;
        TempDir folder;
        const QString path = QString::fromStdString(folder.path().string());
        // Declared outside the scopes because each StartUp is built on it and must not outlive it.
        FakeDrives drives;
        {
            StartUp start(drives);
            start.Start();
            MainWindow& main = start.mainWindow();
            main.onFrenchChosen();
            main.onProgressBarsClicked();
            // Read back after the click, since the click flips a stored option and the result
            // depends on the earlier state.
            bars = main.progressBarsOn();
            main.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(2);
            main.onPortionSizeChosen();
            main.findChild<QCheckBox*>(QStringLiteral("chkChecksumFile"))->click();
            QVERIFY(main.findChild<DirTree*>(QStringLiteral("DirectoryOutline2"))->setCurrentFolder(path));
            main.close();
        }
        {
            StartUp start(drives);
            start.Start();
            MainWindow& main = start.mainWindow();
            QCOMPARE(main.languageName(), QStringLiteral("French"));
            QCOMPARE(main.progressBarsOn(), bars);
            // 1716224 is the size at index 2, chosen in the first run.
            QCOMPARE(main.portionSize(), 1716224);
            QVERIFY(main.findChild<QCheckBox*>(QStringLiteral("chkChecksumFile"))->isChecked());
            // The folder was set without a trailing slash, and currentFolder() returns it with
            // one.
            QCOMPARE(main.findChild<DirTree*>(QStringLiteral("DirectoryOutline2"))->currentFolder(),
                     path + QLatin1Char('/'));
            // Without "Save on exit" the folders are not kept, the options are.
            main.findChild<QCheckBox*>(QStringLiteral("chkSaveSettingsOnExit"))->click();
            main.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(0);
            main.onPortionSizeChosen();
            main.onEnglishChosen();
            main.close();
        }
        {
            StartUp start(drives);
            start.Start();
            MainWindow& main = start.mainWindow();
            QCOMPARE(main.languageName(), QStringLiteral("English"));
            // The second run chose index 0, which stands for 730112, but closed with saving
            // switched off, so the size of the first run is still stored. The language and the
            // state of the check box itself were kept all the same.
            QCOMPARE(main.portionSize(), 1716224);
            QVERIFY(!main.findChild<QCheckBox*>(QStringLiteral("chkSaveSettingsOnExit"))->isChecked());
            main.close();
        }
    }

    void panelWidthsSurviveRestartsWithoutVisitingThePages() {
        // The order matters: the index is also the index of the page that holds the panel.
        static const char* const kPanels[] = {"Panel2", "Panel14", "Panel5"};
        FakeDrives drives;
        {
            StartUp start(drives);
            start.Start();
            MainWindow& main = start.mainWindow();
            auto* save = main.findChild<QCheckBox*>(QStringLiteral("chkSaveSettingsOnExit"));
            // The previous test leaves this option off in the shared settings, and without it the
            // widths would not be stored.
            if (!save->isChecked()) {
                save->click();
            }
            auto* pages = main.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            for (int page = 0; page < 3; ++page) {
                pages->setCurrentIndex(page);
                // A page gets its real layout only once it is shown; without handling events here
                // the splitter could still report sizes from before.
                QCoreApplication::processEvents();
                auto* splitter =
                    qobject_cast<QSplitter*>(main.findChild<QFrame*>(kPanels[page])->parentWidget());
                const QList<int> sizes = splitter->sizes();
                // The sum stays the same, so 300 and 330 become 220 and 410. With another sum
                // QSplitter would spread the difference over both parts and 220 would not hold.
                splitter->setSizes({220, sizes[0] + sizes[1] - 220});
            }
            main.close();
        }
        // A run that never shows the Build and Compare pages saves their widths unchanged.
        for (int run = 0; run < 2; ++run) {
            // Two runs are needed: the first reads the stored widths and saves them, and the
            // second starts from what the first saved, so a loss on saving shows up at the end.
            StartUp start(drives);
            start.Start();
            start.mainWindow().close();
        }
        StartUp start(drives);
        start.Start();
        MainWindow& main = start.mainWindow();
        auto* pages = main.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        for (int page = 0; page < 3; ++page) {
            pages->setCurrentIndex(page);
            QCoreApplication::processEvents();
            QCOMPARE(main.findChild<QFrame*>(kPanels[page])->width(), 220);
        }
        main.close();
    }

    void placeSizeAndPageSurviveARestart() {
        FakeDrives drives;
        QRect area;
        {
            StartUp start(drives);
            start.Start();
            MainWindow& main = start.mainWindow();
            area = main.screen()->availableGeometry();
            auto* save = main.findChild<QCheckBox*>(QStringLiteral("chkSaveSettingsOnExit"));
            if (!save->isChecked()) {
                save->click();
            }
            // Above the 640 x 490 minimum, so the size is not raised, and different from it, so a
            // restart that ignored the stored size would fail.
            main.resize(700, 520);
            // A corner offset that a centred window would not have by chance, so matching it
            // proves the place was restored.
            main.move(area.topLeft() + QPoint(7, 9));
            main.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(2);
            main.close();
        }
        {
            StartUp start(drives);
            start.Start();
            MainWindow& main = start.mainWindow();
            // pos() includes the window frame, just as move() does, so the two can be compared
            // directly.
            QCOMPARE(main.pos(), area.topLeft() + QPoint(7, 9));
            QCOMPARE(main.size(), QSize(700, 520));
            QCOMPARE(main.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentIndex(), 2);
            // A place that is on no screen any more is not used: the window comes up centred.
            main.move(area.topLeft() - QPoint(5000, 5000));
            main.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(0);
            main.close();
        }
        StartUp start(drives);
        start.Start();
        MainWindow& main = start.mainWindow();
        // The stored place starts 5000 pixels left of the area; a window 700 wide would end 4300
        // pixels short of it.
        QVERIFY(qAbs(main.frameGeometry().center().x() - area.center().x()) <= 1);
        main.close();
    }

    // With Progress Bars on the main window hides while a split starts; a refusal shown then
    // is the only window on screen. Closing it must not end the program.
    void refusalsKeepTheProgramRunning_data() {
        // The _data suffix ties this to the slot below, which runs once for each row. QFETCH there
        // finds the column by its name, so both must be spelled alike.
        QTest::addColumn<bool>("chooseThenDelete");
        QTest::newRow("no file chosen (01)") << false;
        QTest::newRow("chosen file deleted (02)") << true;
    }
    void refusalsKeepTheProgramRunning() {
        QFETCH(bool, chooseThenDelete);
        FakeDrives drives;
        TempDir folder;
        WriteFile(folder.path() / "REPORT.DOC", std::string(200000, 'x'));
        StartUp start(drives);
        start.Start();
        MainWindow& main = start.mainWindow();
        // The settings test flips this option and the result is stored, so its state here is
        // checked, not assumed.
        if (!main.progressBarsOn()) {
            main.onProgressBarsClicked();
        }
        if (chooseThenDelete) {
            QVERIFY(main.findChild<DirTree*>(QStringLiteral("DirectoryOutline1"))
                        ->setCurrentFolder(QString::fromStdString(folder.path().string())));
            main.RefreshSourceList();
            auto* list = main.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
            QVERIFY(list->topLevelItemCount() == 1);
            list->setCurrentItem(list->topLevelItem(0));
            // Making a row current from code emits no itemClicked, so the signal is sent by hand
            // to reach whatever the window does on a click.
            emit list->itemClicked(list->topLevelItem(0), 0);
            // Removed only after the choice, so the list still offers a file that is no longer on
            // disk.
            std::filesystem::remove(folder.path() / "REPORT.DOC");
        }
        int answered = 0;
        QTimer closer;
        closer.setInterval(10);
        // The message box blocks its caller in an event loop of its own, where this timer still
        // fires and presses the button. Between boxes activeModalWidget() gives no message box and
        // the tick does nothing.
        connect(&closer, &QTimer::timeout, [&answered] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++answered;
                box->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
            }
        });
        closer.start();
        bool visibleAfter = false;
        // The split has to start inside exec(), because only a running loop can be ended by the
        // closing of the last visible window.
        QTimer::singleShot(0, &main, [&] {
            main.onSplitClicked();
            // Queued after the refusal has been answered, so a quit caused by closing the box gets
            // its turn before the window is looked at.
            QTimer::singleShot(0, &main, [&] {
                visibleAfter = main.isVisible() && main.isEnabled();
                QCoreApplication::exit(42);
            });
        });
        // Qt's own quit on the last closed window returns 0, so 42 shows that the loop lasted
        // until the inner timer ended it.
        QCOMPARE(QApplication::exec(), 42);
        QCOMPARE(answered, 1);
        QVERIFY(visibleAfter);
        main.close();
    }
};

// QTEST_MAIN creates the QApplication but does not call exec(), so the refusal test can run the
// loop itself.
QTEST_MAIN(StartUpTest)
#include "main_window_startup_test.moc"
