// SPDX-License-Identifier: MIT
// The split command from the window: the portions on disk, the refusals, the portion sizes.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <cstdlib>

#include "core/engine/engine_context.h"
#include "core/split/split_engine.h"
#include "core/split/split_request.h"
#include "main_window_commands_fixture.h"

using namespace zarnik;
using namespace zarnik::test;

namespace {

// Fills the buffer with bytes that depend only on their position, so two calls with one size agree
// exactly. The i / 977 term shifts the pattern by one every 977 bytes: i = 1 gives 131, i = 2
// gives 262 & 0xFF = 6, and i = 977 gives 244 instead of 243. Without it the data would repeat
// every 256 bytes, and a misplaced block could pass a comparison.
std::string Bytes(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
    }
    return data;
}

// Adds the source file and the few steps a user takes before a split. The default of 2000000 bytes
// fills one portion of 1457664 and leaves 542336 for a second.
struct SplitFixture : CommandFixture {
    // The file is written before the tree is set to its folder, so the folder already holds it
    // when the window turns there. A test that adds files later has to see to the list itself.
    SplitFixture(std::size_t size = 2000000) {
        WriteFile(dir / "REPORT.DOC", Bytes(size));
        f.find<DirTree>("DirectoryOutline1")->setCurrentFolder(Q(dir.path()));
    }
    // Sets the index and then calls the handler directly, because setCurrentIndex does not emit
    // activated and emits no change at all when the index is already the current one.
    // labelClickAndSpinExit relies on this when it chooses 3 a second time.
    void choose(int index) {
        f.find<QComboBox>("ComboBox1")->setCurrentIndex(index);
        f.window->onPortionSizeChosen();
    }
    // QVERIFY returns only from this helper, so a missing row is recorded as a failure but the
    // calling test still runs on.
    void selectSource() {
        QVERIFY(SelectRow(f.find<QTreeWidget>("ListView1"), QStringLiteral("REPORT.DOC")));
    }
    // Looks the key up in the window's own table, so expected texts are compared with the words
    // the window uses and not with copies kept here.
    std::string tr(const char* key) const { return f.table.Translate(key); }
};

}  // namespace

// Each slot, and each pass of a loop over cases, builds a fresh SplitFixture, so no portions,
// settings or messages carry over. The usual order is size, options, source row, split;
// onSplitClicked returns when the command is over, and the recorded messages and the folder can
// then be read at once.
class SplitTest : public QObject {
    Q_OBJECT

private slots:
    // The Config page says, for the file chosen, what the recovery data chosen brings back, in
    // both languages; a percentage that rebuilds no whole portion says so.
    void recoveryPromiseNamesTheFileChosen() {
        // Three portions of 1457664 hold 4372992 bytes, and the 327008 left over need a fourth:
        // the "4 portions" expected below.
        SplitFixture s(4700000);
        s.choose(1);  // 1.44M floppies
        s.selectSource();
        auto* promise = s.f.find<QLabel>("lblRecoveryPromise");
        auto* choice = s.f.find<QComboBox>("cmbRecoveryData");
        // isHidden asks about the label's own state. isVisible would also be false merely because
        // the page around it is not shown.
        QVERIFY(promise->isHidden());
        choice->setCurrentIndex(1);  // any 1 lost portion
        QVERIFY(!promise->isHidden());
        QVERIFY2(promise->text().startsWith(
                     QStringLiteral("For REPORT.DOC (4 portions): any 1 lost portion can be rebuilt")),
                 qPrintable(promise->text()));
        // A tenth of 4700000 is 470000 bytes, well under one portion of 1457664, so this
        // percentage cannot bring back a whole portion.
        choice->setCurrentIndex(5);  // 10 %
        QVERIFY2(promise->text().contains(QStringLiteral("cannot rebuild a lost portion")),
                 qPrintable(promise->text()));
        s.f.window->onFrenchChosen();
        QVERIFY2(promise->text().startsWith(QStringLiteral("Pour REPORT.DOC (4 morceaux)")),
                 qPrintable(promise->text()));
        // Going back to the first choice, no recovery data, must take the promise away again and
        // not leave the last text standing.
        choice->setCurrentIndex(0);
        QVERIFY(promise->isHidden());
    }

    // A row made current from the keyboard (arrow keys or type-ahead) is the file split,
    // not a row clicked earlier.
    void keyboardChoiceIsTheFileSplit() {
        SplitFixture s;
        // At 1600000 bytes this file is also larger than one 1.44M portion, so it can be split
        // too. It is written after the folder was set, hence the refresh on the next line.
        WriteFile(s.dir / "REPORT.TXT", Bytes(1600000));
        s.f.window->RefreshSourceList();
        s.choose(1);
        // REPORT.DOC is selected first on purpose: if the window kept that earlier row,
        // REPORT.DOC.1 would appear below.
        s.selectSource();
        auto* list = s.f.find<QTreeWidget>("ListView1");
        list->setFocus();
        // Both names share "REPORT.", so only the final T tells them apart. The keys have to
        // arrive as one quick run for the view to join them into a single search.
        QTest::keyClicks(list, QStringLiteral("REPORT.T"));
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("REPORT.TXT"));
        QCOMPARE(s.f.window->selectedSourceName(), QStringLiteral("REPORT.TXT"));
        s.f.find<QPushButton>("btnSplit")->click();
        QVERIFY(std::filesystem::exists(s.dir / "REPORT.TXT.1"));
        QVERIFY(!std::filesystem::exists(s.dir / "REPORT.DOC.1"));
        // The expected name is taken from the current item and not written out, since the rows
        // around REPORT.TXT may differ once the split has run.
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(s.f.window->selectedSourceName(), list->currentItem()->text(0));
    }

    void splitAt144MakesTheEnginesPortions() {
        SplitFixture s;
        s.choose(1);
        s.selectSource();
        QCOMPARE(s.f.window->selectedSourceName(), QStringLiteral("REPORT.DOC"));
        s.f.find<QPushButton>("btnSplit")->click();

        // The same split run by the engine itself, into another folder.
        TempDir other;
        ScriptedHost scripted;
        TempFileRecord temp;
        // The engine gets the same drives and text table as the window; only the host and the
        // temporary file record are its own.
        EngineContext ctx{scripted, s.f.drives, s.f.table, {}, temp};
        SplitRequest request;
        // The source is the very file the window split. The header depends on the folder's path,
        // so a copy in another folder could give a different first portion.
        request.source = s.dir / "REPORT.DOC";
        request.destination = other.path();
        // The same number of bytes that entry 1 of the size list stands for; diskSizeChoices
        // checks that pairing.
        request.portionSize = 1457664;
        request.progressBars = false;
        QCOMPARE(SplitFile(request, ctx), SplitOutcome::Completed);
        for (const char* name : {"REPORT.DOC.1", "REPORT.DOC.2"}) {
            QVERIFY2(std::filesystem::exists(s.dir / name), name);
            QVERIFY2(ReadFile(s.dir / name) == ReadFile(other / name), name);
        }
        // 2000000 bytes end inside the second portion, so a third would mean that the size was not
        // respected.
        QVERIFY(!std::filesystem::exists(s.dir / "REPORT.DOC.3"));
        QCOMPARE(int(s.messages.size()), 1);
        QCOMPARE(s.messages[0].text.toStdString(), s.tr("SplitOK"));
        // Progress bars off: no progress window; the status bar shows the work while it runs,
        // and its idle texts once it is over.
        QVERIFY(!s.progress.isVisible());
        // The status text was noted while the message was up. By now the panel has gone back to
        // its idle text, which the next check confirms.
        QCOMPARE(s.statusAtMessage.at(0).toStdString(), s.tr("InProgress"));
        QVERIFY(s.f.window->statusPanel(0).toStdString() != s.tr("InProgress"));
        QVERIFY(s.restored());
    }

    void withProgressBarsTheWindowHidesAndTheProgressShows() {
        SplitFixture s;
        s.choose(1);
        // The bars are off in a new fixture, so one call switches them on.
        s.f.window->onProgressBarsClicked();
        s.selectSource();
        bool progressShown = false;
        // The windows' state must be read from inside the message callback: once the command
        // returns, the progress window is hidden and the main window is back.
        s.host.onMessage = [&](const MessageRecord&) {
            s.mainVisibleAtMessage.push_back(s.f.window->isVisible());
            progressShown = progressShown || s.progress.isVisible();
        };
        s.f.window->onSplitClicked();
        QCOMPARE(int(s.messages.size()), 1);
        QVERIFY(!s.mainVisibleAtMessage[0]);
        QVERIFY(!s.progress.isVisible());
        QVERIFY(s.restored());
        QVERIFY(std::filesystem::exists(s.dir / "REPORT.DOC.2"));
    }

    // The success box comes once the set is whole, over a progress window that says so: both
    // bars full and 100 %, never the last tick's figures.
    void successIsShownOverAFinishedProgressWindow() {
        // Plain and compressed splits are both run, each on its own fixture; in a shared folder
        // the second pass would meet the first one's portions and ask about them.
        for (const bool compressed : {false, true}) {
            SplitFixture s;
            s.choose(1);
            s.f.window->onProgressBarsClicked();
            if (compressed) {
                s.f.find<QCheckBox>("CheckBox4")->click();
            }
            s.selectSource();
            QString estimate;
            bool barsFull = false;
            s.host.onMessage = [&](const MessageRecord&) {
                estimate = s.progress.findChild<QLabel*>(QStringLiteral("LabelEstimate"))->text();
                // Each bar is compared with its own maximum, so the check holds whatever scale the
                // bar uses.
                barsFull = s.progress.barPosition(Bar::First) == s.progress.barMaximum(Bar::First) &&
                           s.progress.barPosition(Bar::Second) == s.progress.barMaximum(Bar::Second);
            };
            s.f.window->onSplitClicked();
            QCOMPARE(int(s.messages.size()), 1);
            QCOMPARE(s.messages[0].text.toStdString(), s.tr("SplitOK"));
            QVERIFY(barsFull);
            // The translated text has a place marker that arg fills with 100, so the whole wording
            // is compared and not just the figure.
            QCOMPARE(estimate, QString::fromStdString(s.tr("ProgressDone")).arg(100));
        }
    }

    // Without progress bars the Split list is refreshed after the split all the same.
    void theListShowsThePortionsWithoutProgressBars() {
        SplitFixture s;
        s.choose(1);
        // With the filter off, no row can be left out for its size. setChecked does not emit
        // clicked, so the list is refreshed explicitly on the next line.
        s.f.find<QCheckBox>("chkOnlySplittableFiles")->setChecked(false);
        s.f.window->RefreshSourceList();
        s.selectSource();
        s.f.window->onSplitClicked();
        QCOMPARE(int(s.messages.size()), 1);
        // SelectRow returns false when no row has that name, so it serves here as the test that
        // the portion is listed.
        QVERIFY(
            CommandFixture::SelectRow(s.f.find<QTreeWidget>("ListView1"), QStringLiteral("REPORT.DOC.1")));
    }

    void cancelInTheProgressWindow() {
        for (const bool compressed : {false, true}) {
            // At 1457664 a portion, 3000000 bytes need three: two hold 2915328 and 84672 remain.
            // The missing REPORT.DOC.3 below therefore shows that the split stopped before its
            // end.
            SplitFixture s(3000000);
            s.choose(1);
            s.f.window->onProgressBarsClicked();
            if (compressed) {
                s.f.find<QCheckBox>("CheckBox4")->click();
            }
            s.selectSource();
            // Cancel is pressed at the first moment the split lets events through.
            QTimer::singleShot(0, &s.progress, [&s] { s.progress.onCancelClicked(); });
            // The timer has to be queued before this call, which does not return until the split
            // is over. It fires when the split processes events.
            s.f.window->onSplitClicked();
            QCOMPARE(int(s.messages.size()), 1);
            QCOMPARE(s.messages[0].text.toStdString(), s.tr("Cancelled"));
            QVERIFY(!std::filesystem::exists(s.dir / "REPORT.DOC.3"));
            QVERIFY(!s.progress.isVisible());
            QVERIFY(s.restored());
        }
    }

    // With "Write a checksum file" on, the window's split leaves REPORT.DOC.sha256 beside the
    // portions, and the standard tool checks them.
    void checksumFileOptionWritesTheFile() {
        SplitFixture s;
        s.choose(1);
        s.f.find<QCheckBox>("chkChecksumFile")->click();
        s.selectSource();
        s.f.window->onSplitClicked();
        QCOMPARE(int(s.messages.size()), 1);
        QCOMPARE(s.messages[0].text.toStdString(), s.tr("SplitOK"));
        QVERIFY(std::filesystem::exists(s.dir / "REPORT.DOC.sha256"));
        // The check runs inside the folder because the file is named there without a path. With
        // --strict a badly formed line also fails the command, and --quiet drops the line printed
        // for each good file.
        const std::string check =
            "cd '" + s.dir.path().string() + "' && sha256sum --strict --quiet -c REPORT.DOC.sha256";
        // The two commands are joined by &&, so zero means that the folder was entered and every
        // listed file matched.
        QCOMPARE(std::system(check.c_str()), 0);
    }

    // The files under the set's names are asked about once, before anything is written, with
    // the path of the first: Cancel leaves them; Overwrite replaces the older set whole.
    void olderSetIsOneQuestion() {
        SplitFixture s;
        s.choose(1);
        s.f.find<QCheckBox>("chkChecksumFile")->click();
        // The new set has only portions 1 and 2, so number 7 would never be written over. Asking
        // about it shows that the search covers the set's names beyond those about to be written.
        WriteFile(s.dir / "REPORT.DOC.7", "older");
        WriteFile(s.dir / "REPORT.DOC.sha256", "mine");
        s.selectSource();
        s.f.window->onSplitClicked();
        QCOMPARE(int(s.host.fileExistsQuestions.size()), 1);
        // Both older files are in the way, yet there is one question and it names the portion, not
        // the checksum file.
        QCOMPARE(s.host.fileExistsQuestions[0].path, CommandFixture::Q(s.dir / "REPORT.DOC.7"));
        QCOMPARE(int(s.messages.size()), 1);
        QCOMPARE(s.messages[0].text.toStdString(), s.tr("Cancelled"));
        QVERIFY(!std::filesystem::exists(s.dir / "REPORT.DOC.1"));
        // The short marker texts prove that Cancel left the contents alone, not just the names.
        QCOMPARE(ReadFile(s.dir / "REPORT.DOC.7"), std::string("older"));
        QCOMPARE(ReadFile(s.dir / "REPORT.DOC.sha256"), std::string("mine"));
        QVERIFY(s.restored());

        s.messages.clear();
        s.fileExistsAnswers = {FileExistsAnswer::Overwrite};
        s.selectSource();
        s.f.window->onSplitClicked();
        // The messages were cleared but the questions were not, so 2 means one question for each
        // split.
        QCOMPARE(int(s.host.fileExistsQuestions.size()), 2);
        QCOMPARE(int(s.messages.size()), 1);
        QCOMPARE(s.messages[0].text.toStdString(), s.tr("SplitOK"));
        // Overwrite also removes the portion the new set does not replace; left there, it would
        // look like part of the new set.
        QVERIFY(!std::filesystem::exists(s.dir / "REPORT.DOC.7"));
        QVERIFY(!std::filesystem::exists(s.dir / "REPORT.DOC.3"));
        // This also proves that the checksum file was replaced, since the text "mine" is no valid
        // checksum line and --strict would reject it.
        const std::string check =
            "cd '" + s.dir.path().string() + "' && sha256sum --strict --quiet -c REPORT.DOC.sha256";
        QCOMPARE(std::system(check.c_str()), 0);
        QVERIFY(s.restored());
    }

    void noFileSelectedIsError01() {
        SplitFixture s;
        // No row is selected, so the command must stop at its first message and leave the list in
        // view.
        s.f.window->onSplitClicked();
        QCOMPARE(int(s.messages.size()), 1);
        QCOMPARE(s.messages[0].text.toStdString(), s.tr("SelFileFirst"));
        QCOMPARE(s.messages[0].kind, MessageRecord::Kind::Dialog);
        QCOMPARE(s.messages[0].helpTopic, 36);
        QVERIFY(s.restored());
        QVERIFY(!s.f.find<QWidget>("ListView1")->isHidden());
    }

    void tooSmallIsError04() {
        // The two sizes stand on either side of the limit: 59999 is refused and 60000 is accepted.
        for (const int size : {59999, 60000}) {
            SplitFixture s(150000);
            // The value is set before entry 3 is chosen, because choosing the entry is what makes
            // the window take the size over.
            s.f.find<QSpinBox>("spnDiskSize")->setValue(size);
            s.choose(3);
            // The window accepts 59999 as a size; the refusal comes only when the split is
            // started.
            QCOMPARE(s.f.window->portionSize(), size);
            s.selectSource();
            s.f.window->onSplitClicked();
            QCOMPARE(int(s.messages.size()), 1);
            if (size == 59999) {
                QCOMPARE(s.messages[0].text.toStdString(),
                         s.tr("BitTooSmall") + "60000 " + s.tr("BytesText"));
                QCOMPARE(s.messages[0].caption.toStdString(), s.tr("ErrorText"));
                QCOMPARE(s.messages[0].icon, BoxIcon::None);
                QVERIFY(!std::filesystem::exists(s.dir / "REPORT.DOC.1"));
            } else {
                QCOMPARE(s.messages[0].text.toStdString(), s.tr("SplitOK"));
                // 150000 bytes in portions of 60000 make two full ones and a rest of 30000, so a
                // third must exist.
                QVERIFY(std::filesystem::exists(s.dir / "REPORT.DOC.3"));
            }
            QVERIFY(s.restored());
        }
    }

    void cdromDestinationIsError05() {
        SplitFixture s;
        TempDir cd;
        // An ordinary temporary folder is registered as a CD-ROM drive, so the refusal has to come
        // from the drive type: the folder itself could be written to.
        s.f.drives.Add(cd.path(), DriveType::CdRom, 1 << 30);
        s.choose(1);
        s.f.find<QRadioButton>("rbtnSpecifyDest")->click();
        QVERIFY(s.f.find<DirTree>("DirectoryOutline3")->setCurrentFolder(CommandFixture::Q(cd.path())));
        s.selectSource();
        s.f.window->onSplitClicked();
        QCOMPARE(int(s.messages.size()), 1);
        QCOMPARE(s.messages[0].text.toStdString(), s.tr("ROMedia1") + "cdrom" + s.tr("ROMedia2"));
        QCOMPARE(s.messages[0].helpTopic, 39);
        // The refusal must come before any output, so not even a partial portion may be in the
        // folder.
        QVERIFY(std::filesystem::is_empty(cd.path()));
        QVERIFY(!s.f.find<QWidget>("GroupBox4")->isHidden());
        QCOMPARE(s.f.find<QTabWidget>("PageControl1")->currentWidget(), s.f.find<QWidget>("Split"));
        QVERIFY(s.restored());
    }

    void diskSizeChoices() {
        SplitFixture s;
        s.f.find<QSpinBox>("spnDiskSize")->setValue(123456);
        // The five first sizes, the media sizes after them, and "Number of portions" last.
        const std::int64_t expected[12] = {730112,     1457664,     1716224,   123456,
                                           -1,         4294967295,  734003200, 4697620480,
                                           8522825728, 24159191040, 20971520,  -1};
        auto* sizes = s.f.find<QComboBox>("ComboBox1");
        QCOMPARE(sizes->count(), 12);
        // Entry 5 is 4294967295, one byte under 4 GiB, and entry 10 is 20 * 1048576 = 20971520.
        // Several sizes exceed 32 bits, so the table holds 64-bit values. Entry 11 gives -1
        // because its size depends on the file and the count.
        for (int i = 0; i < 12; ++i) {
            s.choose(i);
            QCOMPARE(s.f.window->portionSize(), expected[i]);
            // Each spin box belongs to a single entry, the size to 3 and the count to 11, and must
            // be hidden for the ten others and for each other's.
            QCOMPARE(s.f.find<QSpinBox>("spnDiskSize")->isHidden(), i != 3);
            QCOMPARE(s.f.find<QSpinBox>("spnPortionCount")->isHidden(), i != 11);
        }
        const QStringList english = {QStringLiteral("FAT32 stick (4 GiB - 1)"),
                                     QStringLiteral("CD 700 MB"),
                                     QStringLiteral("DVD 4.7 GB"),
                                     QStringLiteral("DVD DL 8.5 GB"),
                                     QStringLiteral("Blu-ray 25 GB"),
                                     QStringLiteral("Mail 20 MB"),
                                     QStringLiteral("Number of portions")};
        const QStringList french = {QStringLiteral("Cl\u00e9 FAT32 (4 Gio - 1)"),
                                    QStringLiteral("CD 700 Mo"),
                                    QStringLiteral("DVD 4,7 Go"),
                                    QStringLiteral("DVD DL 8,5 Go"),
                                    QStringLiteral("Blu-ray 25 Go"),
                                    QStringLiteral("Courriel 20 Mo"),
                                    QStringLiteral("Nombre de morceaux")};
        // The names start at entry 5, so i = 0 is the FAT32 stick and i = 6 is entry 11, the
        // number of portions.
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(sizes->itemText(5 + i), english[i]);
        }
        s.f.window->onFrenchChosen();
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(sizes->itemText(5 + i), french[i]);
        }
        // The choice survives the change of language; the caption beside the count says what it counts.
        QCOMPARE(sizes->currentIndex(), 11);
        QCOMPARE(s.f.find<QLabel>("Label3")->text(), QStringLiteral("Morceaux :"));
        // Going back to the size entry must also bring back the ordinary caption, now in French.
        s.choose(3);
        QCOMPARE(s.f.find<QLabel>("Label3")->text().toStdString(), s.f.table.Translate("F1L3Cap"));
    }

    // "Number of portions": the split makes that many, all of one size but the last.
    void numberOfPortionsChoice() {
        // 1000003 is 7 * 142857 + 4, so seven portions of 142857 would be too small even before
        // the header is added. The size has to be rounded up, and the last portion takes the rest.
        SplitFixture s(1000003);
        s.choose(11);
        s.f.find<QSpinBox>("spnPortionCount")->setValue(7);
        s.selectSource();
        s.f.window->onSplitClicked();
        QCOMPARE(int(s.messages.size()), 1);
        QCOMPARE(s.messages[0].text.toStdString(), s.tr("SplitOK"));
        QVERIFY(std::filesystem::exists(s.dir / "REPORT.DOC.7"));
        QVERIFY(!std::filesystem::exists(s.dir / "REPORT.DOC.8"));
        // The first portion is the measure for numbers 2 to 6; the exact size is not written here
        // because the header's length is part of it.
        const auto first = std::filesystem::file_size(s.dir / "REPORT.DOC.1");
        for (int n = 2; n <= 6; ++n) {
            QCOMPARE(std::filesystem::file_size(s.dir / ("REPORT.DOC." + std::to_string(n))), first);
        }
        // The last holds what is left: as much as the others at most (as much when the set's
        // bytes divide evenly, which the header's length, the folder's path, decides).
        const auto last = std::filesystem::file_size(s.dir / "REPORT.DOC.7");
        QVERIFY(last > 0 && last <= first);
        QVERIFY(s.restored());

        // More portions than 60,000-byte portions give: refused before anything is written.
        SplitFixture t(200000);
        t.choose(11);
        t.f.find<QSpinBox>("spnPortionCount")->setValue(9);
        t.selectSource();
        t.f.window->onSplitClicked();
        QCOMPARE(int(t.messages.size()), 1);
        // 200000 bytes in portions of 60000 give three full ones and a rest of 20000, so the
        // message offers 4. Nine portions would be only about 22000 bytes each.
        QCOMPARE(t.messages[0].text.toStdString(), t.tr("PartsTooMany1") + "4" + t.tr("PartsTooMany2"));
        QVERIFY(!std::filesystem::exists(t.dir / "REPORT.DOC.1"));
        QVERIFY(t.restored());
    }

    void labelClickAndSpinExit() {
        SplitFixture s;
        // A click on the size label is a shortcut to entry 3 and brings up the editor for the
        // size.
        QTest::mouseClick(s.f.find<QLabel>("Label1"), Qt::LeftButton);
        QCOMPARE(s.f.find<QComboBox>("ComboBox1")->currentIndex(), 3);
        QVERIFY(!s.f.find<QSpinBox>("spnDiskSize")->isHidden());
        s.f.find<QSpinBox>("spnDiskSize")->setValue(75000);
        // Leaving the editor, as Enter or a click elsewhere does.
        emit s.f.find<QSpinBox>("spnDiskSize")->editingFinished();
        // setValue alone stands for typing; the window takes the number over when editing is
        // finished.
        QCOMPARE(s.f.window->portionSize(), 75000);
        QCOMPARE(s.f.find<QLabel>("Label1")->text(), QStringLiteral("75000"));
        // Entry 3 is already current, so only the handler call inside choose has an effect: it
        // writes the label anew, from the bare "75000" to the grouped form with its unit.
        s.choose(3);
        QCOMPARE(s.f.find<QLabel>("Label1")->text().toStdString(), "75,000 " + s.tr("BytesText"));
        s.f.window->onFrenchChosen();
        QCOMPARE(s.f.window->portionSize(), 75000);
        QCOMPARE(s.f.find<QComboBox>("ComboBox1")->currentIndex(), 3);
    }

    void splitListPortionsAndFilter() {
        // The two files lie on the boundary: 1457663 bytes, one under the portion size, count as 1
        // portion, while exactly 1457664 count as 2.
        SplitFixture s(1457663);
        WriteFile(s.dir / "exact", Bytes(1457664));
        s.choose(1);
        auto* list = s.f.find<QTreeWidget>("ListView1");
        // Returns "absent" for a missing row, so that a row filtered out can be told from a row
        // whose portion cell is empty.
        auto portions = [&](const QString& name) {
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                if (list->topLevelItem(row)->text(0) == name) {
                    return list->topLevelItem(row)->text(3);
                }
            }
            return QStringLiteral("absent");
        };
        QCOMPARE(portions(QStringLiteral("REPORT.DOC")), QStringLiteral("1"));
        QCOMPARE(portions(QStringLiteral("exact")), QStringLiteral("2"));
        s.f.find<QCheckBox>("chkOnlySplittableFiles")->setChecked(true);
        s.f.window->RefreshSourceList();
        QCOMPARE(portions(QStringLiteral("REPORT.DOC")), QStringLiteral("absent"));
        // Entry 4 has no fixed size, so no count can be shown. The row is back although the filter
        // is still on, and its cell is empty.
        s.choose(4);
        QCOMPARE(portions(QStringLiteral("REPORT.DOC")), QString());
    }
};

// Supplies main with a QApplication and runs the private slots in turn. The class is declared in
// this source file, so the generated moc code has to be included after it.
QTEST_MAIN(SplitTest)
#include "main_window_split_test.moc"
