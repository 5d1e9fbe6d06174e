// SPDX-License-Identifier: MIT
// The password dialog and the window's use of it: asked twice for a split with "Protect with
// a password", once for a rebuild, a compare and a verify of a password-protected set; the
// password never on the clipboard, in the selection or in the settings, only the choice is.

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QtTest>

#include "answer_dialog.h"
#include "core/engine/engine_context.h"
#include "core/sealed/seal_format.h"
#include "core/sealed/secret.h"
#include "core/split/split_engine.h"
#include "core/split/split_request.h"
#include "main_window_commands_fixture.h"
#include "ui/compare_window.h"
#include "ui/password_dialog.h"

using namespace zarnik;
using namespace zarnik::test;

namespace {

constexpr char kTyped[] = "Ünïcode pass 42";
// Typed key by key: the test's keyboard has ASCII keys only.
constexpr char kKeyed[] = "correct horse 42";

struct Fields {
    QLineEdit* password;
    QLineEdit* confirm;
    QCheckBox* show;
    QPushButton* ok;
    QLabel* mismatch;
};

Fields FieldsOf(QWidget& dialog) {
    return {dialog.findChild<QLineEdit*>(QStringLiteral("edtPassword")),
            dialog.findChild<QLineEdit*>(QStringLiteral("edtConfirm")),
            dialog.findChild<QCheckBox*>(QStringLiteral("chkShowPassword")),
            dialog.findChild<QPushButton*>(QStringLiteral("btnOK")),
            dialog.findChild<QLabel*>(QStringLiteral("lblMismatch"))};
}

// Types the password into the dialog's fields, as the user does, and clicks OK.
void TypeAndAccept(PasswordDialog& dialog, const QString& password, bool twice) {
    const Fields fields = FieldsOf(dialog);
    QTest::keyClicks(fields.password, password);
    if (twice) {
        QTest::keyClicks(fields.confirm, password);
    }
    QVERIFY(fields.ok->isEnabled());
    fields.ok->click();
}

// Every file under `folder`, read whole.
QByteArray EverythingUnder(const std::filesystem::path& folder) {
    QByteArray all;
    QDirIterator files(QString::fromStdString(folder.string()), QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly)) {
            all += file.readAll();
        }
    }
    return all;
}

struct SealedSplitFixture : CommandFixture {
    std::string data = std::string(70000, 'r') + "end";
    SealedSplitFixture() {
        WriteFile(dir / "REPORT.DOC", data);
        f.find<DirTree>("DirectoryOutline1")->setCurrentFolder(Q(dir.path()));
        f.find<QComboBox>("ComboBox1")->setCurrentIndex(3);
        f.window->onPortionSizeChosen();
    }
};

// A password-protected set of REPORT.DOC (password "pw", three portions) in `dir`, which the
// Rebuild and Compare pages show; rebuilt files go to `out`.
struct SealedSetFixture : CommandFixture {
    TempDir originals, out;
    DestChooser chooser{f.drives};
    CompareWindow compare{f.table};
    std::string data = std::string(50000, 'q') + "tail";
    bool made = false;

    SealedSetFixture() {
        f.drives.Add(out.path(), DriveType::Fixed, std::int64_t{1} << 32);
        WriteFile(originals / "REPORT.DOC", data);
        ScriptedHost scripted;
        TempFileRecord record;
        EngineContext ctx{scripted, f.drives, f.table, {}, record};
        sealed::Password password;
        password.Append("pw", 2);
        SplitRequest request;
        request.source = originals / "REPORT.DOC";
        request.destination = dir.path();
        request.portionSize = 20000;
        request.progressBars = false;
        request.password = &password;
        request.kdfCost = sealed::LeastKdfCost();
        made = SplitFile(request, ctx) == SplitOutcome::Completed;
        f.window->setDestChooser(&chooser);
        f.window->setCompareWindow(&compare);
        f.find<DirTree>("DirectoryOutline2")->setCurrentFolder(Q(dir.path()));
        f.find<DirTree>("DirectoryOutline4")->setCurrentFolder(Q(dir.path()));
    }
    // A command refreshes the lists: each one chooses its row again.
    void select(const char* list) {
        QTRY_VERIFY(SelectRow(f.find<QTreeWidget>(list), QStringLiteral("REPORT.DOC.1")));
    }
    void verify() {
        f.find<QTabWidget>("PageControl1")->setCurrentWidget(f.find<QWidget>("Build"));
        select("lvBuild");
        f.window->onVerifyClicked();
    }
};

}  // namespace

class PasswordDialogTest : public QObject {
    Q_OBJECT

private slots:
    // OK only once both fields hold the same, non-empty password; a difference is said once the
    // second field holds something. In both languages.
    void newPasswordIsAskedTwice() {
        for (const int language : {0, 1}) {
            TranslationTable table{MainTableWords()};
            QVERIFY(table.SetActiveLanguage(language));
            PasswordDialog dialog(table, PasswordDialog::Purpose::NewSet, QStringLiteral("REPORT.DOC"));
            dialog.show();
            const Fields fields = FieldsOf(dialog);
            const auto T = [&](const char* key) { return QString::fromStdString(table.Translate(key)); };
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Zarnik 1.5 : ") + T("PwdNewTitle"));
            QVERIFY(
                dialog.findChild<QLabel*>(QStringLiteral("lblPasswordNote"))->text().contains(u"REPORT.DOC"));
            QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lblConfirm"))->text(), T("PwdConfirmLabel"));
            QCOMPARE(fields.show->text(), T("PwdShow"));
            QVERIFY(fields.confirm->isVisible());
            struct Case {
                const char* first;
                const char* second;
                bool ok;
                bool mismatchShown;
            };
            const Case cases[] = {
                {"", "", false, false},      {"abc", "", false, false},   {"abc", "ab", false, true},
                {"abc", "abd", false, true}, {"abc", "abc", true, false}, {"", "abc", false, true},
            };
            for (const Case& c : cases) {
                fields.password->setText(QString::fromUtf8(c.first));
                fields.confirm->setText(QString::fromUtf8(c.second));
                QVERIFY2(fields.ok->isEnabled() == c.ok, c.second);
                QVERIFY2(fields.mismatch->isVisible() == c.mismatchShown, c.second);
            }
            QCOMPARE(fields.password->echoMode(), QLineEdit::Password);
            fields.show->click();
            QCOMPARE(fields.password->echoMode(), QLineEdit::Normal);
            QCOMPARE(fields.confirm->echoMode(), QLineEdit::Normal);
            fields.show->click();
            QCOMPARE(fields.confirm->echoMode(), QLineEdit::Password);
        }
    }

    void passwordOfASetIsAskedOnce() {
        for (const int language : {0, 1}) {
            TranslationTable table{MainTableWords()};
            QVERIFY(table.SetActiveLanguage(language));
            PasswordDialog dialog(table, PasswordDialog::Purpose::OpenSet, QStringLiteral("REPORT.DOC.1"));
            dialog.show();
            const Fields fields = FieldsOf(dialog);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Zarnik 1.5 : ") +
                                               QString::fromStdString(table.Translate("PwdOpenTitle")));
            QVERIFY(!fields.confirm->isVisible());
            QVERIFY(!fields.ok->isEnabled());
            fields.password->setText(QStringLiteral("x"));
            QVERIFY(fields.ok->isEnabled());
        }
    }

    // Neither the clipboard nor the system's selection ever gets the password: shown or not,
    // copy and cut do nothing, a shown password cannot be selected, there is no context menu
    // and no drag.
    void passwordNeverReachesTheClipboard() {
        TranslationTable table{MainTableWords()};
        PasswordDialog dialog(table, PasswordDialog::Purpose::NewSet, QStringLiteral("R"));
        dialog.show();
        const Fields fields = FieldsOf(dialog);
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("before"));
        if (clipboard->supportsSelection()) {
            clipboard->setText(QStringLiteral("before"), QClipboard::Selection);
        }
        for (QLineEdit* field : {fields.password, fields.confirm}) {
            QCOMPARE(field->contextMenuPolicy(), Qt::NoContextMenu);
            QVERIFY(!field->dragEnabled());
            field->setText(QStringLiteral("hunter2"));
            for (const bool shown : {false, true}) {
                fields.show->setChecked(shown);
                field->setFocus();
                field->selectAll();
                QCOMPARE(field->hasSelectedText(), !shown);
                QTest::keySequence(field, QKeySequence::Copy);
                QTest::keySequence(field, QKeySequence::Cut);
                // A double click selects a word, and shift with an arrow selects a letter, where
                // the system's selection would take them.
                QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(8, field->height() / 2));
                QTest::keyClick(field, Qt::Key_Home);
                QTest::keyClick(field, Qt::Key_Right, Qt::ShiftModifier);
                QCOMPARE(field->hasSelectedText(), !shown);
                QCOMPARE(clipboard->text(), QStringLiteral("before"));
                if (clipboard->supportsSelection()) {
                    QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("before"));
                }
                QCOMPARE(field->text(), QStringLiteral("hunter2"));
            }
        }
    }

    // The typed bytes go into guarded memory as UTF-8 and the fields are emptied.
    void takenPasswordEmptiesTheFields() {
        TranslationTable table{MainTableWords()};
        PasswordDialog dialog(table, PasswordDialog::Purpose::NewSet, QStringLiteral("R"));
        const Fields fields = FieldsOf(dialog);
        fields.password->setText(QString::fromUtf8(kTyped));
        fields.confirm->setText(QString::fromUtf8(kTyped));
        sealed::Password password;
        QVERIFY(dialog.takePassword(password));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(password.Bytes()), qsizetype(password.Size())),
                 QByteArray(kTyped));
        QVERIFY(fields.password->text().isEmpty());
        QVERIFY(fields.confirm->text().isEmpty());

        // Longer than a password may be: nothing is taken.
        fields.password->setText(QString(qsizetype(sealed::Password::kMaxBytes + 1), QLatin1Char('a')));
        QVERIFY(!dialog.takePassword(password));
        QVERIFY(password.Empty());
    }

    // With "Protect with a password" on, the split asks twice and seals its set; the settings
    // keep the choice and never the password. In both languages.
    void splitWithThePasswordOptionSealsTheSet() {
        for (const int language : {0, 1}) {
            SealedSplitFixture s;
            if (language == 1) {
                s.f.window->onFrenchChosen();
            }
            auto* box = s.f.find<QCheckBox>("chkPassword");
            QVERIFY(box != nullptr);
            QVERIFY(!box->isChecked());
            box->click();
            QVERIFY(s.SelectRow(s.f.find<QTreeWidget>("ListView1"), QStringLiteral("REPORT.DOC")));
            {
                DialogAnswers answers;
                answers.expect<PasswordDialog>([&](PasswordDialog& dialog) {
                    QCOMPARE(dialog.windowTitle(), QStringLiteral("Zarnik 1.5 : ") + s.f.tr("PwdNewTitle"));
                    TypeAndAccept(dialog, QString::fromLatin1(kKeyed), true);
                });
                s.f.window->onSplitClicked();
            }
            QCOMPARE(int(s.messages.size()), 1);
            QCOMPARE(s.messages[0].text.toStdString(), s.f.table.Translate("SplitOK"));
            const std::string first = ReadFile(s.dir / "REPORT.DOC.1");
            QVERIFY(!first.empty());
            QCOMPARE(static_cast<unsigned char>(first[0]), sealed::kSealedMarker);
            QVERIFY(first.find("REPORT.DOC") == std::string::npos);

            QVERIFY(s.f.find<QCheckBox>("chkSaveSettingsOnExit")->isChecked());
            s.f.window->close();
            const QByteArray stored = EverythingUnder(s.f.settingsDir.path());
            QVERIFY(stored.contains("Encrypt=1"));
            QVERIFY(!stored.isEmpty());
            QVERIFY(!stored.contains(kKeyed));
            QVERIFY(!stored.contains("horse"));
            // The choice comes back at the next start.
            MainWindow again(s.f.table, s.f.drives);
            again.finishCreation();
            QVERIFY(again.findChild<QCheckBox*>(QStringLiteral("chkPassword"))->isChecked());
        }
    }

    // A password-protected split with a Windows self-rebuilder offers the Linux one before the
    // password is asked: Cancel writes nothing; OK makes the set with a Linux NAME.exe. In both
    // languages.
    void windowsSelfRebuilderOffersTheLinuxOne() {
        for (const int language : {0, 1}) {
            for (const Answer answer : {Answer::Cancel, Answer::Ok}) {
                SealedSplitFixture s;
                if (language == 1) {
                    s.f.window->onFrenchChosen();
                }
                s.f.window->setProgramFolder(QStringLiteral(ZARNIK_BIN_DIR));
                auto* systems = s.f.find<QComboBox>("cmbStubSystem");
                auto* model = qobject_cast<QStandardItemModel*>(systems->model());
                QVERIFY(model != nullptr);
                if (!model->item(1)->isEnabled()) {
                    QSKIP("this build has no Windows self-rebuilders to choose");
                }
                // A sealed NAME.exe takes some 330,000 bytes: floppy portions of a larger file.
                WriteFile(s.dir / "REPORT.DOC", std::string(900000, 'r'));
                s.f.find<QComboBox>("ComboBox1")->setCurrentIndex(0);
                s.f.window->onPortionSizeChosen();
                s.f.find<QCheckBox>("CheckBox1")->click();
                systems->setCurrentIndex(1);
                s.f.find<QCheckBox>("chkPassword")->click();
                QVERIFY(s.SelectRow(s.f.find<QTreeWidget>("ListView1"), QStringLiteral("REPORT.DOC")));
                s.host.answers.push_back(answer);
                {
                    DialogAnswers answers;
                    if (answer == Answer::Ok) {
                        answers.expect<PasswordDialog>([&](PasswordDialog& dialog) {
                            TypeAndAccept(dialog, QString::fromLatin1(kKeyed), true);
                        });
                    }
                    s.f.window->onSplitClicked();
                }
                QVERIFY(!s.messages.empty());
                QCOMPARE(s.messages[0].text.toStdString(), s.f.table.Translate("SealOfferLinuxRebuilder"));
                if (answer == Answer::Cancel) {
                    QCOMPARE(int(s.messages.size()), 1);
                    QVERIFY(!std::filesystem::exists(s.dir / "REPORT.DOC.exe"));
                    QVERIFY(!std::filesystem::exists(s.dir / "REPORT.DOC.1"));
                    continue;
                }
                QCOMPARE(int(s.messages.size()), 2);
                QCOMPARE(s.messages[1].text.toStdString(), s.f.table.Translate("SplitOK"));
                const std::string first = ReadFile(s.dir / "REPORT.DOC.exe");
                QVERIFY(
                    first.starts_with("\x7f"
                                      "ELF"));
                QVERIFY(first.find(static_cast<char>(sealed::kSealedMarker)) != std::string::npos);
                QVERIFY(first.find(std::string(70000, 'r').substr(0, 64)) == std::string::npos);
            }
        }
    }

    // Cancel in the password dialog is the end of the split: nothing written, nothing said.
    void cancelledPasswordWritesNothing() {
        SealedSplitFixture s;
        s.f.find<QCheckBox>("chkPassword")->click();
        QVERIFY(s.SelectRow(s.f.find<QTreeWidget>("ListView1"), QStringLiteral("REPORT.DOC")));
        {
            DialogAnswers answers;
            answers.expect<PasswordDialog>([](PasswordDialog& dialog) {
                dialog.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
            });
            s.f.window->onSplitClicked();
        }
        QVERIFY(s.messages.empty());
        QVERIFY(!std::filesystem::exists(s.dir / "REPORT.DOC.1"));
        QVERIFY(s.restored());
    }

    // Rebuild, Compare and Verify of a password-protected set ask for its password once; Cancel
    // ends the command before it reads anything.
    void commandsOnASealedSetAskOnce() {
        SealedSetFixture c;
        QVERIFY(c.made);
        // Both lists show the set with its lock, and neither its name nor its size.
        for (const char* name : {"lvBuild", "lvCompare"}) {
            c.select(name);
            const QTreeWidgetItem* row = c.f.find<QTreeWidget>(name)->currentItem();
            QCOMPARE(row->text(2), c.f.tr("SealedStatus"));
            QVERIFY(!row->icon(2).isNull());
            QVERIFY(row->text(3).isEmpty());
        }
        const std::pair<const char*, std::function<void()>> commands[] = {
            {"Rebuild",
             [&] {
                 c.select("lvBuild");
                 c.f.window->onRebuildClicked();
             }},
            {"Compare",
             [&] {
                 c.select("lvCompare");
                 c.f.window->onCompareClicked();
             }},
            {"Verify", [&] { c.verify(); }},
        };
        for (const auto& [name, run] : commands) {
            {
                DialogAnswers answers;
                answers.expect<PasswordDialog>([&](PasswordDialog& dialog) {
                    QVERIFY(!dialog.findChild<QLineEdit*>(QStringLiteral("edtConfirm"))->isVisible());
                    QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("lblPasswordNote"))
                                ->text()
                                .contains(u"REPORT.DOC.1"));
                    dialog.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
                });
                run();
                QCOMPARE(answers.answered(), 1);
            }
            QVERIFY2(c.messages.empty(), name);
            QVERIFY2(c.restored(), name);
        }
        QVERIFY(std::filesystem::is_empty(c.out.path()));
    }

    // With its password the set rebuilds and verifies whole; a wrong one is said to be wrong and
    // nothing is written.
    void sealedSetWithItsPassword() {
        struct Case {
            const char* password;
            bool right;
        };
        for (const Case& k : {Case{"pw", true}, Case{"wrong", false}}) {
            SealedSetFixture c;
            QVERIFY(c.made);
            c.f.find<QTabWidget>("PageControl1")->setCurrentWidget(c.f.find<QWidget>("Build"));
            c.select("lvBuild");
            {
                DialogAnswers answers;
                answers.expect<PasswordDialog>([&](PasswordDialog& dialog) {
                    TypeAndAccept(dialog, QString::fromLatin1(k.password), false);
                });
                if (k.right) {
                    ChooseDestination(answers, c.out.path());
                }
                c.f.window->onRebuildClicked();
            }
            QCOMPARE(int(c.messages.size()), 1);
            QVERIFY(c.restored());
            if (k.right) {
                QCOMPARE(c.messages[0].text.toStdString(), c.f.table.Translate("RebuildOK"));
                QVERIFY(ReadFile(c.out / "REPORT.DOC") == c.data);
            } else {
                QCOMPARE(c.messages[0].text.toStdString(), c.f.table.Translate("SealWrongPassword"));
                QVERIFY(std::filesystem::is_empty(c.out.path()));
            }

            c.messages.clear();
            {
                DialogAnswers answers;
                answers.expect<PasswordDialog>([&](PasswordDialog& dialog) {
                    TypeAndAccept(dialog, QString::fromLatin1(k.password), false);
                });
                c.verify();
            }
            QCOMPARE(int(c.messages.size()), 1);
            if (k.right) {
                QCOMPARE(int(c.messages[0].dialogKind), int(DialogKind::Information));
            } else {
                QCOMPARE(c.messages[0].text.toStdString(), c.f.table.Translate("SealWrongPassword"));
            }
        }
    }

    // A changed byte in a middle portion: Verify with the password names that portion, once.
    void damagedSealedSetIsOneMessage() {
        SealedSetFixture c;
        QVERIFY(c.made);
        std::string second = ReadFile(c.dir / "REPORT.DOC.2");
        second[second.size() / 2] = static_cast<char>(second[second.size() / 2] ^ 0x01);
        WriteFile(c.dir / "REPORT.DOC.2", second);
        {
            DialogAnswers answers;
            answers.expect<PasswordDialog>(
                [](PasswordDialog& dialog) { TypeAndAccept(dialog, QStringLiteral("pw"), false); });
            c.verify();
        }
        QCOMPARE(int(c.messages.size()), 1);
        QCOMPARE(int(c.messages[0].dialogKind), int(DialogKind::Error));
        QVERIFY(c.messages[0].text.contains(u"REPORT.DOC.2"));
        QVERIFY(c.restored());
    }
};

QTEST_MAIN(PasswordDialogTest)
#include "password_dialog_test.moc"
