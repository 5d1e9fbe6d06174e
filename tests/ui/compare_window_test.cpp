// SPDX-License-Identifier: MIT
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "lang/translation_table.h"
#include "layout_checks.h"
#include "temp_dir.h"
#include "ui/compare_window.h"

using namespace zarnik;

// Drives CompareWindow as a user would and reads the outcome from its child widgets, found by
// object name. A test sets the paths, shows the window, then either calls onStartTimeout itself or
// lets the start timer fire; one test hands over a finished verdict instead. Expected texts come
// from the same translation table the window is built with. The tests share one folder with two
// equal files and do not change them, so each needs only a window of its own.
class CompareWindowTest : public QObject {
    Q_OBJECT

    QString Tr(const char* key) const { return QString::fromStdString(m_table.Translate(key)); }
    QString Path(const char* name) const { return QString::fromStdString((m_dir / name).string()); }
    // One button serves as both Cancel and Close, so the tests tell its two roles apart by its
    // text.
    static QPushButton* Button(CompareWindow& window) {
        return window.findChild<QPushButton*>(QStringLiteral("btnCancel"));
    }
    static QString Result(CompareWindow& window) {
        return window.findChild<QLabel*>(QStringLiteral("lbResult"))->text();
    }

    // Both members exist before any slot runs, so the data functions can already build paths and
    // translated texts.
    TranslationTable m_table{MainTableWords()};
    test::TempDir m_dir;

private slots:
    // Qt Test runs this once, before the first test and its data function.
    void initTestCase() {
        // 3 << 20 is 3,145,728 bytes. The cancel test relies on the size: work must remain after
        // the first block for a click to interrupt it.
        std::string big(3 << 20, 'z');  // several of the engine's blocks
        test::WriteFile(m_dir / "original.dat", big);
        test::WriteFile(m_dir / "rebuilt.dat", big);
    }

    void verdictsAndTheButtonTurningIntoClose_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // The enum travels as int, which the data table and QCOMPARE handle and print without
        // further registration.
        QTest::addColumn<int>("result");
        QTest::newRow("same files") << Path("original.dat") << Path("rebuilt.dat")
                                    << int(CompareResult::Same);
        // moved-away.dat is never written, so opening the first path fails while the second file
        // is there.
        QTest::newRow("first file missing")
            << Path("moved-away.dat") << Path("rebuilt.dat") << int(CompareResult::CantOpen1);
    }
    void verdictsAndTheButtonTurningIntoClose() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, result);
        CompareWindow window(m_table);
        window.setPaths(first, second);
        window.startNonModal();
        QCOMPARE(window.windowTitle(), Tr("frmCompareCap"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lbFile1"))->text(), first);
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lbFile2"))->text(), second);
        QCOMPARE(Result(window), Tr("CompareWorking"));
        QCOMPARE(Button(window)->text(), Tr("btnCancelCap"));
        QVERIFY(window.findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
        QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("hiddenbtn"))->isVisible());

        // Calling the timeout handler directly runs the comparison to its end within this call, so
        // the checks below need no waiting.
        window.onStartTimeout();
        QVERIFY(window.finished());
        QCOMPARE(int(window.result()), result);
        QCOMPARE(Result(window), Tr(CompareResultKey(window.result())));
        QCOMPARE(Button(window)->text(), Tr("btnCancelClose"));
        // Reaching a verdict must not close the window; only the click that follows does.
        QVERIFY(window.isVisible());
        QTest::mouseClick(Button(window), Qt::LeftButton);
        QVERIFY(!window.isVisible());
    }

    void cancelDuringTheComparison() {
        CompareWindow window(m_table);
        window.setPaths(Path("original.dat"), Path("rebuilt.dat"));
        window.startNonModal();
        // The click arrives with the events the comparison lets through after its first block.
        QTimer::singleShot(0, this, [&window] { QTest::mouseClick(Button(window), Qt::LeftButton); });
        // The zero-delay click queued above cannot run until events are processed, so it lands
        // inside this call, while the button still means Cancel.
        window.onStartTimeout();
        QCOMPARE(window.result(), CompareResult::Cancelled);
        QCOMPARE(Result(window), Tr("Cancelled"));
        QVERIFY(window.isVisible());  // Cancel only asked; Close now closes
        QCOMPARE(Button(window)->text(), Tr("btnCancelClose"));
        QCOMPARE(window.findChild<QProgressBar*>(QStringLiteral("pbProgress"))->value(), 0);
    }

    void secondShowingStartsWithCancelAgain() {
        CompareWindow window(m_table);
        // One millisecond lets the real timer start the comparison, and QTRY_VERIFY keeps the
        // event loop running until it has finished.
        window.setStartInterval(1);
        window.setPaths(Path("moved-away.dat"), Path("rebuilt.dat"));
        window.startNonModal();
        QTRY_VERIFY(window.finished());
        QTest::mouseClick(Button(window), Qt::LeftButton);
        QVERIFY(!window.isVisible());

        // A minute's delay keeps the timer from firing during the checks, so the window stays in
        // its waiting state until onStartTimeout is called by hand.
        window.setStartInterval(60'000);
        window.setPaths(Path("original.dat"), Path("rebuilt.dat"));
        window.startNonModal();
        QVERIFY(!window.finished());
        QCOMPARE(Button(window)->text(), Tr("btnCancelCap"));
        QCOMPARE(Result(window), Tr("CompareWorking"));
        QTest::mouseClick(Button(window), Qt::LeftButton);  // cancels, does not close
        QVERIFY(window.isVisible());
        QTest::keyClick(&window, Qt::Key_Escape);  // neither does Escape
        QVERIFY(window.isVisible());
        window.onStartTimeout();
        // The two files are equal, so a remembered cancel would show up here as Cancelled instead
        // of Same.
        QCOMPARE(window.result(), CompareResult::Same);  // a cancel before the start is forgotten
    }

    // A verdict reached as the set was rebuilt: shown at once, with where the files first
    // differ, and the button closes the window.
    void aVerdictReachedElsewhere_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<qint64>("firstDifference");
        QTest::addColumn<QString>("text");
        QTest::newRow("same") << int(CompareResult::Same) << qint64(-1) << Tr("CompareSame");
        // The offset counts from 0 and the text from 1: offset 4095 is shown as byte 4096. The
        // other rows pass -1 and expect no such line.
        QTest::newRow("different") << int(CompareResult::Different) << qint64(4095)
                                   << Tr("CompareDifferent") +
                                          QStringLiteral("\nFirst difference at byte 4096.");
        QTest::newRow("no original") << int(CompareResult::CantOpen1) << qint64(-1) << Tr("CompareCantOpen1");
    }
    void aVerdictReachedElsewhere() {
        QFETCH(int, result);
        QFETCH(qint64, firstDifference);
        QFETCH(QString, text);
        CompareWindow window(m_table);
        // set.dat.1 is never written, so the verdict shown can only be the one handed over, not
        // one read from the files.
        window.setPaths(Path("original.dat"), Path("set.dat.1"));
        window.showVerdictNonModal({CompareResult(result), firstDifference});
        QVERIFY(window.finished());
        QVERIFY(!window.findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
        QCOMPARE(int(window.result()), result);
        QCOMPARE(Result(window), text);
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lbFile1"))->toolTip(), Path("original.dat"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lbFile2"))->toolTip(), Path("set.dat.1"));
        QCOMPARE(Button(window)->text(), Tr("btnCancelClose"));
        const QStringList problems = test::LayoutProblems(&window);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral(", "))));
        QTest::mouseClick(Button(window), Qt::LeftButton);
        QVERIFY(!window.isVisible());
    }

    void layoutShowsBothPathsInFull() {
        CompareWindow window(m_table);
        const QString longPath =
            QStringLiteral("/home/user/archives/2026/quarterly-reports/REPORT-FINAL.DOC");
        window.setPaths(longPath, QStringLiteral("/tmp/ZARab12cd"));
        window.startNonModal();
        auto* firstFile = window.findChild<QLabel*>(QStringLiteral("lbFile1"));
        auto* firstPanel = window.findChild<QWidget*>(QStringLiteral("Panel1"));
        auto* secondPanel = window.findChild<QWidget*>(QStringLiteral("Panel2"));
        // Measured in the label's own font, the whole path must fit its width on one line.
        QVERIFY(firstFile->fontMetrics().horizontalAdvance(longPath) <= firstFile->width());
        // The second path is much shorter, so equal widths show that the panels are not sized each
        // to its own text.
        QCOMPARE(firstPanel->width(), secondPanel->width());
        const QStringList problems = test::LayoutProblems(&window);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral(", "))));
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(CompareWindowTest)
#include "compare_window_test.moc"
