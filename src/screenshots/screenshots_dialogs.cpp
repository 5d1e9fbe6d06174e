// SPDX-License-Identifier: MIT
#include "screenshots/screenshots_dialogs.h"

#include <chrono>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTreeView>

#include "core/io/drives.h"
#include "core/sealed/sealed_set.h"
#include "core/sealed/secret.h"
#include "lang/translation_table.h"
#include "ui/compare_window.h"
#include "ui/dest_chooser.h"
#include "ui/erase_disk_dialog.h"
#include "ui/file_exists_dialog.h"
#include "ui/password_dialog.h"
#include "ui/progress_window.h"
#include "ui/search_dialog.h"
#include "ui/search_results_window.h"

namespace zarnik {
namespace {

// Drives with room everywhere: the pictures never press OK.
class RoomyDrives : public Drives {
public:
    // Every path gets the same answer, so what the pictures show does not depend on the disks of
    // the machine that takes them.
    DriveType Type(const std::filesystem::path&) override { return DriveType::Fixed; }
    // 2 to the power 40 is 1,099,511,627,776 bytes, 1 TiB. The one is 64 bits wide because
    // shifting a 32-bit int by 40 places would be undefined.
    std::int64_t FreeSpace(const std::filesystem::path&) override { return std::int64_t{1} << 40; }
    std::filesystem::path Root(const std::filesystem::path&) override { return "/"; }
    // Does nothing, so a dialog holding this object cannot clear a real disk through it.
    void Erase(const std::filesystem::path&) override {}
};

// Leaves the widget hidden, so one window can be put into another state and passed in again; each
// call then shows it afresh.
void Save(QWidget& widget, const QString& folder, const QString& name, const QString& language) {
    if (!widget.isVisible()) {
        widget.show();
    }
    // Showing a window only queues some of its layout and paint work; without this turn of the
    // event loop the grab could miss it.
    QCoreApplication::processEvents();
    widget.grab().save(QDir(folder).filePath(name + u'-' + language + QStringLiteral(".png")));
    widget.hide();
}

// Opening with WriteOnly empties an existing file first. The file is closed when the function
// returns, so a window that reads it afterwards finds all the bytes. If it cannot be opened,
// nothing is written.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}

QString Tr(const TranslationTable& table, const char* key) {
    return QString::fromStdString(table.Translate(key));
}

}  // namespace

// The password and contents go to Begin, and only a sealer that started well yields first bytes.
// On either failure the function returns early and no file is made.
void WriteSealedSample(const QString& path) {
    sealed::Password password;
    // 6 is the length of the text, without its closing zero.
    password.Append("sample", 6);
    sealed::SetSealer sealer;
    sealed::SealedContents contents;
    contents.name = "contract.pdf";
    contents.originalSize = 1234567;
    // The order matters: || stops at the first true operand, so Begin runs only once SodiumReady
    // has returned true.
    if (!sealed::SodiumReady() ||
        sealer.Begin(password, sealed::LeastKdfCost(), contents) != sealed::SetSealer::Start::Ok) {
        return;
    }
    // The conversion goes by length, so zero bytes within the sealed data are kept.
    WriteBytes(path, QByteArray::fromStdString(sealer.FirstBytes()));
}

void GrabDialogs(const QString& folder, const TranslationTable& table) {
    QDir().mkpath(folder);
    // Language 1 gives "fr"; any other index gives "en".
    const QString language = table.ActiveLanguage() == 1 ? QStringLiteral("fr") : QStringLiteral("en");
    // Declared before the windows, so it is destroyed after them: the sample files last as long as
    // any window that may read them, and are then removed with the folder.
    QTemporaryDir files;
    const QString original = files.filePath(QStringLiteral("REPORT.DOC"));
    const QString rebuilt = files.filePath(QStringLiteral("ZARx7Kq2a"));
    // Both files hold the same 100,000 bytes, so the comparison pictured further down finds no
    // difference.
    WriteBytes(original, QByteArray(100'000, 'z'));
    WriteBytes(rebuilt, QByteArray(100'000, 'z'));
    const QString splitFile = files.filePath(QStringLiteral("REPORT.DOC.1"));
    // The literal is broken after \x1A on purpose: a hex escape takes every hex digit that
    // follows, so it would otherwise swallow the digits 1234567.
    WriteBytes(splitFile, QByteArray("\xED/home/user/documents/REPORT.DOC\x1A"
                                     "1234567\x1A\x01"));

    ProgressWindow progress(table);
    progress.setHeading(Tr(table, "Compressing"));
    progress.setBarLabels(Tr(table, "Read"), Tr(table, "Written"));
    progress.setBarRange(Bar::First, 100);
    progress.setBarRange(Bar::Second, 100);
    progress.setBarPosition(Bar::First, 64);
    progress.setBarPosition(Bar::Second, 41);
    progress.setPortionLine(Tr(table, "PortionsProcessed") + QStringLiteral("3"));
    progress.setCounter(0);
    progress.layoutProgress();
    progress.showProgress();
    progress.refreshSpeed();
    // Stopped before Save runs the event loop, so that no tick changes the window between this
    // state and its picture.
    progress.stopTimer();
    Save(progress, folder, QStringLiteral("TForm5"), language);

    // Mid-run: twelve seconds into a 100 MB job with 64 MB read, so the speed line, the
    // percent done and the time left all show.
    ProgressWindow running(table);
    auto now = std::chrono::steady_clock::now();
    // The clock reads the local variable by reference, so moving that variable forward makes time
    // pass for the window without any waiting.
    running.setClock([&now] { return now; });
    running.setHeading(Tr(table, "Compressing"));
    running.setBarLabels(Tr(table, "Read"), Tr(table, "Written"));
    running.setBarRange(Bar::First, 100'000'000);
    running.setBarRange(Bar::Second, 100'000'000);
    running.layoutProgress();
    running.showProgress();
    // 64,000,000 bytes in 12 seconds is about 5.3 million a second; at that rate the remaining
    // 36,000,000 take 6.75 seconds.
    now += std::chrono::seconds(12);
    running.setBarPosition(Bar::First, 64'000'000);
    running.setBarPosition(Bar::Second, 41'000'000);
    running.setPortionLine(Tr(table, "PortionsProcessed") + QStringLiteral("27"));
    // The same figure as the first bar's position, so that the two agree in the picture.
    running.setCounter(64'000'000);
    running.refreshSpeed();
    running.stopTimer();
    Save(running, folder, QStringLiteral("TForm5-midrun"), language);

    FileExistsDialog fileExists(table);
    fileExists.prepare(QStringLiteral("/home/user/documents/REPORT.DOC"), FileExistsMode::Build);
    Save(fileExists, folder, QStringLiteral("TForm2-build"), language);
    // The same dialog again in its other mode, with a much longer path to show how that fits.
    fileExists.prepare(
        QStringLiteral("/media/user/FLOPPY/backups/2026/december/quarterly/REPORT-FINAL.DOC.3"),
        FileExistsMode::Split);
    Save(fileExists, folder, QStringLiteral("TForm2-split"), language);

    EraseDiskDialog erase(table);
    // The three pictures differ in the two flags: both true, only the second true, then only the
    // first true.
    erase.prepare(Tr(table, "InsufficientSpace"), true, true);
    Save(erase, folder, QStringLiteral("TfrmEraseDisk-first"), language);
    erase.prepare(Tr(table, "WarningErase"), false, true);
    Save(erase, folder, QStringLiteral("TfrmEraseDisk-warning"), language);
    erase.prepare(Tr(table, "InsufficientSpace"), true, false);
    Save(erase, folder, QStringLiteral("TfrmEraseDisk-fixed"), language);

    // Declared before the chooser that is given it, so it outlives the chooser.
    RoomyDrives drives;
    DestChooser chooser(drives);
    chooser.SetFileName(QStringLiteral("REPORT.DOC"));
    chooser.prepare(table.ActiveLanguage());
    // The folder tree fills itself in the background; give it a moment to show the root.
    if (auto* tree = chooser.findChild<QTreeView*>(QStringLiteral("dirtree1"))) {
        QElapsedTimer waited;
        waited.start();
        // Ends as soon as the current folder has one row. A folder that stays empty costs the full
        // 2000 ms, and the picture is taken all the same.
        while (waited.elapsed() < 2000 && tree->model()->rowCount(tree->currentIndex()) == 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        tree->expand(tree->currentIndex());
        QCoreApplication::processEvents();
    }
    Save(chooser, folder, QStringLiteral("TfrmDest"), language);

    CompareWindow compare(table);
    compare.setPaths(original, rebuilt);
    // As the Compare page shows it: the original named in the set's header, and the set picked.
    compare.setNames("/home/user/documents/REPORT.DOC", "/home/user/documents/REPORT.DOC.1");
    // Far longer than the picture takes, so the comparison does not start by itself while Save
    // handles events.
    compare.setStartInterval(60'000);
    compare.startNonModal();
    Save(compare, folder, QStringLiteral("TfrmCompare-working"), language);
    // Save has hidden the window, so it is started again; the timeout handler is then called
    // directly instead of waiting out the interval.
    compare.startNonModal();
    compare.onStartTimeout();
    Save(compare, folder, QStringLiteral("TfrmCompare-verdict"), language);

    SearchDialog search(table);
    search.offerFolders(QStringLiteral("/home/user/Documents/"));
    search.prepare();
    Save(search, folder, QStringLiteral("SearchDialog"), language);

    SearchResultsWindow results(table);
    results.setResults({QStringLiteral("/home/user/notes/NOTES.1"), splitFile,
                        QStringLiteral("/media/user/STICK/backups/2026/december/ARCHIVE.TAR.exe")});
    results.prepare();
    // Rows count from 0, so this picks the second result, the sample file written above.
    results.findChild<QListWidget*>(QStringLiteral("ListBox1"))->setCurrentRow(1);
    Save(results, folder, QStringLiteral("TForm10"), language);

    // A password-protected set among the results: its lock, and no name or size.
    const QString sealedFile = files.filePath(QStringLiteral("contract.pdf.1"));
    // Written before prepare, so the file is there when the list is filled.
    WriteSealedSample(sealedFile);
    results.setResults({splitFile, sealedFile});
    results.prepare();
    results.findChild<QListWidget*>(QStringLiteral("ListBox1"))->setCurrentRow(1);
    Save(results, folder, QStringLiteral("TForm10-sealed"), language);

    // The password dialogs: a new password typed twice, the second time differently, then
    // shown; the password of a set to open.
    PasswordDialog newPassword(table, PasswordDialog::Purpose::NewSet, QStringLiteral("REPORT.DOC"));
    Save(newPassword, folder, QStringLiteral("PasswordDialog-new"), language);
    // The fields are found by object name and used at once, without a null check: if a name
    // changes in the dialog, it must change here too.
    newPassword.findChild<QLineEdit*>(QStringLiteral("edtPassword"))
        ->setText(QStringLiteral("correct horse"));
    // One letter short of the first entry, so the two do not match.
    newPassword.findChild<QLineEdit*>(QStringLiteral("edtConfirm"))->setText(QStringLiteral("correct hose"));
    Save(newPassword, folder, QStringLiteral("PasswordDialog-mismatch"), language);
    // Now equal to the first entry, so the picture with the password shown has no mismatch.
    newPassword.findChild<QLineEdit*>(QStringLiteral("edtConfirm"))->setText(QStringLiteral("correct horse"));
    newPassword.findChild<QCheckBox*>(QStringLiteral("chkShowPassword"))->setChecked(true);
    Save(newPassword, folder, QStringLiteral("PasswordDialog-shown"), language);
    PasswordDialog openPassword(table, PasswordDialog::Purpose::OpenSet, QStringLiteral("contract.pdf.1"));
    Save(openPassword, folder, QStringLiteral("PasswordDialog-open"), language);
}

}  // namespace zarnik
