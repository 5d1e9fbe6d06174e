// SPDX-License-Identifier: MIT
// The layout pass at the minimum size and after hiding the tool bar.

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QtTest>

#include "main_window_fixture.h"

using namespace zarnik;
using namespace zarnik::test;

class LayoutTest : public QObject {
    Q_OBJECT

    static void checkFilePages(const WindowFixture& f) {
        const std::pair<const char*, const char*> pages[] = {
            {"GroupBox1", "btnSplit"}, {"GroupBox7", "btnBuild"}, {"gbCompare", "btnCompare"}};
        for (const auto& [groupName, buttonName] : pages) {
            auto* group = f.find<QWidget>(groupName);
            auto* button = f.find<QWidget>(buttonName);
            const QWidget* page = group->parentWidget();
            QCOMPARE(group->x(), 4);
            QCOMPARE(group->y(), 4);
            QCOMPARE(group->geometry().bottom() + 1, page->height() - 8);
            QCOMPARE(button->geometry().right() + 1, page->width() - 4);
            QCOMPARE(button->y(), 4);
            QCOMPARE(group->geometry().right() + 1 + 8, button->x());
        }
    }

    static void checkConfigPage(const WindowFixture& f) {
        const QWidget* page = f.find<QWidget>("Config");
        const QRect size = f.find<QWidget>("GroupBox2")->geometry();
        const QRect language = f.find<QWidget>("GroupBox8")->geometry();
        const QRect compression = f.find<QWidget>("GroupBox3")->geometry();
        const QRect dest = f.find<QWidget>("GroupBox4")->geometry();
        QCOMPARE(size.topLeft(), QPoint(4, 4));
        QCOMPARE(language.x(), size.right() + 1 + 4);
        QCOMPARE(compression.x(), language.right() + 1 + 4);
        QCOMPARE(compression.right() + 1, page->width() - 4);
        QVERIFY(compression.width() >= 165);
        // The column is wide enough for its captions, in either language.
        for (const char* name : {"chkOnlySplittableFiles", "chkSaveSettingsOnExit", "CheckBox4"}) {
            auto* check = f.find<QWidget>(name);
            QVERIFY2(check->width() >= check->sizeHint().width(), name);
        }
        QCOMPARE(dest.x(), 4);
        QCOMPARE(dest.width(), size.width());
        QCOMPARE(dest.y(), compression.bottom() + 1 + 4);
        QCOMPARE(dest.bottom() + 1, page->height() - 4);
        // The right-hand column, top to bottom, each 4 below the one before, below the
        // compression group or, where its captions need the room, below the language group too.
        const char* column[] = {"GroupBox3", "GroupBox5", "GroupBox10", "gbDriveSettings", "gbPerformance"};
        const int columnX = f.find<QWidget>(column[1])->x();
        QVERIFY(columnX == compression.x() || columnX == language.x());
        for (int i = 1; i < 5; ++i) {
            const QRect above = f.find<QWidget>(column[i - 1])->geometry();
            const QRect here = f.find<QWidget>(column[i])->geometry();
            QCOMPARE(here.x(), columnX);
            QCOMPARE(here.right() + 1, page->width() - 4);
            QCOMPARE(here.y(), above.bottom() + 1 + 4);
        }
        const QRect about = f.find<QWidget>("Button2")->geometry();
        QCOMPARE(about.right() + 1, page->width() - 4);
        QCOMPARE(about.bottom() + 1, page->height() - 4);
        // Nothing of the column reaches into the about button.
        QVERIFY(f.find<QWidget>("gbPerformance")->geometry().bottom() < about.top());
    }

private slots:
    void atTheMinimumSize() {
        WindowFixture f;
        f.window->resize(100, 100);
        QCoreApplication::processEvents();
        QCOMPARE(f.window->size(), QSize(640, 490));
        checkFilePages(f);
        checkConfigPage(f);
    }

    void afterHidingTheToolBar() {
        WindowFixture f;
        const int before = f.find<QWidget>("GroupBox1")->height();
        f.find<QCheckBox>("CheckBox2")->click();
        QCoreApplication::processEvents();
        QVERIFY(f.find<QWidget>("GroupBox1")->height() > before);
        checkFilePages(f);
        checkConfigPage(f);
    }

    void inFrenchAtTheMinimumSize() {
        WindowFixture f;
        f.window->onFrenchChosen();
        f.window->resize(640, 490);
        QCoreApplication::processEvents();
        checkConfigPage(f);
    }

    void inFrenchAndLarger() {
        WindowFixture f;
        const int englishWidth = f.find<QWidget>("GroupBox2")->width();
        f.window->onFrenchChosen();
        f.window->resize(900, 700);
        QCoreApplication::processEvents();
        QVERIFY(f.find<QWidget>("GroupBox2")->width() != englishWidth);
        checkFilePages(f);
        checkConfigPage(f);
    }
};

QTEST_MAIN(LayoutTest)
#include "main_window_layout_test.moc"
