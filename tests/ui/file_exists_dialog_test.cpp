// SPDX-License-Identifier: MIT
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "lang/translation_table.h"
#include "table_keys.h"
#include "ui/elided_path_line.h"
#include "ui/file_exists_dialog.h"

using namespace zarnik;

// Checks FileExistsDialog in its Build and Split modes: the texts in two languages, the answer
// each button leaves, and how a long path is shortened to fit. The mode decides what the second
// button means, Rename for Build and All for Split. The tests share one translation table, whose
// active language is state that reaches the dialogs built from it. The mode is registered as a
// meta-type here, at global scope, so that it can be a column of test data.
Q_DECLARE_METATYPE(zarnik::FileExistsMode)

class FileExistsDialogTest : public QObject {
    Q_OBJECT

    QString Tr(const char* key) const { return QString::fromStdString(m_table.Translate(key)); }
    // Gives null if either the name or the widget type differs, so changing a child's class breaks
    // a test as surely as renaming it.
    template <typename T>
    static T* Child(QWidget& parent, const char* name) {
        return parent.findChild<T*>(QString::fromLatin1(name));
    }

    TranslationTable m_table{MainTableWords()};

private slots:
    void textsFollowModeAndLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<FileExistsMode>("mode");
        QTest::newRow("build, English") << 0 << FileExistsMode::Build;
        QTest::newRow("split, English") << 0 << FileExistsMode::Split;
        QTest::newRow("build, French") << 1 << FileExistsMode::Build;
        QTest::newRow("split, French") << 1 << FileExistsMode::Split;
    }
    void textsFollowModeAndLanguage() {
        QFETCH(int, language);
        QFETCH(FileExistsMode, mode);
        // Set before the dialog is built, so that construction and prepare() both work with the
        // same language.
        m_table.SetActiveLanguage(language);
        FileExistsDialog dialog(m_table);
        dialog.prepare(QStringLiteral("/data/REPORT.DOC.1"), mode);
        const bool build = mode == FileExistsMode::Build;
        QCOMPARE(dialog.objectName(), QStringLiteral("TForm2"));
        QCOMPARE(dialog.windowTitle(), Tr("fmFileExistCap"));
        QCOMPARE(Child<QLabel>(dialog, "Label3")->text(), Tr("fmFileExistText3"));
        // Label1 and Label2 follow the mode: Build takes texts 1 and 2, Split takes 4 and 5. Text
        // 3 belongs to both.
        QCOMPARE(Child<QLabel>(dialog, "Label1")->text(),
                 Tr(build ? "fmFileExistText1" : "fmFileExistText4"));
        QCOMPARE(Child<QLabel>(dialog, "Label2")->text(),
                 Tr(build ? "fmFileExistText2" : "fmFileExistText5"));
        QCOMPARE(Child<QPushButton>(dialog, "Button1")->text(), Tr("fmFileExistOver"));
        QCOMPARE(Child<QPushButton>(dialog, "Button2")->text(),
                 Tr(build ? "fmFileExistRena" : "fmFileExistAll"));
        QCOMPARE(Child<QPushButton>(dialog, "Button3")->text(), Tr("fmFileExistCanc"));
        // Enter therefore means Rename in Build mode and All in Split mode, not the Overwrite of
        // Button1.
        QVERIFY(Child<QPushButton>(dialog, "Button2")->isDefault());
        // Without a close button in the title bar, the user is led to one of the three answers.
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        // The checks above take their expected text from the table, so they cannot notice a
        // changed translation. These literals pin the French wording, but only when the table
        // holds the Split caption's key.
        if (language == 1 && !build && test::HasKey(m_table, "fmFileExistAll")) {
            QCOMPARE(Child<QPushButton>(dialog, "Button1")->text(), QStringLiteral("Ecraser"));
            QCOMPARE(Child<QPushButton>(dialog, "Button2")->text(), QStringLiteral("Tous"));
            QCOMPARE(Child<QPushButton>(dialog, "Button3")->text(), QStringLiteral("Annuler"));
        }
        // The table is a member that the other tests also hand to their dialogs, so the language
        // goes back to English.
        m_table.SetActiveLanguage(0);
    }

    void buttonsGiveTheirAnswers_data() {
        QTest::addColumn<FileExistsMode>("mode");
        QTest::addColumn<QString>("button");
        // The answer travels as an int, which QTest can store and print without registering a
        // second enum.
        QTest::addColumn<int>("answer");
        QTest::newRow("overwrite") << FileExistsMode::Build << QStringLiteral("Button1")
                                   << int(FileExistsAnswer::Overwrite);
        QTest::newRow("rename") << FileExistsMode::Build << QStringLiteral("Button2")
                                << int(FileExistsAnswer::Rename);
        // Same button as the row above; only the mode turns its answer from Rename into All.
        QTest::newRow("all") << FileExistsMode::Split << QStringLiteral("Button2")
                             << int(FileExistsAnswer::All);
        QTest::newRow("cancel") << FileExistsMode::Split << QStringLiteral("Button3")
                                << int(FileExistsAnswer::Cancel);
    }
    void buttonsGiveTheirAnswers() {
        QFETCH(FileExistsMode, mode);
        QFETCH(QString, button);
        QFETCH(int, answer);
        FileExistsDialog dialog(m_table);
        dialog.prepare(QStringLiteral("/data/REPORT.DOC.1"), mode);
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
        QCOMPARE(int(dialog.answer()), answer);
        QVERIFY(!dialog.isVisible());
    }

    void longPathLosesItsMiddle() {
        FileExistsDialog dialog(m_table);
        // The path has 11 + 30 + 24 + 30 + 24 = 119 characters, meant to be wider than the line so
        // that shortening has to happen.
        const QString longPath = QStringLiteral("/home/user/") + QString(30, QLatin1Char('d')) +
                                 QStringLiteral("/archives/2026/december/") + QString(30, QLatin1Char('x')) +
                                 QStringLiteral("/QUARTERLY-REPORT.DOC.12");
        // Preparing twice checks that the second path replaces the first instead of being added to
        // it.
        dialog.prepare(QStringLiteral("/data/FIRST.DOC.1"), FileExistsMode::Split);
        dialog.prepare(longPath, FileExistsMode::Split);
        dialog.show();
        auto* line = Child<ElidedPathLine>(dialog, "ListBox1");
        QVERIFY(line);
        QCOMPARE(line->path(), longPath);  // only the second path
        const QString shown = line->displayedText();
        // U+2026 is the ellipsis. The start of the path and the whole file name, with its portion
        // number, must survive around it.
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("/home/")));
        QVERIFY(shown.endsWith(QStringLiteral("QUARTERLY-REPORT.DOC.12")));
        // Measured in pixels with the line's own font, since a character count would not prove
        // that the text fits.
        QVERIFY(line->fontMetrics().horizontalAdvance(shown) <= line->width());

        // Prepared again while still showing: a short path must appear whole, with nothing left of
        // the earlier shortening.
        dialog.prepare(QStringLiteral("/data/A.1"), FileExistsMode::Build);
        QCOMPARE(line->displayedText(), QStringLiteral("/data/A.1"));
        QVERIFY(dialog.width() >= 290);
        QVERIFY(dialog.height() >= 121);
    }
};

QTEST_MAIN(FileExistsDialogTest)
#include "file_exists_dialog_test.moc"
