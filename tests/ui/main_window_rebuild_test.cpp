// SPDX-License-Identifier: MIT
// The rebuild and compare commands from the window.

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QtTest>

#include "core/engine/engine_context.h"
#include "core/format/checksum_file.h"
#include "core/split/split_engine.h"
#include "core/split/split_request.h"
#include "main_window_commands_fixture.h"
#include "ui/compare_window.h"
#include "ui/dest_chooser.h"
#include "ui/qt_host.h"

using namespace zarnik;
using namespace zarnik::test;

namespace {

// A split set of REPORT.DOC (three portions) in `sets`, the original left in `originals`, and
// the window's Build and Compare pages standing in `sets`.
struct RebuildFixture : CommandFixture {
    // The rebuild's destination and the temporary folder are kept apart from the set, so a test
    // can tell a finished file from a leftover just by looking at which folder is empty.
    TempDir originals, sets, out, temp;
    std::string data;
    // The chooser and the compare window are built on members of the base class, which is
    // constructed before them and destroyed after them.
    DestChooser chooser{f.drives};
    CompareWindow compare{f.table};
    // Member initialisers run before the constructor's body, so this holds the value from before
    // the body replaces TMPDIR.
    QByteArray oldTemp = qgetenv("TMPDIR");

    RebuildFixture() {
        // Comes first, so that temporary files made from here on land in `temp`, where
        // noTempFileLeft looks.
        qputenv("TMPDIR", QByteArray::fromStdString(temp.path().string()));
        // The shift needs the 64-bit operand: shifting a plain 32-bit int by 32 is undefined.
        f.drives.Add(out.path(), DriveType::Fixed, std::int64_t{1} << 32);
        data.resize(300000);
        for (std::size_t i = 0; i < data.size(); ++i) {
            // The pattern repeats every 251 bytes, which does not divide the portion size: offset
            // 120000 holds 22 and offset 240000 holds 44. Portions joined in the wrong order
            // therefore give different data.
            data[i] = static_cast<char>(i % 251);
        }
        WriteFile(originals / "REPORT.DOC", data);
        // The set is made by calling the split engine directly, with a host of its own, so nothing
        // from this split ends up in the messages that the tests count.
        ScriptedHost scripted;
        TempFileRecord record;
        EngineContext ctx{scripted, f.drives, f.table, {}, record};
        SplitRequest request;
        request.source = originals / "REPORT.DOC";
        request.destination = sets.path();
        // 300000 bytes in portions of 120000 come to two and a half, hence three portions.
        request.portionSize = 120000;
        request.progressBars = false;
        SplitFile(request, ctx);
        f.window->setDestChooser(&chooser);
        f.window->setCompareWindow(&compare);
        // The trees are pointed at the folder only after the split, when the portions are there to
        // be listed.
        f.find<DirTree>("DirectoryOutline2")->setCurrentFolder(Q(sets.path()));
        f.find<DirTree>("DirectoryOutline4")->setCurrentFolder(Q(sets.path()));
    }
    ~RebuildFixture() {
        // qgetenv gives an empty array both for an unset variable and for an empty one, so either
        // is put back as unset.
        if (oldTemp.isEmpty()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", oldTemp);
        }
    }

    void select(const char* list) {
        // The row of the first portion stands for the whole set. A failed QVERIFY here ends only
        // this helper, and the calling test goes on.
        QVERIFY(SelectRow(f.find<QTreeWidget>(list), QStringLiteral("REPORT.DOC.1")));
    }
    // Expected texts come from the same table that the fixture holds, so the tests check which
    // message was shown and do not depend on its wording.
    std::string tr(const char* key) const { return f.table.Translate(key); }
    // Still on the Split page, where these tests stay while they pick rows on the others.
    bool backOnSplitPage() const {
        return f.find<QTabWidget>("PageControl1")->currentWidget() == f.find<QWidget>("Split") && restored();
    }
    bool noTempFileLeft() const { return std::filesystem::is_empty(temp.path()); }
};

// Types `path` into the save dialog's name box, as the user does.
void TypeFileName(QFileDialog& dialog, const QString& path) {
    // This is the name box of Qt's own widget dialog. A native system dialog would have no such
    // child, and the check below would fail.
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name != nullptr);
    name->setText(path);
}

}  // namespace

// Most tests follow one pattern: build a RebuildFixture, queue the answers to the dialogs that
// will open, select the set, then call the window's command. The queue has to be filled first,
// because the command returns only after its dialogs are closed. Afterwards the tests look at the
// messages, the files on disk and the state of the window.
class RebuildTest : public QObject {
    Q_OBJECT

private slots:
    void noSelectionIsError09Or10() {
        RebuildFixture r;
        r.f.window->onRebuildClicked();
        r.f.window->onCompareClicked();
        QCOMPARE(int(r.messages.size()), 2);
        QCOMPARE(r.messages[0].text.toStdString(), r.tr("SelectFileToRebuild"));
        QCOMPARE(r.messages[1].text.toStdString(), r.tr("SelectFileToCompare"));
        QCOMPARE(r.messages[0].helpTopic, 43);
        QVERIFY(r.backOnSplitPage());
    }

    // Verify from the lists' menu: the verdict as one message, and nothing written.
    void verifyTellsWhetherTheSetIsWhole() {
        RebuildFixture r;
        auto* list = r.f.find<QTreeWidget>("lvBuild");
        QAction* verify = r.f.find<QAction>("mnuVerify");
        QVERIFY(list->actions().contains(verify));
        r.f.find<QTabWidget>("PageControl1")->setCurrentWidget(r.f.find<QWidget>("Build"));
        r.select("lvBuild");
        verify->trigger();
        QCOMPARE(int(r.messages.size()), 1);
        QCOMPARE(int(r.messages[0].dialogKind), int(DialogKind::Information));
        // Only the end of the text is compared, as the verdict follows other words.
        QVERIFY(r.messages[0].text.toStdString().ends_with(r.tr("VerifyWholeUnchecked")));

        // Taking the middle portion leaves 1 and 3, so the set has a gap and is not merely short
        // at its end.
        std::filesystem::remove(r.sets / "REPORT.DOC.2");
        const auto before = ReadFile(r.sets / "REPORT.DOC.3");
        r.messages.clear();
        // The row is not selected again: the selection made for the first verify still stands.
        verify->trigger();
        QCOMPARE(int(r.messages.size()), 1);
        QCOMPARE(int(r.messages[0].dialogKind), int(DialogKind::Error));
        QVERIFY(r.messages[0].text.contains(QString::fromStdString(r.tr("VerifyGap"))));
        QVERIFY(ReadFile(r.sets / "REPORT.DOC.3") == before);
        QVERIFY(!std::filesystem::exists(r.sets / "REPORT.DOC.2"));
        QVERIFY(r.noTempFileLeft());
        // The window must take input again once the command is over.
        QVERIFY(r.f.window->isEnabled());
    }

    void rebuildIntoTheChosenFolder() {
        RebuildFixture r;
        // A file that has nothing to do with the set, so the Split list has a selection of its own
        // for the rebuild to preserve.
        WriteFile(r.originals / "other", "x");
        r.f.find<DirTree>("DirectoryOutline1")->setCurrentFolder(CommandFixture::Q(r.originals.path()));
        QVERIFY(CommandFixture::SelectRow(r.f.find<QTreeWidget>("ListView1"), QStringLiteral("other")));
        r.f.find<QTabWidget>("PageControl1")->setCurrentWidget(r.f.find<QWidget>("Build"));
        r.select("lvBuild");
        DialogAnswers answers;
        ChooseDestination(answers, r.out.path());
        r.f.window->onRebuildClicked();
        QVERIFY(answers.allAnswered());
        // The Split list's selected row is still selected.
        const auto kept = r.f.find<QTreeWidget>("ListView1")->selectedItems();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first()->text(0), QStringLiteral("other"));
        QCOMPARE(int(r.messages.size()), 1);
        QCOMPARE(r.messages[0].text.toStdString(), r.tr("RebuildOK"));
        QCOMPARE(r.messages[0].icon, BoxIcon::Information);
        // Without progress bars nothing stands in for the window: it stays, on its page.
        QVERIFY(r.mainVisibleAtMessage[0]);
        QVERIFY(ReadFile(r.out / "REPORT.DOC") == r.data);
        // The rebuild started on the Build page and must end there, so backOnSplitPage does not
        // apply and restored() is asked directly.
        QCOMPARE(r.f.find<QTabWidget>("PageControl1")->currentWidget(), r.f.find<QWidget>("Build"));
        QVERIFY(r.restored());
        QVERIFY(r.noTempFileLeft());
    }

    void anExistingFile() {
        struct Case {
            FileExistsAnswer answer;
            bool renamed;
            bool cancelled;
        };
        // Rename appears twice because its save dialog can end two ways: a new name gives
        // renamed.doc, while leaving the dialog counts as cancelling the whole rebuild. Each case
        // gets a new fixture, so no output file carries over.
        for (const Case c :
             {Case{FileExistsAnswer::Overwrite, false, false}, Case{FileExistsAnswer::Rename, true, false},
              Case{FileExistsAnswer::Rename, false, true}, Case{FileExistsAnswer::Cancel, false, true}}) {
            RebuildFixture r;
            WriteFile(r.out / "REPORT.DOC", "old contents");
            r.fileExistsAnswers = {c.answer};
            DialogAnswers answers;
            ChooseDestination(answers, r.out.path());
            // Only Rename opens a save dialog, and it comes after the destination chooser. Queuing
            // it for the other answers would leave it unanswered and fail allAnswered.
            if (c.answer == FileExistsAnswer::Rename) {
                // The save dialog: a new name chosen, or the dialog cancelled.
                answers.expect<QFileDialog>([&](QFileDialog& dialog) {
                    QCOMPARE(dialog.objectName(), QStringLiteral("SaveDialog1"));
                    if (c.renamed) {
                        TypeFileName(dialog, CommandFixture::Q(r.out / "renamed.doc"));
                        // QFileDialog makes accept protected but QDialog has it public. The call
                        // is virtual, so the file dialog's own checks still run.
                        static_cast<QDialog&>(dialog).accept();  // its Save button
                    } else {
                        dialog.reject();
                    }
                });
            }
            r.select("lvBuild");
            r.f.window->onRebuildClicked();
            QVERIFY(answers.allAnswered());
            QCOMPARE(int(r.messages.size()), 1);
            if (c.cancelled) {
                QCOMPARE(r.messages[0].text.toStdString(), r.tr("Cancelled"));
                QVERIFY(ReadFile(r.out / "REPORT.DOC") == "old contents");
            } else if (c.renamed) {
                // A rename writes beside the old file, which must keep its contents.
                QVERIFY(ReadFile(r.out / "REPORT.DOC") == "old contents");
                QVERIFY(ReadFile(r.out / "renamed.doc") == r.data);
            } else {
                QVERIFY(ReadFile(r.out / "REPORT.DOC") == r.data);
            }
            QVERIFY(r.backOnSplitPage());
            QVERIFY(r.noTempFileLeft());
        }
    }

    void renamingOntoAPortionOfTheSetIsRefused() {
        // The third name differs from the real portion only in letter case. It is refused as well,
        // so the names are matched without regard to case.
        for (const char* portion : {"REPORT.DOC.1", "REPORT.DOC.2", "report.doc.3"}) {
            RebuildFixture r;
            const std::string before = ReadFile(r.sets / "REPORT.DOC.1") + ReadFile(r.sets / "REPORT.DOC.2") +
                                       ReadFile(r.sets / "REPORT.DOC.3");
            WriteFile(r.out / "REPORT.DOC", "old contents");
            r.fileExistsAnswers = {FileExistsAnswer::Rename};
            DialogAnswers answers;
            ChooseDestination(answers, r.out.path());
            answers.expect<QFileDialog>([&](QFileDialog& dialog) {
                TypeFileName(dialog, CommandFixture::Q(r.sets / portion));
                static_cast<QDialog&>(dialog).accept();  // its Save button
            });
            // Where file names are case-sensitive, "report.doc.3" does not exist and the save
            // dialog asks nothing. Elsewhere it does ask, so the expectation follows the disk.
            if (std::filesystem::exists(r.sets / portion)) {
                // The save dialog's own question about an existing file: Yes.
                answers.expect<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
            }
            r.select("lvBuild");
            r.f.window->onRebuildClicked();
            QVERIFY(answers.allAnswered());
            QCOMPARE(int(r.messages.size()), 1);
            // The message gives the portion's name as it was typed, in lower case for the third
            // one.
            QCOMPARE(r.messages[0].text.toStdString(),
                     r.tr("OutputIsPortion1") + portion + r.tr("OutputIsPortion2"));
            QVERIFY(ReadFile(r.sets / "REPORT.DOC.1") + ReadFile(r.sets / "REPORT.DOC.2") +
                        ReadFile(r.sets / "REPORT.DOC.3") ==
                    before);
            QVERIFY(ReadFile(r.out / "REPORT.DOC") == "old contents");
            QVERIFY(r.backOnSplitPage());
        }
    }

    void leavingTheChooserCancels() {
        RebuildFixture r;
        DialogAnswers answers;
        answers.expect<DestChooser>([](DestChooser& chooser) {
            chooser.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        });
        r.select("lvBuild");
        r.f.window->onRebuildClicked();
        QVERIFY(answers.allAnswered());
        QCOMPARE(int(r.messages.size()), 1);
        QCOMPARE(r.messages[0].text.toStdString(), r.tr("Cancelled"));
        // Cancelling at the chooser leaves no file behind, not even a partial one.
        QVERIFY(std::filesystem::is_empty(r.out.path()));
        QVERIFY(r.backOnSplitPage());
    }

    void compareWithTheOriginal() {
        for (const bool deleted : {false, true}) {
            RebuildFixture r;
            if (deleted) {
                // Removed after the split, so the set still leads to the original's path but
                // nothing can be opened there.
                std::filesystem::remove(r.originals / "REPORT.DOC");
            }
            // Starts as a value that neither case expects, so a handler that never ran cannot pass
            // for a result.
            CompareResult result = CompareResult::Cancelled;
            QString first, second;
            // The set is compared as it is rebuilt; its window shows the verdict, and is closed.
            r.compare.setStartInterval(0);
            DialogAnswers answers;
            answers.expect<CompareWindow>(
                [&](CompareWindow& window) {
                    result = window.result();
                    first = window.findChild<QLabel*>(QStringLiteral("lbFile1"))->toolTip();
                    second = window.findChild<QLabel*>(QStringLiteral("lbFile2"))->toolTip();
                    window.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
                },
                [](CompareWindow& window) { return window.finished(); });
            // The second function given to expect above holds the handler back until the window
            // has finished. Read earlier, the result would not be final.
            r.select("lvCompare");
            r.f.window->onCompareClicked();
            QVERIFY(answers.allAnswered());
            // The compare window is the compare's one answer: no rebuild notice comes first.
            QCOMPARE(int(r.messages.size()), 0);
            // The original is the first of the two files, so its absence is reported as CantOpen1.
            QCOMPARE(result, deleted ? CompareResult::CantOpen1 : CompareResult::Same);
            // The original and the set the person picked, never a temporary file.
            QCOMPARE(first, QString::fromStdString((r.originals / "REPORT.DOC").string()));
            QCOMPARE(second, QString::fromStdString((r.sets / "REPORT.DOC.1").string()));
            QVERIFY(r.backOnSplitPage());
            QVERIFY(r.noTempFileLeft());
        }
    }

    // A checksum file that an earlier split left beside the set names more portions than the
    // set has: the window names it and asks whether to go on without it, in a real box that
    // is answered as the user does. Cancel, the default, keeps the rebuilt file from its
    // name; OK puts it there.
    void aChecksumFileOfAnotherSetIsAQuestion() {
        for (const bool goOn : {false, true}) {
            RebuildFixture r;
            ChecksumList stale;
            for (int n = 1; n <= 5; ++n) {
                // Five portions are listed against the three in the set. A digest is 64 hex
                // digits, the length of a SHA-256 value.
                stale.portions.push_back({std::string(64, 'f'), "REPORT.DOC." + std::to_string(n)});
            }
            stale.original = ChecksumEntry{std::string(64, 'f'), "REPORT.DOC"};
            QVERIFY(WriteChecksumFile(r.sets / "REPORT.DOC.sha256", stale));
            // This host shows real message boxes, so the texts are read from the boxes themselves
            // and not from r.messages.
            QtHost real(r.f.table, r.f.window.get(), &r.progress, nullptr, nullptr, nullptr, {});
            r.f.window->setHost(&real);
            QString question;
            bool cancelIsDefault = false;
            DialogAnswers answers;
            ChooseDestination(answers, r.out.path());
            answers.expect<QMessageBox>([&](QMessageBox& box) {
                question = box.text();
                cancelIsDefault = box.defaultButton() == box.button(QMessageBox::Cancel);
                box.button(goOn ? QMessageBox::Ok : QMessageBox::Cancel)->click();
            });
            // Going on ends with a second box, the success notice, which must be answered or the
            // command would not return.
            if (goOn) {
                // "Rebuild completed successfully."
                answers.expect<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
            }
            r.select("lvBuild");
            r.f.window->onRebuildClicked();
            // `real` is destroyed before `r` and its window, so the window must be given its old
            // host back. This is done ahead of the checks, since a failing one returns from the
            // test at once.
            r.f.window->setHost(&r.host);
            QVERIFY(answers.allAnswered());
            const QString named =
                QString::fromStdString(r.tr("ChecksumFileLabel") + (r.sets / "REPORT.DOC.sha256").string());
            QVERIFY2(question.startsWith(QString::fromStdString(r.tr("ChecksumOtherSet")) + named),
                     qPrintable(question));
            QVERIFY(question.endsWith(QString::fromStdString(r.tr("ChecksumGoOnAsk"))));
            QVERIFY(cancelIsDefault);
            // The output exists exactly when the answer was OK.
            QCOMPARE(std::filesystem::exists(r.out / "REPORT.DOC"), goOn);
            if (goOn) {
                QVERIFY(ReadFile(r.out / "REPORT.DOC") == r.data);
            }
            // Counts everything in the destination: one file after OK, none after Cancel, so a
            // leftover under another name would also be noticed.
            QCOMPARE(static_cast<int>(std::distance(std::filesystem::directory_iterator(r.out.path()),
                                                    std::filesystem::directory_iterator())),
                     goOn ? 1 : 0);
            QVERIFY(r.backOnSplitPage());
            QVERIFY(r.noTempFileLeft());
        }
    }

    void cancelDuringACompare() {
        RebuildFixture r;
        // Turned on so that the compare shows the progress window, whose Cancel is used below.
        r.f.window->onProgressBarsClicked();
        // No dialog is expected: a compare window that showed would fail the test.
        DialogAnswers answers;
        // Cancel is pressed as soon as the progress window shows.
        QTimer::singleShot(0, &r.progress, [&r] { r.progress.onCancelClicked(); });
        r.select("lvCompare");
        r.f.window->onCompareClicked();
        QCOMPARE(answers.answered(), 0);
        QCOMPARE(int(r.messages.size()), 1);
        QCOMPARE(r.messages[0].text.toStdString(), r.tr("Cancelled"));
        QVERIFY(r.backOnSplitPage());
        QVERIFY(r.noTempFileLeft());
    }
};

// Supplies a main function with a QApplication, which must exist before a fixture can build its
// widgets.
QTEST_MAIN(RebuildTest)
#include "main_window_rebuild_test.moc"
