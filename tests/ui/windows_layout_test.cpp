// SPDX-License-Identifier: MIT
// Every window in both languages, as the toolkit lays it out at the scale the test runs at
// (CTest runs it at scale 1 and at scale 2) and at its smallest size: no two visible
// controls cover each other, every control is inside its window, no caption is cut. The
// checks measure the widgets themselves (layout_checks.h), never pinned pixels.

#include <QComboBox>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

#include "layout_checks.h"
#include "main_window_fixture.h"
#include "ui/about_box.h"
#include "ui/compare_window.h"
#include "ui/dest_chooser.h"
#include "ui/erase_disk_dialog.h"
#include "ui/file_exists_dialog.h"
#include "ui/progress_window.h"
#include "ui/search_dialog.h"
#include "ui/search_results_window.h"

using namespace zarnik;
using namespace zarnik::test;

namespace {

QString Problems(const QWidget* window) {
    return LayoutProblems(window).join(QStringLiteral(", "));
}

}  // namespace

class WindowsLayoutTest : public QObject {
    Q_OBJECT

    static void languages() {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 0;
        QTest::newRow("French") << 1;
    }

    // Shows `window` and checks it as laid out.
    static void check(QWidget* window) {
        window->show();
        QCoreApplication::processEvents();
        const QString problems = Problems(window);
        QVERIFY2(problems.isEmpty(), qPrintable(window->objectName() + QStringLiteral(": ") + problems));
        window->hide();
    }

private slots:
    void dialogs_data() { languages(); }
    void dialogs() {
        QFETCH(int, language);
        TranslationTable table(MainTableWords());
        table.SetActiveLanguage(language);
        const QString path = QStringLiteral("/home/user/archives/2026/quarterly-reports/REPORT-FINAL.DOC");

        AboutBox about(table);
        about.setMemoryQuery([] { return MemoryStatus{}; });
        about.refresh();
        check(&about);

        EraseDiskDialog erase(table);
        for (const bool continueVisible : {false, true}) {
            erase.prepare(QString::fromStdString(table.Translate("InsufficientSpace")), continueVisible,
                          true);
            check(&erase);
        }

        FileExistsDialog exists(table);
        for (const FileExistsMode mode : {FileExistsMode::Split, FileExistsMode::Build}) {
            exists.prepare(path, mode);
            check(&exists);
        }

        SearchResultsWindow results(table);
        results.setResults({path + QStringLiteral(".1"), QStringLiteral("/media/usb/NOTES.1")});
        results.prepare();
        check(&results);

        CompareWindow compare(table);
        compare.setStartInterval(60'000);
        compare.setPaths(path, QStringLiteral("/tmp/#10952720"));
        compare.setNames(path.toStdString(), (path + QStringLiteral(".1")).toStdString());
        compare.startNonModal();
        check(&compare);
        compare.cancelComparison();
        compare.onStartTimeout();
        compare.closeFinished();

        ProgressWindow progress(table);
        progress.setHeading(QString::fromStdString(table.Translate("InProgress")));
        progress.setPortionLine(QStringLiteral("REPORT-FINAL.DOC.12"));
        progress.setSetName(QStringLiteral("REPORT-FINAL.DOC"));
        check(&progress);

        SearchDialog search(table);
        search.offerFolders(QStringLiteral("/home/user"));
        search.prepare();
        check(&search);

        FakeDrives drives;
        DestChooser chooser(drives);
        chooser.prepare(language);
        QCoreApplication::processEvents();
        QVERIFY2(Problems(&chooser).isEmpty(), qPrintable(Problems(&chooser)));
        chooser.hide();
    }

    // The main window's pages at the window's usual size and at the smallest the screen
    // allows: where the screen is too small the pages scroll, and every control keeps the
    // room it needs inside the page it is on.
    void pages_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("smallest");
        QTest::newRow("English") << 0 << false;
        QTest::newRow("French") << 1 << false;
        QTest::newRow("English, smallest") << 0 << true;
        QTest::newRow("French, smallest") << 1 << true;
    }
    void pages() {
        QFETCH(int, language);
        QFETCH(bool, smallest);
        WindowFixture f;
        if (language == 1) {
            f.window->onFrenchChosen();
        }
        f.window->show();
        if (smallest) {
            // A screen of 640 x 400 logical pixels, as 1280 x 800 is at twice the scale.
            f.window->placeOnScreen(QRect(0, 0, 640, 400), false);
            f.window->resize(100, 100);
        }
        QCoreApplication::processEvents();
        auto* pages = f.find<QTabWidget>("PageControl1");
        auto* scroller = f.find<QScrollArea>("PageScroller");
        for (int index = 0; index < pages->count(); ++index) {
            pages->setCurrentIndex(index);
            QCoreApplication::processEvents();
            const QWidget* page = pages->currentWidget();
            const QString name = page->objectName() + QStringLiteral(": ");
            QVERIFY2(CutCaptions(page).isEmpty(), qPrintable(name + CutCaptions(page).join(u", ")));
            QVERIFY2(Overlaps(page).isEmpty(), qPrintable(name + Overlaps(page).join(u", ")));
            QVERIFY2(OutsideWindow(page).isEmpty(), qPrintable(name + OutsideWindow(page).join(u", ")));
            // The page is never squeezed below what it needs: the scroll area scrolls instead.
            QVERIFY(pages->width() >= pages->minimumSizeHint().width());
            QVERIFY(pages->height() >= pages->minimumSizeHint().height());
            QVERIFY(f.window->frameGeometry().width() <= 640 || !smallest);
            QVERIFY(scroller->isVisible());
        }
        // Where nothing needs scrolling, every control of the window is inside it.
        if (!scroller->horizontalScrollBar()->isVisible() && !scroller->verticalScrollBar()->isVisible()) {
            QVERIFY2(OutsideWindow(f.window.get()).isEmpty(),
                     qPrintable(OutsideWindow(f.window.get()).join(u", ")));
        }
    }
};

QTEST_MAIN(WindowsLayoutTest)
#include "windows_layout_test.moc"
