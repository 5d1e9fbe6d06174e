// SPDX-License-Identifier: MIT
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "lang/translation_table.h"
#include "layout_checks.h"
#include "ui/progress_window.h"

using namespace zarnik;
using namespace std::chrono_literals;

// Drives the window through its public calls and reads the results from child widgets found by
// object name, so renaming a widget breaks these tests. Time comes from a replaced clock wherever
// a text depends on it, which makes rates and estimates exact.
class ProgressWindowTest : public QObject {
    Q_OBJECT

    QString Tr(const char* key) const { return QString::fromStdString(m_table.Translate(key)); }
    // The rate sits between two translated halves, so the expected line follows the table's
    // language.
    QString Speed(const char* rate) const {
        return Tr("BytesSec1") + QString::fromLatin1(rate) + Tr("BytesSec2");
    }

    TranslationTable m_table{MainTableWords()};

private slots:
    void speedLineMeasuresMillisecondsFromEachStart() {
        ProgressWindow window;
        window.applyTexts(m_table);
        auto now = std::chrono::steady_clock::time_point{} + 1000h;
        // The lambda holds now by reference: adding to now moves the window's clock, with no real
        // waiting.
        window.setClock([&now] { return now; });
        auto* speed = window.findChild<QLabel*>(QStringLiteral("Label3"));
        auto* estimate = window.findChild<QLabel*>(QStringLiteral("LabelEstimate"));
        QVERIFY(speed && estimate);
        // Applying texts leaves the speed line empty; it is filled only from showProgress() on.
        QVERIFY(speed->text().isEmpty());

        // Showing starts the line afresh at 0, in the language in force.
        window.showProgress();
        QVERIFY(window.timerActive());
        QCOMPARE(speed->text(), Speed("0"));
        // The counter has moved but the clock has not, so the rate must stay 0 and not divide by
        // zero.
        window.setCounter(5'000'000);
        window.refreshSpeed();
        QCOMPARE(speed->text(), Speed("0"));  // no time has passed yet
        // A run shorter than a second still shows its rate.
        now += 500ms;
        // 5,000,000 bytes in 0.5 s are 10,000,000 bytes a second; divided by 1024 that is 9765.6,
        // cut to 9765.
        window.refreshSpeed();
        QCOMPARE(speed->text(), Speed("9765"));

        now += 9500ms;  // 10 s
        // 10,485,760 bytes over the whole 10 s are 1,048,576 a second, or 1024 after the division.
        // The rate is an average since the start, not the speed since the last refresh.
        window.setCounter(10'485'760);
        window.refreshSpeed();
        QCOMPARE(speed->text(), Speed("1024"));
        // Files far beyond 2 GiB keep an exact rate.
        window.setCounter(std::int64_t{1} << 50);
        window.refreshSpeed();
        // 2^50 bytes in 10 s give 109,951,162,777 after both divisions, a figure far too large for
        // 32 bits.
        QCOMPARE(speed->text(), Speed(QByteArray::number((std::int64_t{1} << 50) / 10 / 1024).constData()));

        // A new showing measures from its own start, and a switch of language shows at once.
        window.hideProgress();
        // A second table keeps m_table in English for the other tests. The clock stays where it
        // was, so no time has passed since the new start and the rate is 0 again.
        TranslationTable french(MainTableWords());
        french.SetActiveLanguage(1);
        window.applyTexts(french);
        window.showProgress();
        QCOMPARE(speed->text(), QString::fromStdString(french.Translate("BytesSec1")) + QStringLiteral("0") +
                                    QString::fromStdString(french.Translate("BytesSec2")));
        window.hideProgress();
        QVERIFY(!window.timerActive());
        QVERIFY(!window.isVisible());
    }

    void estimateShowsPercentThenTimeLeft() {
        ProgressWindow window(m_table);
        auto now = std::chrono::steady_clock::time_point{} + 1000h;
        window.setClock([&now] { return now; });
        auto* estimate = window.findChild<QLabel*>(QStringLiteral("LabelEstimate"));
        window.showProgress();
        // The counter is never set here: the percentage and the time left come from the first bar
        // alone.
        window.setBarRange(Bar::First, 1000);
        window.setBarPosition(Bar::First, 250);
        window.refreshSpeed();
        QCOMPARE(estimate->text(), QStringLiteral("25% done"));  // under a second: no estimate yet
        now += 30s;
        // 250 of 1000 units took 30 s, so the remaining 750 need three times as long: 90 s.
        window.refreshSpeed();
        QCOMPARE(estimate->text(), QStringLiteral("25% done, about 1 min 30 s left"));
        now += 7170s;  // two hours in, a quarter done: six hours left
        // 30 + 7170 = 7200 s for a quarter leaves 21,600 s. From hours up the seconds are dropped
        // and the minutes have two digits.
        window.refreshSpeed();
        QCOMPARE(estimate->text(), QStringLiteral("25% done, about 6 h 00 min left"));
        // At the full range nothing is left to estimate, so the time part goes away.
        window.setBarPosition(Bar::First, 1000);
        window.refreshSpeed();
        QCOMPARE(estimate->text(), QStringLiteral("100% done"));
        window.hideProgress();
    }

    void cancelSetsTheFlagAndStopsTheTimer() {
        ProgressWindow window(m_table);
        window.showProgress();
        QVERIFY(window.timerActive());
        auto* cancel = window.findChild<QPushButton*>(QStringLiteral("Button1"));
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), Tr("Button3Text"));
        QVERIFY(!window.cancelRequested());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(window.cancelRequested());
        QVERIFY(!window.timerActive());
        QVERIFY(window.isVisible());  // the operation hides it when it has stopped
        window.clearCancel();
        QVERIFY(!window.cancelRequested());
        // The flag was cleared just above, so it can only be up again if the disabled button still
        // reacted to the click.
        window.setCancelEnabled(false);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!window.cancelRequested());
    }

    void barsHoldSizesBeyondTwoGibibytes() {
        ProgressWindow window;
        auto* bar = window.findChild<QProgressBar*>(QStringLiteral("ProgressBar2"));
        // 5 GiB is 5,368,709,120, above the int range of QProgressBar. The window must therefore
        // answer with its own 64-bit figures, while the bar gets a scaled pair that keeps the
        // proportion.
        const std::int64_t size = std::int64_t{5} << 30;
        window.setBarRange(Bar::Second, size);
        window.setBarPosition(Bar::Second, size / 2);
        QCOMPARE(window.barPosition(Bar::Second), size / 2);
        QCOMPARE(window.barMaximum(Bar::Second), size);
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum() / 2);
        // A range that fits reaches the bar unscaled, so maximum and value are the very numbers
        // given.
        window.setBarRange(Bar::Second, 100);
        window.setBarPosition(Bar::Second, 37);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 37);
    }

    void layoutKeepsItsOrder() {
        ProgressWindow window(m_table);
        window.setHeading(QStringLiteral("Splitting file ..."));
        window.setPortionLine(QStringLiteral("Portions processed: 1"));
        window.layoutProgress();
        window.show();
        // Positions are read only after the window is on screen, when its layout has been carried
        // out.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // geometry() is relative to the parent widget, so the comparisons below are meaningful for
        // controls that share one parent.
        const auto geometry = [&window](const char* name) {
            return window.findChild<QWidget*>(QString::fromLatin1(name))->geometry();
        };
        QCOMPARE(window.windowTitle(), Tr("InProgress"));
        QVERIFY(geometry("ProgressBar1").top() > geometry("Label6").bottom());
        QVERIFY(geometry("ProgressBar2").top() > geometry("ProgressBar1").bottom());
        // The Cancel button under the bars, beside the counter line; the portion line below
        // that, and the percent and time-left line last.
        QVERIFY(geometry("Button1").top() > geometry("ProgressBar2").bottom());
        QVERIFY(geometry("Label3").top() > geometry("ProgressBar2").bottom());
        QVERIFY(geometry("Label1").top() > geometry("Label3").bottom());
        QVERIFY(geometry("LabelEstimate").top() > geometry("Label1").bottom());
        // The problems come back as a list and are joined into the failure message, so one run
        // reports them together.
        const QStringList problems = test::LayoutProblems(&window);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(ProgressWindowTest)
#include "progress_window_test.moc"
