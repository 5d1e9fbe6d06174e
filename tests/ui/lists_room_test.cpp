// SPDX-License-Identifier: MIT
// The file lists and folder trees use the room they have: a list with room for its texts cuts
// none, a list without it cuts the names last and gives a tooltip to the cut cells alone, and a
// tree shows its current folder whole, scrolled sideways no further than that needs. Measured
// from the widgets and their style.

#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>

#include "core/format/format.h"
#include "main_window_fixture.h"
#include "ui/dir_tree.h"
#include "ui/pages/file_page_parts.h"

using namespace zarnik;
using namespace zarnik::test;

namespace {

// HOME points at a folder of the test's own for as long as the object lives.
class HomeFolder {
public:
    explicit HomeFolder(const std::filesystem::path& path) : m_old(qgetenv("HOME")) {
        std::filesystem::create_directories(path);
        qputenv("HOME", QByteArray::fromStdString(path.string()));
    }
    ~HomeFolder() { qputenv("HOME", m_old); }
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;

private:
    QByteArray m_old;
};

// A folder of files with long and short names, and the first portions of sets named after
// them, whose headers name long originals.
void WriteFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::string longName = "quarterly-report-of-the-northern-region-2026-final.pdf";
    WriteFile(folder / longName, std::string(150000, 'r'));
    WriteFile(folder / "REPORT.DOC", std::string(70000, 'd'));
    WriteFile(folder / "REPORT.DOC.vol00+06.par2", std::string(1000, 'p'));
    WriteFile(folder / (longName + ".1"),
              MakeSplitHeader("/home/user/archives/2026/" + longName, 150000, false) + "x");
    WriteFile(folder / "REPORT.DOC.1", MakeSplitHeader("/home/user/REPORT.DOC", 70000, false) + "x");
    WriteFile(folder / "A.1", MakeSplitHeader("/home/user/A", 70000, false) + "x");
}

// What the style does with a cell's text: drawn within the column less a margin on either
// side, and elided where it is wider.
bool ShownWhole(const QTreeWidget* list, const QTreeWidgetItem* item, int column) {
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    return list->fontMetrics().horizontalAdvance(item->text(column)) + 2 * margin <=
           list->columnWidth(column);
}

// The room the list's columns take when each is as wide as its texts and its caption.
int RoomWanted(const QTreeWidget* list) {
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    int total = 0;
    for (int column = 0; column < list->columnCount(); ++column) {
        int widest = list->header()->sectionSizeHint(column);
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            widest = std::max(
                widest,
                list->fontMetrics().horizontalAdvance(list->topLevelItem(row)->text(column)) + 2 * margin);
        }
        total += widest;
    }
    return total;
}

QTreeWidget* ShowPage(WindowFixture& f, const char* page) {
    auto* pages = f.find<QTabWidget>("PageControl1");
    pages->setCurrentWidget(f.find<QWidget>(page));
    auto* list = pages->currentWidget()->findChild<QTreeWidget*>();
    QCoreApplication::processEvents();
    return list;
}

// The least sideways scroll that shows the tree's current row whole: none when its name ends
// within the view unscrolled.
int LeastScroll(const DirTree* tree) {
    const QModelIndex index = tree->currentIndex();
    const int left = tree->visualRect(index).left() + tree->horizontalScrollBar()->value();
    const int right = left + tree->sizeHintForIndex(index).width();
    const int room = tree->viewport()->width();
    return right <= room ? 0 : std::min(left, right - room);
}

// The current row in view, its name whole.
bool CurrentReadsWhole(const DirTree* tree) {
    const QModelIndex index = tree->currentIndex();
    if (!index.isValid()) {
        return false;
    }
    const QRect place = tree->visualRect(index);
    const int right = place.left() + tree->sizeHintForIndex(index).width();
    return place.isValid() && place.top() >= 0 && place.bottom() <= tree->viewport()->height() &&
           place.left() >= 0 && right <= tree->viewport()->width();
}

}  // namespace

class ListsRoomTest : public QObject {
    Q_OBJECT

    static void languages() {
        QTest::addColumn<bool>("french");
        QTest::newRow("English") << false;
        QTest::newRow("French") << true;
    }

private slots:
    // A window wide enough for every text: no cell of any list is cut, and none has a tooltip.
    void aListWithRoomCutsNothing_data() { languages(); }
    void aListWithRoomCutsNothing() {
        QFETCH(bool, french);
        TempDir scratch;
        const std::filesystem::path home = scratch.path() / "home";
        WriteFolder(home);
        HomeFolder homeFolder(home);
        WindowFixture f;
        if (french) {
            f.window->onFrenchChosen();
        }
        f.window->resize(1500, 700);
        for (const char* page : {"Split", "Build", "Compare"}) {
            QTreeWidget* list = ShowPage(f, page);
            QTRY_VERIFY2(list->topLevelItemCount() >= 2, page);
            QCoreApplication::processEvents();
            QVERIFY2(RoomWanted(list) <= list->viewport()->width(), page);
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                const QTreeWidgetItem* item = list->topLevelItem(row);
                for (int column = 0; column < list->columnCount(); ++column) {
                    QVERIFY2(ShownWhole(list, item, column),
                             qPrintable(QStringLiteral("%1: %2 in %3 px")
                                            .arg(QLatin1String(page), item->text(column))
                                            .arg(list->columnWidth(column))));
                    QVERIFY2(item->toolTip(column).isEmpty(), qPrintable(item->text(column)));
                }
            }
        }
    }

    // At the window's first size the lists lack room: the names are the last to give way, a
    // cut cell reads whole in its tooltip, and a whole cell has none. The tooltips follow the
    // width: widened, the window's lists have none left.
    void aNarrowListTipsItsCutCellsAlone_data() { languages(); }
    void aNarrowListTipsItsCutCellsAlone() {
        QFETCH(bool, french);
        TempDir scratch;
        const std::filesystem::path home = scratch.path() / "home";
        WriteFolder(home);
        HomeFolder homeFolder(home);
        WindowFixture f;
        if (french) {
            f.window->onFrenchChosen();
        }
        for (const char* page : {"Split", "Build", "Compare"}) {
            QTreeWidget* list = ShowPage(f, page);
            QTRY_VERIFY2(list->topLevelItemCount() >= 2, page);
            QCoreApplication::processEvents();
            QVERIFY2(RoomWanted(list) > list->viewport()->width(), page);
            int cutNames = 0;
            const QTreeWidgetItem* whole = nullptr;
            const QTreeWidgetItem* cut = nullptr;
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                const QTreeWidgetItem* item = list->topLevelItem(row);
                for (int column = 0; column < list->columnCount(); ++column) {
                    const bool shownWhole = ShownWhole(list, item, column);
                    QCOMPARE(item->toolTip(column), shownWhole ? QString() : item->text(column));
                    if (column == 0) {
                        cutNames += shownWhole ? 0 : 1;
                        (shownWhole ? whole : cut) = item;
                    }
                }
            }
            QVERIFY2(cutNames > 0 && whole && cut, page);
            // A name is cut only once the other columns that give way are down to their captions.
            const QList<int> others =
                list->objectName() == QLatin1String("ListView1") ? QList<int>{2} : QList<int>{1, 2};
            for (const int column : others) {
                const int caption = list->header()->sectionSizeHint(column);
                const int captionText =
                    list->fontMetrics().horizontalAdvance(list->headerItem()->text(column)) + 12;
                QVERIFY2(list->columnWidth(column) <= std::max(caption, captionText),
                         qPrintable(QStringLiteral("%1 column %2: %3")
                                        .arg(QLatin1String(page))
                                        .arg(column)
                                        .arg(list->columnWidth(column))));
            }
            // Real tooltip events: nothing over the whole name, the whole text over the cut one.
            const auto helpAt = [list](const QTreeWidgetItem* item) {
                QRect place = list->visualItemRect(item);
                place.setWidth(list->columnWidth(0));
                QHelpEvent help(QEvent::ToolTip, place.center(),
                                list->viewport()->mapToGlobal(place.center()));
                QCoreApplication::sendEvent(list->viewport(), &help);
            };
            QToolTip::hideText();
            QTRY_VERIFY(!QToolTip::isVisible());
            list->scrollToItem(whole);
            helpAt(whole);
            QVERIFY(!QToolTip::isVisible());
            list->scrollToItem(cut);
            helpAt(cut);
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), cut->text(0));
            QToolTip::hideText();
        }
        f.window->resize(1500, 700);
        QTreeWidget* list = ShowPage(f, "Split");
        QTRY_VERIFY(list->topLevelItem(0)->toolTip(0).isEmpty());
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            QVERIFY2(list->topLevelItem(row)->toolTip(0).isEmpty(),
                     qPrintable(list->topLevelItem(row)->text(0)));
        }
    }

    // A file chosen three folders below home, as `zarnik FILE` does before the window shows:
    // the page's tree stands on its folder, shown whole, scrolled sideways only as far as its
    // name needs; given room for it, not at all, and the root's name reads whole.
    void treesShowTheirFolderWholeAndScrollNoFurther_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("splitter");
        QTest::addColumn<int>("target");
        QTest::newRow("a file to split")
            << QStringLiteral("REPORT.DOC") << QStringLiteral("DirectoryOutline1")
            << QStringLiteral("Splitter1") << int(MainWindow::FileTarget::Automatic);
        QTest::newRow("a set to rebuild")
            << QStringLiteral("REPORT.DOC.1") << QStringLiteral("DirectoryOutline2")
            << QStringLiteral("Splitter2") << int(MainWindow::FileTarget::BuildPage);
    }
    void treesShowTheirFolderWholeAndScrollNoFurther() {
        QFETCH(QString, file);
        QFETCH(QString, tree);
        QFETCH(QString, splitter);
        QFETCH(int, target);
        TempDir scratch;
        const std::filesystem::path home = scratch.path() / "home";
        const std::filesystem::path deep = home / "archives" / "2026" / "quarterly";
        WriteFolder(deep);
        // A folder beside it whose name is wider than any panel: the tree's column is, too.
        std::filesystem::create_directories(deep.parent_path() / std::string(200, 'w'));
        HomeFolder homeFolder(home);
        WindowFixture f(false);
        QVERIFY(f.window->chooseFile(deep / file.toStdString(), MainWindow::FileTarget(target)));
        f.window->show();
        auto* folders = f.window->findChild<DirTree*>(tree);
        // The page the file was chosen on.
        f.find<QTabWidget>("PageControl1")
            ->setCurrentWidget(
                f.find<QWidget>(target == int(MainWindow::FileTarget::BuildPage) ? "Build" : "Split"));
        QTRY_VERIFY(folders->isVisible());
        QCOMPARE(folders->currentFolder(), QString::fromStdString(deep.string()) + QLatin1Char('/'));
        QTRY_VERIFY(CurrentReadsWhole(folders));
        // So deep a folder does not fit the tree's first width: it is scrolled, just enough.
        QVERIFY(LeastScroll(folders) > 0);
        QTRY_COMPARE(folders->horizontalScrollBar()->value(), LeastScroll(folders));

        f.window->resize(1500, 700);
        f.window->findChild<QSplitter*>(splitter)->setSizes({900, 500});
        QCoreApplication::processEvents();
        QTRY_VERIFY(CurrentReadsWhole(folders));
        QCOMPARE(LeastScroll(folders), 0);
        QVERIFY(folders->horizontalScrollBar()->maximum() > 0);
        QTRY_COMPARE(folders->horizontalScrollBar()->value(), 0);
        const QModelIndex root = folders->model()->index(0, 0, folders->rootIndex());
        QVERIFY(folders->visualRect(root).left() >= 0);
    }
};

QTEST_MAIN(ListsRoomTest)
#include "lists_room_test.moc"
