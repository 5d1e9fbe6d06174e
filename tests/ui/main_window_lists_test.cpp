// SPDX-License-Identifier: MIT
// The three file lists in the window: column widths, the sort toggles, the clicked file.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMimeData>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>
#include <algorithm>

#include "main_window_commands_fixture.h"

using namespace zarnik;
using namespace zarnik::test;

namespace {

std::string FirstPortion(const std::string& stored, const std::string& size) {
    return std::string(1, '\xED') + stored + '\x1A' + size + '\x1A' + '0';
}

QStringList Names(const QTreeWidget* list) {
    QStringList names;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        names << list->topLevelItem(row)->text(0);
    }
    return names;
}

}  // namespace

class ListsTest : public QObject {
    Q_OBJECT

private slots:
    void emptyFolderWidthsAreCaptionsPlus12() {
        CommandFixture c;
        c.f.find<DirTree>("DirectoryOutline2")->setCurrentFolder(CommandFixture::Q(c.dir.path()));
        auto* list = c.f.find<QTreeWidget>("lvBuild");
        const QFontMetrics metrics(list->font());
        for (int column = 0; column < 4; ++column) {
            // As wide as the header needs to draw its caption whole, if that is more.
            QCOMPARE(list->columnWidth(column),
                     std::max(metrics.horizontalAdvance(list->headerItem()->text(column)) + 12,
                              list->header()->sectionSizeHint(column)));
        }
    }

    void buildAndCompareShareOneSortOrder() {
        CommandFixture c;
        WriteFile(c.dir / "b.1", FirstPortion("/x/b", "20"));
        WriteFile(c.dir / "a.1", FirstPortion("/x/a", "10"));
        WriteFile(c.dir / "c.1", FirstPortion("/x/c", "5"));
        c.f.find<DirTree>("DirectoryOutline2")->setCurrentFolder(CommandFixture::Q(c.dir.path()));
        c.f.find<DirTree>("DirectoryOutline4")->setCurrentFolder(CommandFixture::Q(c.dir.path()));
        auto* build = c.f.find<QTreeWidget>("lvBuild");
        auto* compare = c.f.find<QTreeWidget>("lvCompare");
        const QStringList ascending{QStringLiteral("a.1"), QStringLiteral("b.1"), QStringLiteral("c.1")};
        const QStringList descending{QStringLiteral("c.1"), QStringLiteral("b.1"), QStringLiteral("a.1")};
        emit build->header()->sectionClicked(0);
        QCOMPARE(Names(build), ascending);
        // The Compare list continues from the Build list's order: descending first.
        emit compare->header()->sectionClicked(0);
        QCOMPARE(Names(compare), descending);
        // Original Name orders by the file name and toggles with Name.
        emit build->header()->sectionClicked(2);
        QCOMPARE(Names(build), ascending);
        // Original Size: ascending by the stored size, then descending.
        emit build->header()->sectionClicked(3);
        QCOMPARE(Names(build),
                 (QStringList{QStringLiteral("c.1"), QStringLiteral("a.1"), QStringLiteral("b.1")}));
        emit build->header()->sectionClicked(3);
        QCOMPARE(Names(build),
                 (QStringList{QStringLiteral("b.1"), QStringLiteral("a.1"), QStringLiteral("c.1")}));
    }

    void splitListSizeAndPortionsShareTheToggle() {
        CommandFixture c;
        WriteFile(c.dir / "big", std::string(3000, 'x'));
        WriteFile(c.dir / "small", std::string(10, 'x'));
        WriteFile(c.dir / "mid", std::string(500, 'x'));
        c.f.find<DirTree>("DirectoryOutline1")->setCurrentFolder(CommandFixture::Q(c.dir.path()));
        auto* list = c.f.find<QTreeWidget>("ListView1");
        emit list->header()->sectionClicked(1);
        QCOMPARE(Names(list),
                 (QStringList{QStringLiteral("small"), QStringLiteral("mid"), QStringLiteral("big")}));
        emit list->header()->sectionClicked(3);
        QCOMPARE(Names(list),
                 (QStringList{QStringLiteral("big"), QStringLiteral("mid"), QStringLiteral("small")}));
    }

    void theClickedFileSurvivesARefresh() {
        CommandFixture c;
        WriteFile(c.dir / "one", "1");
        c.f.find<DirTree>("DirectoryOutline1")->setCurrentFolder(CommandFixture::Q(c.dir.path()));
        QVERIFY(CommandFixture::SelectRow(c.f.find<QTreeWidget>("ListView1"), QStringLiteral("one")));
        c.f.window->RefreshSourceList();
        QCOMPARE(c.f.window->selectedSourceName(), QStringLiteral("one"));
        QVERIFY(c.f.find<QTreeWidget>("ListView1")->selectedItems().isEmpty());
    }

    // Files handed over from outside: dropped on a page, or named on the command line.
    void droppedAndOpenedFilesAreChosen() {
        CommandFixture c;
        WriteFile(c.dir / "REPORT.DOC", std::string(100000, 'r'));
        WriteFile(c.dir / "REPORT.DOC.1", FirstPortion("/data/REPORT.DOC", "100000"));
        WriteFile(c.dir / "REPORT.DOC.2", "more");
        auto* pages = c.f.find<QTabWidget>("PageControl1");
        auto drop = [&](const std::filesystem::path& path) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(CommandFixture::Q(path))});
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(c.f.window.get(), &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(c.f.window.get(), &dropped);
        };
        // On the Split page, the dropped file is the file to split.
        drop(c.dir / "REPORT.DOC");
        QCOMPARE(pages->currentWidget(), c.f.find<QWidget>("Split"));
        QCOMPARE(c.f.window->selectedSourceName(), QStringLiteral("REPORT.DOC"));
        // On the Rebuild page, a later portion chooses its set.
        pages->setCurrentWidget(c.f.find<QWidget>("Build"));
        drop(c.dir / "REPORT.DOC.2");
        QCOMPARE(pages->currentWidget(), c.f.find<QWidget>("Build"));
        QCOMPARE(c.f.find<QTreeWidget>("lvBuild")->currentItem()->text(0), QStringLiteral("REPORT.DOC.1"));
        // Named on the command line: a portion opens its set on the Rebuild page, any other file
        // the Split page.
        pages->setCurrentWidget(c.f.find<QWidget>("Config"));
        QVERIFY(c.f.window->chooseFile(CommandFixture::Q(c.dir / "REPORT.DOC.2")));
        QCOMPARE(pages->currentWidget(), c.f.find<QWidget>("Build"));
        QVERIFY(c.f.window->chooseFile(CommandFixture::Q(c.dir / "REPORT.DOC")));
        QCOMPARE(pages->currentWidget(), c.f.find<QWidget>("Split"));
        QVERIFY(!c.f.window->chooseFile(CommandFixture::Q(c.dir / "MISSING")));

        // Without its own first portion a portion chooses no set, not the first portion of a
        // set whose name differs only in letter case.
        std::filesystem::rename(c.dir / "REPORT.DOC.1", c.dir / "Report.doc.1");
        pages->setCurrentWidget(c.f.find<QWidget>("Build"));
        c.f.find<QTreeWidget>("lvBuild")->clearSelection();
        drop(c.dir / "REPORT.DOC.2");
        QVERIFY(c.f.find<QTreeWidget>("lvBuild")->selectedItems().isEmpty());
        QVERIFY(c.f.window->chooseFile(CommandFixture::Q(c.dir / "REPORT.DOC.2")));
        QCOMPARE(pages->currentWidget(), c.f.find<QWidget>("Split"));
    }
};

QTEST_MAIN(ListsTest)
#include "main_window_lists_test.moc"
