// SPDX-License-Identifier: MIT
// Switching the language and back: texts, separators, kept selections, the tool buttons.

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include "main_window_fixture.h"

using namespace zarnik;
using namespace zarnik::test;

// Drives a real MainWindow through its language commands and compares what its controls, hint
// panel and help path show with texts from the same translation table the window uses. Because
// f.tr() answers in the language active at that moment, an expected text has to be looked up after
// the switch it belongs to. The tests that need a window build their own WindowFixture, which
// starts in English with its own settings folder, so a language stored by one test does not reach
// the next.
class LanguageTest : public QObject {
    Q_OBJECT

private slots:
    void frenchAndBack() {
        WindowFixture f;
        auto* sizes = f.find<QComboBox>("ComboBox1");
        auto* levels = f.find<QComboBox>("ComboBox2");
        auto* spin = f.find<QSpinBox>("spnDiskSize");
        // Entry 3 of the size list takes its portion size from this spin box, so 1457664 has to
        // come back from portionSize() after the switch.
        spin->setValue(1457664);
        sizes->setCurrentIndex(3);
        f.window->onPortionSizeChosen();
        levels->setCurrentIndex(2);

        f.window->onFrenchChosen();
        QCOMPARE(f.window->languageName(), QStringLiteral("French"));
        QCOMPARE(f.table.ActiveLanguage(), 1);
        QVERIFY(f.find<QAction>("mnuFrench")->isChecked());
        QVERIFY(!f.find<QAction>("mnuEnglish")->isChecked());
        // One command has to bring the menu ticks, the radio buttons and the tool buttons into
        // step; the button of the language in use is the disabled one.
        QVERIFY(f.find<QRadioButton>("RadioButton6")->isChecked());
        QVERIFY(f.find<QToolButton>("siEnglish")->isEnabled());
        QVERIFY(!f.find<QToolButton>("siFrench")->isEnabled());
        QCOMPARE(f.find<QMenu>("Help1")->title(), QStringLiteral("&?"));
        QCOMPARE(f.find<QMenu>("Options1")->title(), QStringLiteral("Options"));
        // A combo box that is cleared and refilled falls back to its first item, so the indexes 3
        // and 2 show that the user's choices outlive the change of item texts.
        QCOMPARE(sizes->currentIndex(), 3);
        QCOMPARE(levels->currentIndex(), 2);
        QCOMPARE(sizes->itemText(4), f.tr("Radio7"));
        // 1457664 is written in groups as 1, 457 and 664, joined by whatever separator the table
        // holds for the active language.
        QCOMPARE(f.find<QLabel>("Label1")->text(), QStringLiteral("1") + f.tr("CommaSeparator") +
                                                       QStringLiteral("457") + f.tr("CommaSeparator") +
                                                       QStringLiteral("664 ") + f.tr("BytesText"));
        // The switch changes how the number is written, not the number itself.
        QCOMPARE(f.window->portionSize(), 1457664);
        QCOMPARE(f.find<QTabWidget>("PageControl1")->tabText(1), f.tr("P1Caption"));
        QCOMPARE(f.find<QToolButton>("siBuild")->toolTip(), MainWindow::ShortHint(f.tr("BuildHint")));
        QCOMPARE(f.find<QToolButton>("siEnglish")->toolTip(), MainWindow::ShortHint(f.tr("EnglishHint")));
        QVERIFY(f.window->helpFile().endsWith(QStringLiteral("Zarnik French.Hlp")));

        f.window->onEnglishChosen();
        QCOMPARE(f.table.ActiveLanguage(), 0);
        QVERIFY(f.find<QRadioButton>("RadioButton3")->isChecked());
        QVERIFY(!f.find<QToolButton>("siEnglish")->isEnabled());
        QVERIFY(f.find<QToolButton>("siFrench")->isEnabled());
        QCOMPARE(f.find<QToolButton>("siFrench")->toolTip(), MainWindow::ShortHint(f.tr("FrenchHint")));
        // Here the commas are spelled out instead of looked up, which pins the English separator
        // as well as the grouping.
        QCOMPARE(f.find<QLabel>("Label1")->text(), QStringLiteral("1,457,664 ") + f.tr("BytesText"));
        QCOMPARE(sizes->currentIndex(), 3);
        QCOMPARE(levels->currentIndex(), 2);
        QVERIFY(f.window->helpFile().endsWith(QStringLiteral("Zarnik English.Hlp")));
    }

    void theActiveLanguageAgainDoesNothing() {
        WindowFixture f;
        // The window starts in English, so French has to be active before the marker is set; only
        // then is the second call a repeat.
        f.window->onFrenchChosen();
        // A text put on a control by hand stays: no text pass ran.
        f.find<QLabel>("Label3")->setText(QStringLiteral("marker"));
        f.window->onFrenchChosen();
        QCOMPARE(f.find<QLabel>("Label3")->text(), QStringLiteral("marker"));
    }

    void englishHintsInTheStatusBar() {
        WindowFixture f;
        f.window->onEnglishChosen();
        f.window->DisplayHint(f.find<QToolButton>("siFrench"));
        QCOMPARE(f.window->statusPanel(0), MainWindow::LongHint(f.tr("FrenchHint")));
        // A control without a hint shows its group box's, and one without any the banner.
        f.window->DisplayHint(f.find<QWidget>("CheckBox1"));
        QCOMPARE(f.window->statusPanel(0), MainWindow::LongHint(f.tr("GB5Hint")));
        f.window->DisplayHint(f.find<QWidget>("PageControl1"));
        QVERIFY(f.window->statusPanel(0).startsWith(QStringLiteral("Zarnik")));
    }

    void theBannerFollowsTheLanguage() {
        WindowFixture f;
        // Before the mouse reaches any control the hint panel shows the banner.
        const QString english = f.window->statusPanel(0);
        QVERIFY(english.startsWith(QStringLiteral("Zarnik")));
        f.window->onFrenchChosen();
        // No DisplayHint call comes between the switch and this read, so the switch itself has to
        // rewrite the panel.
        const QString french = f.window->statusPanel(0);
        QVERIFY(french.startsWith(QStringLiteral("Zarnik")));
        QVERIFY(french != english);
        f.window->DisplayHint(f.find<QWidget>("PageControl1"));
        // The banner reached through a control without a hint must be the same text that the
        // switch wrote.
        QCOMPARE(f.window->statusPanel(0), french);
        f.window->onEnglishChosen();
        QCOMPARE(f.window->statusPanel(0), english);
    }

    void hintParts() {
        QCOMPARE(MainWindow::ShortHint(QStringLiteral("Split|Split the file")), QStringLiteral("Split"));
        QCOMPARE(MainWindow::LongHint(QStringLiteral("Split|Split the file")),
                 QStringLiteral("Split the file"));
        // Without a bar the whole text is the long hint and the short one is empty, so a control
        // given it as its tool tip shows none.
        QCOMPARE(MainWindow::ShortHint(QStringLiteral("Search for files")), QString());
        QCOMPARE(MainWindow::LongHint(QStringLiteral("Search for files")),
                 QStringLiteral("Search for files"));
    }

    void helpFollowsTheLanguageAcrossSwitchesAndRestarts() {
        const QDir program(QCoreApplication::applicationDirPath());
        const QString english = program.filePath(QStringLiteral("Zarnik English.Hlp"));
        const QString french = program.filePath(QStringLiteral("Zarnik French.Hlp"));
        WindowFixture f;
        QCOMPARE(f.window->helpFile(), english);
        f.window->onFrenchChosen();
        QCOMPARE(f.window->helpFile(), french);
        f.window->onEnglishChosen();
        QCOMPARE(f.window->helpFile(), english);
        // Leaves French as the last stored choice for the second window to start from.
        f.window->onFrenchChosen();

        // A restart with French stored (and the stored help folder that names no folder).
        MainWindow again(f.table, f.drives);
        // The host is set before finishCreation(), as in the fixture, so that messages raised
        // while the window is being finished are recorded. The fixture stays alive and lends its
        // settings folder, table and drives too.
        again.setHost(&f.host);
        again.finishCreation();
        QCOMPARE(again.languageName(), QStringLiteral("French"));
        QCOMPARE(again.helpFile(), french);
    }

    void missingKeyShowsTheLangErrorBox() {
        WindowFixture f;
        // Drops whatever start-up recorded, so that the list compared below holds just the box
        // raised by this lookup.
        f.host.events.clear();
        // Keys are matched by case: "BytesText" is in the table, "bytestext" is not. A failed
        // lookup returns the key itself, and the box carries the same text.
        QCOMPARE(f.table.Translate("bytestext"), std::string("bytestext"));
        QCOMPARE(f.langErrors(), QStringList{QStringLiteral("bytestext")});
    }
};

QTEST_MAIN(LanguageTest)
#include "main_window_language_test.moc"
