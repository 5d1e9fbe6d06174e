// SPDX-License-Identifier: MIT
// The drive search from the Build and Compare pages.

#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include "answer_dialog.h"
#include "main_window_fixture.h"
#include "ui/dir_tree.h"
#include "ui/search_results_window.h"

using namespace zarnik;
using namespace zarnik::test;

namespace {

// A first portion of the current format: marker, stored path, size text.
std::string Header(const std::string& storedPath, const std::string& size) {
    // Header("/data/other", "10") gives 17 bytes: the marker, 11 of path, a 1A, "10", a 1A and
    // "0". The 1A bytes are separate character literals because a hex escape inside a string would
    // also swallow the digits that follow it.
    return std::string(1, '\xED') + storedPath + '\x1A' + size + '\x1A' + '0';
}

QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace

// A temporary folder registered as a fixed drive stands in for a disk, so each test decides what
// the search can find.
class SearchTest : public QObject {
    Q_OBJECT

private slots:
    void theWholeDriveIsWalkedAndTheChosenRowSelected() {
        WindowFixture f;
        TempDir drive;
        f.drives.Add(drive.path(), DriveType::Fixed, 1 << 30);
        // The tree will stand in "work" while the set lies in another branch, so the files are
        // found only if the search starts at the top of the drive and not in the current folder.
        std::filesystem::create_directories(drive / "work");
        std::filesystem::create_directories(drive / "deep/set");
        // A second match, so that selecting the right row proves the user's choice was followed
        // and not just the only file taken.
        WriteFile(drive / "deep/set/other.1", Header("/data/other", "10"));
        WriteFile(drive / "deep/set/REPORT.DOC.1", Header("/data/REPORT.DOC", "1234567"));
        SearchResultsWindow results(f.table);
        f.window->setSearchResults(&results);
        QStringList shown;
        // The user picks REPORT.DOC.1 among the files found and presses OK.
        DialogAnswers answers;
        answers.expect<SearchResultsWindow>([&](SearchResultsWindow& window) {
            auto* list = window.findChild<QListWidget*>(QStringLiteral("ListBox1"));
            for (int i = 0; i < list->count(); ++i) {
                shown << list->item(i)->text();
            }
            // The row is looked up by path, so the test does not depend on the order of the
            // results. A missing path gives -1, which leaves no row current.
            list->setCurrentRow(int(shown.indexOf(Q(drive / "deep/set/REPORT.DOC.1"))));
            window.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        });
        // The Build page's tree stands in an empty folder of the drive.
        QVERIFY(f.find<DirTree>("DirectoryOutline2")->setCurrentFolder(Q(drive / "work")));
        f.find<QTabWidget>("PageControl1")->setCurrentWidget(f.find<QWidget>("Build"));
        f.window->onRebuildSearchClicked();
        QVERIFY(answers.allAnswered());

        QCOMPARE(shown.size(), 2);
        QVERIFY(shown.contains(Q(drive / "deep/set/other.1")));
        // The tree has moved from "work" to the folder of the chosen file; currentFolder() reports
        // it with a slash at the end.
        QCOMPARE(f.find<DirTree>("DirectoryOutline2")->currentFolder(),
                 Q(drive / "deep/set") + QLatin1Char('/'));
        auto* list = f.find<QTreeWidget>("lvBuild");
        QCOMPARE(list->topLevelItemCount(), 2);
        QVERIFY(list->currentItem());
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("REPORT.DOC.1"));
        QVERIFY(list->currentItem()->isSelected());
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(f.window->focusWidget(), list);
        QVERIFY(f.window->isEnabled());
        QVERIFY(f.host.events.empty());
    }

    void nothingFoundIsError12() {
        WindowFixture f;
        TempDir drive;
        f.drives.Add(drive.path(), DriveType::Fixed, 1 << 30);
        SearchResultsWindow results(f.table);
        f.window->setSearchResults(&results);
        // No dialog is expected: a results window that showed would fail the test.
        DialogAnswers answers;
        // The drive is empty and the search starts from the Compare page's tree, so this test also
        // covers the other page's command.
        QVERIFY(f.find<DirTree>("DirectoryOutline4")->setCurrentFolder(Q(drive.path())));
        f.window->onCompareSearchClicked();
        QCOMPARE(answers.answered(), 0);
        QCOMPARE(int(f.host.events.size()), 1);
        QCOMPARE(f.host.events[0].text, f.table.Translate("NoFilesFound"));
        QCOMPARE(f.host.events[0].caption, std::string("Zarnik 1.5"));
        QVERIFY(f.window->isEnabled());
    }
};

QTEST_MAIN(SearchTest)
#include "main_window_search_test.moc"
