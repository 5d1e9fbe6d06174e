// SPDX-License-Identifier: MIT
// After every command the status bar shows its idle texts again: the hint (not "Operation in
// progress") and the clock (not a count of portions). After a split, which hides the window,
// the page the person came from is back as it was: its folder, its selected row, its scroll.

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

#include "answer_dialog.h"
#include "commands/split_command.h"
#include "core/engine/engine_context.h"
#include "core/split/split_request.h"
#include "main_window_commands_fixture.h"
#include "ui/compare_window.h"
#include "ui/dest_chooser.h"
#include "ui/search_dialog.h"
#include "ui/search_results_window.h"

using namespace zarnik;
using namespace zarnik::test;

namespace {

// A set of REPORT.DOC in five portions with recovery data worth one portion, its original
// beside nothing else, and the window's Build and Compare pages standing in the set's folder.
struct IdleFixture : CommandFixture {
    // The base CommandFixture, with its window and `f`, is built before these members, so
    // `f.drives` and `f.table` already exist when chooser, compare and results take them. The four
    // folders are made while TMPDIR still has its old value.
    TempDir originals, sets, out, temp;
    DestChooser chooser{f.drives};
    CompareWindow compare{f.table};
    SearchResultsWindow results{f.table};
    // Read during member initialisation, before the constructor body changes the variable.
    QByteArray oldTemp = qgetenv("TMPDIR");

    IdleFixture() {
        qputenv("TMPDIR", QByteArray::fromStdString(temp.path().string()));
        // The shift is done on a 64-bit value because shifting a plain int by 32 is undefined; the
        // result is 4,294,967,296.
        f.drives.Add(out.path(), DriveType::Fixed, std::int64_t{1} << 32);
        f.drives.Add(sets.path(), DriveType::Fixed, std::int64_t{1} << 32);
        std::string data(290000, '\0');
        // A fixed seed gives the same bytes on every run. The unsigned arithmetic wraps modulo
        // 2^32, and the top byte is kept because the low bits of such a generator repeat quickly.
        // The first step gives 1,022,226,848, whose top byte is 60.
        std::uint32_t seed = 5;
        for (char& c : data) {
            seed = seed * 1664525u + 1013904223u;
            c = static_cast<char>(seed >> 24);
        }
        WriteFile(originals / "REPORT.DOC", data);
        // The preparing split gets a host of its own, apart from the fixture's `host` that the
        // tests watch.
        ScriptedHost scripted;
        TempFileRecord record;
        EngineContext ctx{scripted, f.drives, f.table, {}, record};
        SplitRequest request;
        request.source = originals / "REPORT.DOC";
        request.destination = sets.path();
        // Four portions of 60,000 bytes hold at most 240,000 of the 290,000, so a fifth is needed;
        // five give 300,000.
        request.portionSize = 60000;
        request.progressBars = false;
        request.recovery = {recovery::RecoveryAmount::Kind::Portions, 1};
        // The split runs before the folders are opened below, so the portions are on disk by the
        // time the window's lists look for them.
        RunSplitCommand(request, ctx);
        f.window->setDestChooser(&chooser);
        f.window->setCompareWindow(&compare);
        f.window->setSearchResults(&results);
        compare.setStartInterval(0);
        f.find<DirTree>("DirectoryOutline2")->setCurrentFolder(Q(sets.path()));
        f.find<DirTree>("DirectoryOutline4")->setCurrentFolder(Q(sets.path()));
    }
    // qgetenv gives an empty array for an unset variable as well as an empty one, so both end up
    // unset. The body runs before the members are destroyed, so TMPDIR no longer names `temp` when
    // that folder goes.
    ~IdleFixture() {
        if (oldTemp.isEmpty()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", oldTemp);
        }
    }
};

// The clock's text: a date and a time of day, nothing of the work.
bool IsClock(const QString& text) {
    // Matches anywhere in the text: "9:05:07" is enough, while a count such as "3 / 5" is not.
    return text.contains(QRegularExpression(QStringLiteral("\\d{1,2}:\\d{2}:\\d{2}")));
}

}  // namespace

class IdleStatusTest : public QObject {
    Q_OBJECT

private slots:
    // One row per command, so each gets a fresh IdleFixture and a failure names its command;
    // repair, for one, changes the set on disk.
    void theStatusBarIsIdleAfterEveryCommand_data() {
        QTest::addColumn<QString>("command");
        for (const char* command : {"rebuild", "compare", "verify", "repair", "search"}) {
            QTest::newRow(command) << QString::fromLatin1(command);
        }
    }
    void theStatusBarIsIdleAfterEveryCommand() {
        QFETCH(QString, command);
        IdleFixture c;
        const bool onCompare = command == QLatin1String("compare");
        auto* pages = c.f.find<QTabWidget>("PageControl1");
        pages->setCurrentWidget(c.f.find<QWidget>(onCompare ? "Compare" : "Build"));
        QVERIFY(CommandFixture::SelectRow(c.f.find<QTreeWidget>(onCompare ? "lvCompare" : "lvBuild"),
                                          QStringLiteral("REPORT.DOC.1")));
        QCoreApplication::processEvents();
        // The hint is taken from the window itself after pending events have run, so the later
        // comparison needs no fixed wording.
        const QString idleHint = c.f.window->statusPanel(0);
        QVERIFY(!idleHint.isEmpty());
        // What the status bar says while the command's last message is up.
        QString busyHint;
        QString busyCount;
        // Each message overwrites the last, so the values left are those of the final one.
        c.host.onMessage = [&](const MessageRecord&) {
            busyHint = c.f.window->statusPanel(0);
            busyCount = c.f.window->statusPanel(1);
        };
        // Answers are lined up before the command is called, since its dialogs come up while that
        // call is still running.
        DialogAnswers answers;
        if (command == QLatin1String("rebuild")) {
            ChooseDestination(answers, c.out.path());
            c.f.window->onRebuildClicked();
        } else if (onCompare) {
            // The second function holds the click back until the comparison has finished, so the
            // row covers a completed comparison.
            answers.expect<CompareWindow>(
                [](CompareWindow& window) {
                    window.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
                },
                [](CompareWindow& window) { return window.finished(); });
            c.f.window->onCompareClicked();
        } else if (command == QLatin1String("verify")) {
            c.f.window->onVerifyClicked();
        } else if (command == QLatin1String("repair")) {
            // One lost portion is exactly what the recovery data, worth one portion, can replace.
            std::filesystem::remove(c.sets / "REPORT.DOC.3");
            c.f.window->onRepairClicked();
        } else {
            answers.expect<SearchDialog>([&c](SearchDialog& dialog) {
                dialog.setFolder(CommandFixture::Q(c.sets.path()));
                dialog.findChild<QPushButton*>(QStringLiteral("btnSearchStart"))->click();
            });
            // The set found is chosen.
            answers.expect<SearchResultsWindow>([](SearchResultsWindow& window) {
                window.findChild<QListWidget*>(QStringLiteral("ListBox1"))->setCurrentRow(0);
                window.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
            });
            c.f.window->onRebuildSearchClicked();
        }
        QVERIFY(answers.allAnswered());
        // Proves the command did its work; one that gave up early would leave the status bar idle
        // too.
        if (command == QLatin1String("rebuild")) {
            QVERIFY(std::filesystem::exists(c.out / "REPORT.DOC"));
        }
        if (command == QLatin1String("repair")) {
            QVERIFY(std::filesystem::exists(c.sets / "REPORT.DOC.3"));
        }
        // Empty means no message came; the idle hint is accepted for a message shown after the
        // status bar was already restored.
        QVERIFY2(busyHint.isEmpty() || busyHint == c.f.tr("InProgress") || busyHint == idleHint,
                 qPrintable(busyHint));
        QCOMPARE(c.f.window->statusPanel(0), idleHint);
        QVERIFY2(IsClock(c.f.window->statusPanel(1)), qPrintable(c.f.window->statusPanel(1)));
        // Checked apart from the clock, whose pattern would also match a text holding both a time
        // and a count.
        QVERIFY(!c.f.window->statusPanel(1).contains(c.f.tr("PortionText")));
        QVERIFY(c.restored());
    }

    // The window makes way for a split and comes back on the page it left, as it was: the
    // Split page, its folder, the selected row and the list's scroll.
    void afterASplitThePageIsBackAsItWas() {
        CommandFixture c;
        // Sixty names, NOTE100 to NOTE159, sort ahead of REPORT.DOC, so its row lies far enough
        // down for the list to scroll. With the two DOC files that makes the 62 rows awaited
        // below.
        for (int n = 0; n < 60; ++n) {
            WriteFile(c.dir / ("NOTE" + std::to_string(100 + n) + ".TXT"), "note");
        }
        WriteFile(c.dir / "REPORT.DOC", std::string(1500000, 'r'));
        WriteFile(c.dir / "ZZ.DOC", std::string(70000, 'z'));
        c.f.window->onProgressBarsClicked();
        auto* pages = c.f.find<QTabWidget>("PageControl1");
        pages->setCurrentWidget(c.f.find<QWidget>("Split"));
        auto* tree = c.f.find<DirTree>("DirectoryOutline1");
        QVERIFY(tree->setCurrentFolder(CommandFixture::Q(c.dir.path())));
        auto* list = c.f.find<QTreeWidget>("ListView1");
        QTRY_VERIFY(list->topLevelItemCount() >= 62);
        QVERIFY(CommandFixture::SelectRow(list, QStringLiteral("REPORT.DOC")));
        list->scrollToItem(list->currentItem(), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
        const int scroll = list->verticalScrollBar()->value();
        // A scroll of 0 would make the last comparison pass even for a list that had jumped back
        // to its top.
        QVERIFY(scroll > 0);
        const QString folder = tree->currentFolder();
        // Records whether the window is visible at each message; the first must find it hidden, or
        // the return to the page would prove nothing.
        c.host.onMessage = [&](const MessageRecord&) {
            c.mainVisibleAtMessage.push_back(c.f.window->isVisible());
        };
        c.f.window->onSplitClicked();
        QVERIFY(std::filesystem::exists(c.dir / "REPORT.DOC.2"));
        QVERIFY(!c.mainVisibleAtMessage.empty() && !c.mainVisibleAtMessage.front());
        QVERIFY(c.restored());
        QCOMPARE(pages->currentWidget(), c.f.find<QWidget>("Split"));
        QCOMPARE(tree->currentFolder(), folder);
        QVERIFY(list->currentItem());
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("REPORT.DOC"));
        // The current row and the selection are separate in Qt, so both are checked.
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->selectedItems().first()->text(0), QStringLiteral("REPORT.DOC"));
        QCOMPARE(list->verticalScrollBar()->value(), scroll);
        QVERIFY(!c.f.window->statusPanel(1).contains(c.f.tr("PortionText")));
    }
};

// Runs the tests under a QApplication, which widgets need; the .moc include supplies the
// meta-object code for a Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(IdleStatusTest)
#include "idle_status_test.moc"
