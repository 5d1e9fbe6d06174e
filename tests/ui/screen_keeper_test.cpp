// SPDX-License-Identifier: MIT
// Keeping top-level windows on the screen: the fitting rule, the screen a frame belongs to, and
// the keeper acting on a dialog and on the main window when they are shown.

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QtTest>

#include "lang/translation_table.h"
#include "support/fake_drives.h"
#include "support/temp_dir.h"
#include "ui/main_window.h"
#include "ui/screen_keeper.h"

using namespace zarnik;
using namespace zarnik::test;

class ScreenKeeperTest : public QObject {
    Q_OBJECT

    TempDir m_settings;

private slots:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(m_settings.path().string()));
    }

    void framesAreFittedIntoTheArea_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("fitted");
        // Every row is fitted into the area 100,50 800x600.
        QTest::newRow("inside: unmoved") << QRect(120, 60, 300, 200) << QRect(120, 60, 300, 200);
        QTest::newRow("filling the area exactly") << QRect(100, 50, 800, 600) << QRect(100, 50, 800, 600);
        QTest::newRow("title bar above the top") << QRect(300, 40, 300, 200) << QRect(300, 50, 300, 200);
        QTest::newRow("far off the top left") << QRect(-3000, -10, 300, 200) << QRect(100, 50, 300, 200);
        QTest::newRow("past the bottom right") << QRect(700, 500, 300, 200) << QRect(600, 450, 300, 200);
        QTest::newRow("one pixel past the right") << QRect(601, 60, 300, 200) << QRect(600, 60, 300, 200);
        QTest::newRow("wider and taller: the top left stays in")
            << QRect(-50, 700, 1000, 900) << QRect(100, 50, 1000, 900);
    }
    void framesAreFittedIntoTheArea() {
        QFETCH(QRect, frame);
        QFETCH(QRect, fitted);
        QCOMPARE(FitFrameInto(frame, QRect(100, 50, 800, 600)), fitted);
        // No area (no screen): nothing to fit into, the frame is kept.
        QCOMPARE(FitFrameInto(frame, QRect()), frame);
    }

    void aFrameBelongsToItsScreenOrThePrimaryOne() {
        const QScreen* primary = QGuiApplication::primaryScreen();
        QVERIFY(primary);
        const QRect screen = primary->geometry();
        QCOMPARE(AvailableAreaFor(QRect(screen.topLeft() + QPoint(10, 10), QSize(200, 100))),
                 primary->availableGeometry());
        // On no screen at all, or no frame: the primary screen.
        QCOMPARE(AvailableAreaFor(QRect(screen.right() + 5000, 0, 200, 100)), primary->availableGeometry());
        QCOMPARE(AvailableAreaFor(QRect()), primary->availableGeometry());
    }

    // A dialog whose own place is off the screen is brought fully onto it once shown; one on the
    // screen keeps its place to the pixel, every time it is shown.
    void shownDialogsAreKeptOnScreen_data() {
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<bool>("moves");
        QTest::newRow("on the screen") << QPoint(40, 30) << false;
        QTest::newRow("off the top left") << QPoint(-3000, -10) << true;
        QTest::newRow("past the bottom right") << QPoint(5000, 5000) << true;
    }
    void shownDialogsAreKeptOnScreen() {
        QFETCH(QPoint, place);
        QFETCH(bool, moves);
        InstallScreenKeeper();
        InstallScreenKeeper();  // once is enough; a second keeper would check twice
        QCOMPARE(qApp->findChildren<ScreenKeeper*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QDialog dialog;
        dialog.resize(300, 200);
        for (int showing = 0; showing < 2; ++showing) {
            dialog.move(area.topLeft() + place);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            const auto where = [&dialog] {
                const QRect frame = dialog.frameGeometry();
                return QStringLiteral("%1,%2 %3x%4")
                    .arg(frame.x())
                    .arg(frame.y())
                    .arg(frame.width())
                    .arg(frame.height());
            };
            QTRY_VERIFY2(area.contains(dialog.frameGeometry()), qPrintable(where()));
            if (!moves) {
                QCOMPARE(dialog.pos(), area.topLeft() + place);
            }
            dialog.hide();
        }
    }

    // The main window fits itself: asked by the keeper, it also shrinks to the room its frame
    // leaves on a screen too small for it.
    void theMainWindowFitsItselfWhenAsked() {
        TranslationTable table{MainTableWords()};
        FakeDrives drives;
        MainWindow window(table, drives);
        window.finishCreation();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect area(20, 10, 600, 400);
        FitOnScreenEvent fit(area);
        QCoreApplication::sendEvent(&window, &fit);
        QVERIFY(fit.isAccepted());
        QCoreApplication::processEvents();
        QVERIFY(area.contains(window.frameGeometry()));
    }
};

QTEST_MAIN(ScreenKeeperTest)
#include "screen_keeper_test.moc"
