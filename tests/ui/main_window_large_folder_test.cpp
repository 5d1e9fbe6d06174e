// SPDX-License-Identifier: MIT
// A folder of many thousand sets on the Rebuild and Compare pages: the window keeps answering
// while the list fills, and the list ends up as a small folder's would.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "core/format/format.h"
#include "main_window_commands_fixture.h"
#include "ui/pages/file_list_page.h"
#include "ui/pages/set_listing.h"

using namespace zarnik;
using namespace zarnik::test;

namespace {

// Enough sets that listing them takes the window's thread far longer than a tenth of a second
// when done in one go, few enough to be made quickly.
constexpr int kSets = 20000;
// A tenth of a second, as for a folder of 100,000 sets: the bound holds on a loaded machine.
constexpr qint64 kAnswerMs = 100;

std::string SetName(int i) {
    return "F" + std::to_string(100000 + i) + ".DAT";
}

// `count` first portions of one byte of data each, all with one modification time, named in
// the order of their bytes.
void WriteSets(const std::filesystem::path& folder, int count) {
    for (int i = 0; i < count; ++i) {
        const std::string name = SetName(i);
        const std::string bytes = MakeSplitHeader("/data/" + name, i, false) + "x";
        const int fd = ::open((folder / (name + ".1")).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        const timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
        QCOMPARE(::futimens(fd, times), 0);
        ::close(fd);
    }
}

QStringList Names(const QTreeWidget* list) {
    QStringList names;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        names << list->topLevelItem(row)->text(0);
    }
    return names;
}

QStringList ExpectedNames(int count) {
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names << QString::fromStdString(SetName(i) + ".1");
    }
    return names;
}

// Every text a row shows or keeps, to compare a row listed in steps with one listed at once.
QStringList RowTexts(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int column = 0; column < 4; ++column) {
        texts << item->text(column) << item->toolTip(column) << item->data(column, kShortTextRole).toString();
    }
    texts << item->data(0, kNativeNameRole).toString();
    return texts;
}

}  // namespace

class LargeFolderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        WriteSets(m_large.path(), kSets);
        WriteSets(m_small.path(), 3);
    }

    // Chosen in the tree, the folder is listed while the event loop turns: a timer of 0 ms
    // set right after the choice runs within the bound, and the list then fills with every set
    // in the folder's order, each row as a small folder's list shows it.
    void theWindowAnswersWhileTheListFills() {
        CommandFixture c;
        c.f.find<QTabWidget>("PageControl1")->setCurrentWidget(c.f.find<QWidget>("Build"));
        auto* page = c.f.find<FileListPage>("Build");
        auto* list = c.f.find<QTreeWidget>("lvBuild");
        auto* status = c.f.find<QLabel>("StatusPanel0");
        const QString hint = status->text();
        QElapsedTimer clock;
        qint64 answeredAfter = -1;
        int rowsWhenAnswered = -1;
        clock.start();
        QVERIFY(c.f.find<DirTree>("DirectoryOutline2")->setCurrentFolder(CommandFixture::Q(m_large.path())));
        QTimer::singleShot(0, this, [&] {
            answeredAfter = clock.elapsed();
            rowsWhenAnswered = list->topLevelItemCount();
        });
        QTRY_VERIFY_WITH_TIMEOUT(answeredAfter >= 0, 60000);
        QVERIFY2(answeredAfter <= kAnswerMs, qPrintable(QStringLiteral("%1 ms").arg(answeredAfter)));
        QVERIFY(rowsWhenAnswered < kSets);
        QVERIFY(page->filling());
        // The status bar says that work is under way, and then shows its hint again.
        QCOMPARE(status->text(), c.f.tr("InProgress"));
        QTRY_COMPARE_WITH_TIMEOUT(list->topLevelItemCount(), kSets, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->filling(), 60000);
        QCOMPARE(Names(list), ExpectedNames(kSets));
        QCOMPARE(status->text(), hint);

        // The columns measured batch by batch are as wide as a measure of the whole list.
        QList<int> widths;
        for (int column = 0; column < 4; ++column) {
            widths << list->columnWidth(column);
        }
        page->applyTexts();
        for (int column = 0; column < 4; ++column) {
            QCOMPARE(list->columnWidth(column), widths[column]);
        }

        const QStringList large = RowTexts(list->topLevelItem(1));
        QVERIFY(c.f.find<DirTree>("DirectoryOutline2")->setCurrentFolder(CommandFixture::Q(m_small.path())));
        // A folder of few entries is listed at once, as before.
        QVERIFY(!page->filling());
        QCOMPARE(Names(list), ExpectedNames(3));
        QCOMPARE(RowTexts(list->topLevelItem(1)), large);
    }

    // A newer choice drops the listing still under way: its rows never reach the list.
    void aNewerFolderDropsTheListingUnderWay() {
        CommandFixture c;
        c.f.find<QTabWidget>("PageControl1")->setCurrentWidget(c.f.find<QWidget>("Compare"));
        auto* page = c.f.find<FileListPage>("Compare");
        auto* list = c.f.find<QTreeWidget>("lvCompare");
        auto* tree = c.f.find<DirTree>("DirectoryOutline4");
        QVERIFY(tree->setCurrentFolder(CommandFixture::Q(m_large.path())));
        QVERIFY(page->filling());
        QVERIFY(tree->setCurrentFolder(CommandFixture::Q(m_small.path())));
        QCOMPARE(Names(list), ExpectedNames(3));
        // The dropped listing goes once its thread has ended; nothing of it is left to come.
        QTRY_VERIFY_WITH_TIMEOUT(page->findChildren<SetListing*>().isEmpty(), 60000);
        QCoreApplication::processEvents();
        QVERIFY(!page->filling());
        QCOMPARE(Names(list), ExpectedNames(3));

        // Again while the rows go in: the folder chosen first is listed whole, then dropped.
        QVERIFY(tree->setCurrentFolder(CommandFixture::Q(m_large.path())));
        QTRY_VERIFY_WITH_TIMEOUT(list->topLevelItemCount() > 0, 60000);
        QVERIFY(page->filling());
        QVERIFY(tree->setCurrentFolder(CommandFixture::Q(m_small.path())));
        QVERIFY(!page->filling());
        QCoreApplication::processEvents();
        QCOMPARE(Names(list), ExpectedNames(3));
    }

    // A sort asked for while the list fills orders every row once all are in; a file chosen
    // from outside is chosen in the whole list.
    void sortAndChoiceApplyToTheWholeList() {
        CommandFixture c;
        c.f.find<QTabWidget>("PageControl1")->setCurrentWidget(c.f.find<QWidget>("Build"));
        auto* page = c.f.find<FileListPage>("Build");
        auto* list = c.f.find<QTreeWidget>("lvBuild");
        QVERIFY(c.f.find<DirTree>("DirectoryOutline2")->setCurrentFolder(CommandFixture::Q(m_large.path())));
        QTRY_VERIFY_WITH_TIMEOUT(list->topLevelItemCount() > 0, 60000);
        QVERIFY(page->filling());
        // Name ascending, then descending.
        emit list->header()->sectionClicked(0);
        emit list->header()->sectionClicked(0);
        QTRY_VERIFY_WITH_TIMEOUT(!page->filling(), 60000);
        QStringList descending = ExpectedNames(kSets);
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(Names(list), descending);

        // Named on the command line while the list fills.
        QVERIFY(c.f.find<DirTree>("DirectoryOutline2")->setCurrentFolder(CommandFixture::Q(m_small.path())));
        const QString chosen = QString::fromStdString(SetName(kSets / 2) + ".1");
        QVERIFY(c.f.window->chooseFile(CommandFixture::Q(m_large.path() / SetName(kSets / 2)) +
                                       QStringLiteral(".1")));
        QVERIFY(!page->filling());
        QCOMPARE(list->topLevelItemCount(), kSets);
        QCOMPARE(list->currentItem()->text(0), chosen);
        QCOMPARE(list->selectedItems().size(), 1);
    }

private:
    TempDir m_large;
    TempDir m_small;
};

QTEST_MAIN(LargeFolderTest)
#include "main_window_large_folder_test.moc"
