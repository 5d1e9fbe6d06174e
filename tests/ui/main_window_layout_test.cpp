// SPDX-License-Identifier: MIT
// The pages at the minimum size, after hiding the tool bar, in French and with a larger font:
// every caption has the room it needs and no control covers another.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include "layout_checks.h"
#include "main_window_fixture.h"

using namespace zarnik;
using namespace zarnik::test;

class LayoutTest : public QObject {
    Q_OBJECT

    // Shows each page in turn and checks what it shows.
    static void checkPages(const WindowFixture& f) {
        auto* pages = f.find<QTabWidget>("PageControl1");
        for (int index = 0; index < pages->count(); ++index) {
            pages->setCurrentIndex(index);
            QCoreApplication::processEvents();
            const QWidget* page = pages->currentWidget();
            const QStringList cut = CutCaptions(page);
            QVERIFY2(cut.isEmpty(), qPrintable(page->objectName() + QStringLiteral(": ") + cut.join(u", ")));
            const QStringList overlaps = Overlaps(page);
            QVERIFY2(overlaps.isEmpty(),
                     qPrintable(page->objectName() + QStringLiteral(": ") + overlaps.join(u", ")));
        }
        // The custom size editor, shown in the place of the size it edits.
        auto* sizes = f.find<QComboBox>("ComboBox1");
        const int chosen = sizes->currentIndex();
        pages->setCurrentWidget(f.find<QWidget>("Config"));
        sizes->setCurrentIndex(3);
        f.window->onPortionSizeChosen();
        QCoreApplication::processEvents();
        QVERIFY2(Overlaps(pages->currentWidget()).isEmpty(),
                 qPrintable(Overlaps(pages->currentWidget()).join(u", ")));
        sizes->setCurrentIndex(chosen);
        f.window->onPortionSizeChosen();
    }

    // The Config page keeps its arrangement: portion size, language and compression across
    // the top; the destination below the portion size down to the foot of the page; the
    // right-hand column below the compression group, with the About button at its foot.
    static void checkConfigArrangement(const WindowFixture& f) {
        auto* pages = f.find<QTabWidget>("PageControl1");
        pages->setCurrentWidget(f.find<QWidget>("Config"));
        QCoreApplication::processEvents();
        const QWidget* page = f.find<QWidget>("Config");
        const auto place = [&f](const char* name) { return f.find<QWidget>(name)->geometry(); };
        const QRect size = place("GroupBox2");
        const QRect language = place("GroupBox8");
        const QRect compression = place("GroupBox3");
        const QRect dest = place("GroupBox4");
        const QRect about = place("Button2");
        QCOMPARE(language.top(), size.top());
        QCOMPARE(compression.top(), size.top());
        QVERIFY(size.right() < language.left() && language.right() < compression.left());
        QCOMPARE(dest.left(), size.left());
        QVERIFY(dest.top() > size.bottom());
        QVERIFY(dest.bottom() > page->height() - 10);
        int above = compression.bottom();
        for (const char* name : {"GroupBox5", "GroupBox10", "gbDriveSettings", "gbPerformance"}) {
            const QRect here = place(name);
            QVERIFY2(here.top() > above, name);
            QVERIFY2(here.left() > dest.right(), name);
            QCOMPARE(here.right(), compression.right());
            above = here.bottom();
        }
        QVERIFY(about.top() > above);
        QCOMPARE(about.right(), compression.right());
        QVERIFY(about.bottom() > page->height() - 10);
    }

private slots:
    void atTheMinimumSize() {
        WindowFixture f;
        f.window->resize(100, 100);
        QCoreApplication::processEvents();
        QCOMPARE(f.window->size(), QSize(640, 490));
        checkPages(f);
        checkConfigArrangement(f);
    }

    void afterHidingTheToolBar() {
        WindowFixture f;
        const int before = f.find<QWidget>("GroupBox1")->height();
        f.find<QCheckBox>("CheckBox2")->click();
        QCoreApplication::processEvents();
        QVERIFY(f.find<QWidget>("GroupBox1")->height() > before);
        checkPages(f);
        checkConfigArrangement(f);
    }

    void inFrenchAtTheMinimumSize() {
        WindowFixture f;
        f.window->onFrenchChosen();
        f.window->resize(640, 490);
        QCoreApplication::processEvents();
        // The French captions fit without making the window any larger.
        QCOMPARE(f.window->size(), QSize(640, 490));
        checkPages(f);
    }

    // The language switched while the Config page is in view, as its tool button does: the
    // page is laid out again for the French captions and list items, with no other page shown
    // in between to do it.
    void switchedToFrenchOnTheConfigPage() {
        WindowFixture f;
        auto* pages = f.find<QTabWidget>("PageControl1");
        pages->setCurrentWidget(f.find<QWidget>("Config"));
        QCoreApplication::processEvents();
        f.window->onFrenchChosen();
        QCoreApplication::processEvents();
        const QStringList cut = CutCaptions(pages->currentWidget());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", ")));
        f.window->onEnglishChosen();
        QCoreApplication::processEvents();
        QVERIFY2(CutCaptions(pages->currentWidget()).isEmpty(),
                 qPrintable(CutCaptions(pages->currentWidget()).join(u", ")));
    }

    void inFrenchAndLarger() {
        WindowFixture f;
        f.window->onFrenchChosen();
        f.window->resize(900, 700);
        QCoreApplication::processEvents();
        checkPages(f);
        checkConfigArrangement(f);
    }

    // A larger font in either language: the window grows to what its captions need.
    void withALargerFont_data() {
        QTest::addColumn<bool>("french");
        QTest::newRow("English") << false;
        QTest::newRow("French") << true;
    }

    void withALargerFont() {
        QFETCH(bool, french);
        const QFont normal = QApplication::font();
        QFont large = normal;
        large.setPointSizeF(normal.pointSizeF() * 1.5);
        QApplication::setFont(large);
        {
            WindowFixture f;
            // On a screen that holds the larger window: a smaller one would shrink it.
            f.window->placeOnScreen(QRect(0, 0, 1600, 1200), false);
            if (french) {
                f.window->onFrenchChosen();
            }
            f.window->resize(640, 490);
            QCoreApplication::processEvents();
            checkPages(f);
        }
        QApplication::setFont(normal);
    }
};

QTEST_MAIN(LayoutTest)
#include "main_window_layout_test.moc"
