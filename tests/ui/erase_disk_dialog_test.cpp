// SPDX-License-Identifier: MIT
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "lang/translation_table.h"
#include "layout_checks.h"
#include "ui/erase_disk_dialog.h"

using namespace zarnik;

// Shows EraseDiskDialog with its two optional buttons on and off, and checks the texts, the
// visibility and the answer a click leaves. Expected captions come from the same table the dialog
// is given, so the tests pin which key each button uses rather than its wording. A dialog is
// prepared, shown, then read or clicked, and one object can go through that cycle again.
class EraseDiskDialogTest : public QObject {
    Q_OBJECT

    QString Tr(const char* key) const { return QString::fromStdString(m_table.Translate(key)); }
    TranslationTable m_table{MainTableWords()};

private slots:
    void buttonsShownAsOffered_data() {
        QTest::addColumn<bool>("continueVisible");
        QTest::addColumn<bool>("eraseOffered");
        QTest::newRow("first showing, removable") << true << true;
        QTest::newRow("warning, removable") << false << true;
        QTest::newRow("first showing, fixed disk") << true << false;
        QTest::newRow("fixed disk, no continue") << false << false;
    }
    void buttonsShownAsOffered() {
        QFETCH(bool, continueVisible);
        QFETCH(bool, eraseOffered);
        EraseDiskDialog dialog(m_table);
        dialog.prepare(QStringLiteral("Not enough room."), continueVisible, eraseOffered);
        // isVisible() is true only once the window itself is shown, so the visibility checks below
        // depend on this call.
        dialog.show();
        auto* erase = dialog.findChild<QPushButton*>(QStringLiteral("btnErase"));
        auto* cont = dialog.findChild<QPushButton*>(QStringLiteral("btnContinue"));
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("btnCancel"));
        QCOMPARE(erase->isVisible(), eraseOffered);
        QCOMPARE(cont->isVisible(), continueVisible);
        // Cancel has no flag in prepare() and must stay in all four combinations, including the
        // one where it is the only button left.
        QVERIFY(cancel->isVisible());
        // Enter never erases.
        QVERIFY(!erase->isDefault());
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lbDescription"))->text(),
                 QStringLiteral("Not enough room."));
        // The title ends with the erase button's caption, so one key feeds both texts.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Zarnik 1.5 : ") + Tr("btnEraseCap"));
        QCOMPARE(erase->text(), Tr("btnEraseCap"));
        QCOMPARE(cont->text(), Tr("btnContinueCap"));
        QCOMPARE(cancel->text(), Tr("btnCancelCap"));
        const QStringList problems = test::LayoutProblems(&dialog);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral(", "))));
    }

    void eachButtonAnswers() {
        EraseDiskDialog dialog(m_table);
        const std::pair<const char*, EraseAnswer> cases[] = {{"btnErase", EraseAnswer::Erase},
                                                             {"btnContinue", EraseAnswer::Continue},
                                                             {"btnCancel", EraseAnswer::Cancel}};
        for (const auto& [name, answer] : cases) {
            // The click of the previous pass hid the dialog, so each pass prepares and shows it
            // afresh. Both flags are true because all three buttons must be visible to be clicked.
            dialog.prepare(QStringLiteral("text"), true, true);
            dialog.show();
            QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
            QCOMPARE(dialog.answer(), answer);
            QVERIFY(!dialog.isVisible());
        }
    }
};

QTEST_MAIN(EraseDiskDialogTest)
#include "erase_disk_dialog_test.moc"
