// SPDX-License-Identifier: MIT
// The search for split sets from the Build and Compare pages.

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include "answer_dialog.h"
#include "main_window_fixture.h"
#include "ui/dir_tree.h"
#include "ui/search_dialog.h"
#include "ui/search_results_window.h"

using namespace zarnik;
using namespace zarnik::test;

namespace {

// A first portion of the current format: marker, stored path, size text.
std::string Header(const std::string& storedPath, const std::string& size) {
    return std::string(1, '\xED') + storedPath + '\x1A' + size + '\x1A' + '0';
}

QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The search dialog, answered: the folder typed into its field, then Search.
void SearchIn(DialogAnswers& answers, const std::filesystem::path& folder) {
    answers.expect<SearchDialog>([folder](SearchDialog& dialog) {
        dialog.setFolder(Q(folder));
        dialog.findChild<QPushButton*>(QStringLiteral("btnSearchStart"))->click();
    });
}

// The results window, answered with Cancel after its lines are read.
void ReadResults(DialogAnswers& answers, QStringList& shown) {
    answers.expect<SearchResultsWindow>([&shown](SearchResultsWindow& window) {
        auto* list = window.findChild<QListWidget*>(QStringLiteral("ListBox1"));
        for (int i = 0; i < list->count(); ++i) {
            shown << list->item(i)->text();
        }
        window.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    });
}

}  // namespace

class SearchTest : public QObject {
    Q_OBJECT

private slots:
    void setsInTheChosenFolderAreFoundAndTheChosenRowSelected() {
        WindowFixture f;
        TempDir drive;
        f.drives.Add(drive.path(), DriveType::Fixed, 1 << 30);
        std::filesystem::create_directories(drive / "work");
        std::filesystem::create_directories(drive / "deep/set");
        std::filesystem::create_directories(drive / "man/man1");
        WriteFile(drive / "deep/set/other.1", Header("/data/other", "10"));
        WriteFile(drive / "deep/set/REPORT.DOC.1", Header("/data/REPORT.DOC", "1234567"));
        // A manual page and a file of another kind named like a first portion are no sets.
        WriteFile(drive / "man/man1/ls.1", ".TH LS 1\n.SH NAME\nls \\- list directory contents\n");
        WriteFile(drive / "deep/notes.1", "\x01\x02 not a header");
        SearchResultsWindow results(f.table);
        f.window->setSearchResults(&results);
        QStringList offered;
        QStringList shown;
        DialogAnswers answers;
        answers.expect<SearchDialog>([&](SearchDialog& dialog) {
            auto* box = dialog.findChild<QComboBox*>(QStringLiteral("cmbSearchFolder"));
            for (int i = 0; i < box->count(); ++i) {
                offered << box->itemText(i);
            }
            dialog.setFolder(Q(drive.path()));
            dialog.findChild<QPushButton*>(QStringLiteral("btnSearchStart"))->click();
        });
        // The user picks REPORT.DOC.1 among the files found and presses OK.
        answers.expect<SearchResultsWindow>([&](SearchResultsWindow& window) {
            auto* list = window.findChild<QListWidget*>(QStringLiteral("ListBox1"));
            for (int i = 0; i < list->count(); ++i) {
                shown << list->item(i)->text();
            }
            list->setCurrentRow(int(shown.indexOf(Q(drive / "deep/set/REPORT.DOC.1"))));
            window.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        });
        // The Build page's tree stands in an empty folder of the drive.
        QVERIFY(f.find<DirTree>("DirectoryOutline2")->setCurrentFolder(Q(drive / "work")));
        f.find<QTabWidget>("PageControl1")->setCurrentWidget(f.find<QWidget>("Build"));
        f.window->onRebuildSearchClicked();
        QVERIFY(answers.allAnswered());

        // The page's folder first, then the whole of "/".
        QCOMPARE(offered, (QStringList{Q(drive / "work"), QStringLiteral("/")}));
        QCOMPARE(shown, (QStringList{Q(drive / "deep/set/REPORT.DOC.1"), Q(drive / "deep/set/other.1")}));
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

    void theFolderFieldLimitsTheWalk() {
        WindowFixture f;
        TempDir drive;
        f.drives.Add(drive.path(), DriveType::Fixed, 1 << 30);
        std::filesystem::create_directories(drive / "a/inner");
        std::filesystem::create_directories(drive / "b");
        WriteFile(drive / "a/inner/A.1", Header("/data/A", "10"));
        WriteFile(drive / "b/B.1", Header("/data/B", "10"));
        SearchResultsWindow results(f.table);
        f.window->setSearchResults(&results);
        QStringList shown;
        DialogAnswers answers;
        SearchIn(answers, drive / "a");
        ReadResults(answers, shown);
        QVERIFY(f.find<DirTree>("DirectoryOutline4")->setCurrentFolder(Q(drive.path())));
        f.window->onCompareSearchClicked();
        QVERIFY(answers.allAnswered());
        QCOMPARE(shown, QStringList{Q(drive / "a/inner/A.1")});
        QVERIFY(f.window->isEnabled());
    }

    void cancelStopsTheWalkAndTheWindowStaysUsable() {
        WindowFixture f;
        TempDir drive;
        f.drives.Add(drive.path(), DriveType::Fixed, 1 << 30);
        for (const char* folder : {"a", "b", "c"}) {
            std::filesystem::create_directories(drive / folder);
            WriteFile(drive / folder / "SET.1", Header("/data/SET", "10"));
        }
        SearchResultsWindow results(f.table);
        f.window->setSearchResults(&results);
        QVERIFY(f.find<DirTree>("DirectoryOutline2")->setCurrentFolder(Q(drive.path())));
        SearchDialog* searchDialog = nullptr;
        {
            DialogAnswers answers;
            // Cancel is pressed while the walk runs: queued before Search is clicked, it arrives
            // at the walk's first step.
            answers.expect<SearchDialog>([&](SearchDialog& dialog) {
                searchDialog = &dialog;
                auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("btnSearchCancel"));
                QTimer::singleShot(0, cancel, [cancel, &dialog] {
                    QVERIFY(dialog.running());
                    cancel->click();
                });
                dialog.findChild<QPushButton*>(QStringLiteral("btnSearchStart"))->click();
            });
            f.window->onRebuildSearchClicked();
            QVERIFY(answers.allAnswered());
        }
        QVERIFY(searchDialog);
        QCOMPARE(searchDialog->outcome(), SearchDialog::Outcome::Stopped);
        QVERIFY(searchDialog->found().isEmpty());
        QVERIFY(!searchDialog->isVisible());
        // No results and no message: the user stopped it.
        QVERIFY(f.host.events.empty());
        QVERIFY(f.window->isEnabled());
        QVERIFY(!f.find<QWidget>("Animate2")->isVisible());

        // The next search runs to its end.
        QStringList shown;
        DialogAnswers answers;
        SearchIn(answers, drive.path());
        ReadResults(answers, shown);
        f.window->onRebuildSearchClicked();
        QVERIFY(answers.allAnswered());
        QCOMPARE(shown.size(), 3);
        QCOMPARE(searchDialog->outcome(), SearchDialog::Outcome::Finished);
        QVERIFY(f.window->isEnabled());
    }

    void nothingFoundIsError12() {
        WindowFixture f;
        TempDir drive;
        f.drives.Add(drive.path(), DriveType::Fixed, 1 << 30);
        WriteFile(drive / "ls.1", ".TH LS 1\n");
        SearchResultsWindow results(f.table);
        f.window->setSearchResults(&results);
        // The search dialog only: a results window that showed would fail the test.
        DialogAnswers answers;
        answers.expect<SearchDialog>([](SearchDialog& dialog) {
            dialog.findChild<QPushButton*>(QStringLiteral("btnSearchStart"))->click();
        });
        QVERIFY(f.find<DirTree>("DirectoryOutline4")->setCurrentFolder(Q(drive.path())));
        f.window->onCompareSearchClicked();
        QCOMPARE(answers.answered(), 1);
        QCOMPARE(int(f.host.events.size()), 1);
        QCOMPARE(f.host.events[0].text, f.table.Translate("NoFilesFound"));
        QCOMPARE(f.host.events[0].caption, std::string("Zarnik 1.5"));
        QVERIFY(f.window->isEnabled());
    }

    void cancelBeforeSearchingSaysNothing() {
        WindowFixture f;
        DialogAnswers answers;
        answers.expect<SearchDialog>([](SearchDialog& dialog) {
            dialog.findChild<QPushButton*>(QStringLiteral("btnSearchCancel"))->click();
        });
        f.window->onRebuildSearchClicked();
        QVERIFY(answers.allAnswered());
        QVERIFY(f.host.events.empty());
        QVERIFY(f.window->isEnabled());
    }
};

QTEST_MAIN(SearchTest)
#include "main_window_search_test.moc"
