// SPDX-License-Identifier: MIT
// The commands of the main window: split, rebuild, compare and the drive search.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

#include "catalog/drive_search.h"
#include "catalog/header_probe.h"
#include "commands/portion_size.h"
#include "commands/rebuild_command.h"
#include "commands/recovery_command.h"
#include "commands/recovery_promise.h"
#include "commands/split_command.h"
#include "commands/verify_command.h"
#include "core/engine/engine_context.h"
#include "core/format/format.h"
#include "core/sealed/secret.h"
#include "core/split/split_request.h"
#include "ui/compare_window.h"
#include "ui/dest_chooser.h"
#include "ui/dir_tree.h"
#include "ui/main_window.h"
#include "ui/pages/config_page.h"
#include "ui/pages/file_list_page.h"
#include "ui/pages/split_page.h"
#include "ui/pages/window_chrome.h"
#include "ui/password_dialog.h"
#include "ui/progress_window.h"
#include "ui/search_dialog.h"
#include "ui/search_results_window.h"
#include "ui/window_messages.h"

namespace zarnik {
namespace {

// What a command on a set needs before it starts: for a password-protected set, its password,
// asked once. False when the person cancelled the question.
bool PasswordForSet(const std::filesystem::path& folder, const std::string& entry,
                    const QString& programFolder, const TranslationTable& table, QWidget* parent,
                    sealed::Password& password, bool& sealedSet) {
    sealedSet = false;
    if (entry.empty()) {
        return true;
    }
    const std::string first = FirstPortionEntry(folder, entry);
    if (!IsSealedFirstPortion(folder / first,
                              StubSizes(std::filesystem::path(programFolder.toStdString())))) {
        return true;
    }
    sealedSet = true;
    return PasswordDialog::Ask(table, PasswordDialog::Purpose::OpenSet,
                               QString::fromStdString(DisplayText(first)), parent, password);
}

}  // namespace

std::optional<QString> MainWindow::chooseDestinationFolder(const QString& fileName, std::int64_t fileSize) {
    if (!m_destChooser) {
        return std::nullopt;
    }
    m_destChooser->SetFileSize(fileSize);
    m_destChooser->SetFileName(fileName);
    // The chooser can be left with Cancel, so that a user whose drives are all full is not trapped.
    if (!m_destChooser->Execute(m_table.ActiveLanguage())) {
        return std::nullopt;
    }
    return m_destChooser->GetFolder();
}

QString MainWindow::askSaveName(const QString& proposed) {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("All Files (*)"));
    dialog.setOption(QFileDialog::ReadOnly, false);
    // In the chosen destination, with the original's name filled in; the toolkit's
    // translation gives the dialog's own words in the active language.
    if (!proposed.isEmpty()) {
        const QFileInfo proposal(proposed);
        dialog.setDirectory(proposal.absolutePath());
        dialog.selectFile(proposal.fileName());
    }
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
}

void MainWindow::showCompareVerdict(const std::filesystem::path& original, const std::filesystem::path& set,
                                    const CompareVerdict& verdict) {
    if (m_compareWindow) {
        m_compareWindow->setPaths(original, set);
        m_compareWindow->ShowVerdict(verdict);
    }
}

void MainWindow::onSplitClicked() {
    // The window hides while the split runs; it comes back on the page it left, as it was.
    QWidget* page = m_pages->currentWidget();
    QTreeWidget* list = m_split->list();
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    const QString chosen = selected.isEmpty() ? QString() : selected.first()->text(0);
    const int scrolledDown = list->verticalScrollBar()->value();
    const int scrolledSideways = list->horizontalScrollBar()->value();
    layoutPages();
    ApplyTexts();
    setEnabled(false);
    m_chrome->clockTimer()->stop();
    // The main window makes way for the progress window, which names the set meanwhile.
    if (m_progressWindow) {
        m_progressWindow->setSetName(m_split->chosenName());
    }

    runSplit();
    if (m_progressWindow) {
        m_progressWindow->setSetName({});
    }

    // Every way out leaves the window enabled, visible and with its clock running.
    m_chrome->clockTimer()->start();
    setEnabled(true);
    if (isHidden()) {
        show();
    }
    if (m_host) {
        m_host->EndWork();
    }
    // The folder now holds the portions (or no longer a set that was replaced).
    RefreshSourceList();
    m_pages->setCurrentWidget(page);
    if (!chosen.isEmpty()) {
        m_split->chooseRow(chosen);
    }
    list->verticalScrollBar()->setValue(scrolledDown);
    list->horizontalScrollBar()->setValue(scrolledSideways);
    showIdleStatus();
}

void MainWindow::updateRecoveryPromise() {
    QString text;
    if (m_host && !m_split->chosenName().isEmpty() && !m_config->portionCount()) {
        SplitRequest request;
        request.source = NativeFolder(m_split->tree()) / m_split->chosenFile();
        request.portionSize = m_config->portionSize();
        m_config->fillSplitRequest(request);
        if (request.recovery.Wanted()) {
            EngineContext ctx = engineContext();
            const std::vector<std::uint64_t> lengths = PlannedPortionLengths(request, ctx);
            if (!lengths.empty()) {
                const RecoveryPromise promise =
                    PromiseFor(request.recovery, SplitBaseName(request.source), lengths,
                               request.selfRebuilding, static_cast<std::uint64_t>(request.portionSize));
                text = QString::fromStdString(PromiseText(
                    promise, request.recovery, DisplayText(request.source.filename().string()), m_table));
            }
        }
    }
    m_config->setRecoveryPromise(text);
}

void MainWindow::showIdleStatus() {
    // The status bar no longer speaks of the work: the hint of the control under the mouse
    // (else the window's banner) and the clock, as before the command.
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    DisplayHint(under && isAncestorOf(under) ? under : this);
    m_chrome->showTime();
}

EngineContext MainWindow::engineContext() {
    return EngineContext{*m_host, m_drives, m_table, std::filesystem::path(m_programFolder.toStdString()),
                         m_tempFile};
}

void MainWindow::runSplit() {
    if (!m_host) {
        return;
    }
    SplitRequest request;
    // The source is the clicked file in the Split page's folder as it is now.
    const std::filesystem::path sourceFolder = NativeFolder(m_split->tree());
    if (!m_split->chosenName().isEmpty()) {
        request.source = sourceFolder / m_split->chosenFile();
    }
    request.destination = m_config->chosenDestination().value_or(sourceFolder);
    request.portionSize = m_config->portionSize();
    m_config->fillSplitRequest(request);
    request.progressBars = m_progressBarsOn;
    if (m_progressWindow) {
        m_progressWindow->setCancelEnabled(true);
    }
    EngineContext ctx = engineContext();
    if (const std::optional<std::int64_t> parts = m_config->portionCount();
        parts && !ChoosePortionSizeForParts(request, *parts, ctx)) {
        if (m_progressWindow) {
            m_progressWindow->setCancelEnabled(false);
        }
        return;
    }
    // There is no Windows self-rebuilder of a password-protected set: the Linux one is offered
    // before anything is asked or written.
    if (request.sealed && request.selfRebuilding && request.stubSystem == StubSystem::Windows &&
        !request.source.empty()) {
        if (ShowMessage(*m_host, m_table, WindowMessage::OfferLinuxRebuilder) != Answer::Ok) {
            if (m_progressWindow) {
                m_progressWindow->setCancelEnabled(false);
            }
            return;
        }
        request.stubSystem = StubSystem::Linux;
    }
    // The password is asked once the file is known, and wiped when the split ends.
    sealed::Password password;
    if (request.sealed && !request.source.empty()) {
        if (!PasswordDialog::Ask(m_table, PasswordDialog::Purpose::NewSet,
                                 QString::fromStdString(DisplayText(request.source.filename().string())),
                                 this, password)) {
            if (m_progressWindow) {
                m_progressWindow->setCancelEnabled(false);
            }
            return;
        }
        request.password = &password;
    }
    RunSplitCommand(request, ctx);
    m_tempFile.RemoveLeftover();
    if (m_progressWindow) {
        m_progressWindow->setCancelEnabled(false);
    }
}

void MainWindow::onRebuildClicked() {
    rebuildCommand(RebuildMode::Build);
}

void MainWindow::onCompareClicked() {
    rebuildCommand(RebuildMode::Compare);
}

void MainWindow::runWithProgress(const std::function<void(EngineContext&)>& command) {
    // The progress window's Cancel answers while the command runs; the clock waits for it.
    if (m_progressWindow) {
        m_progressWindow->setCancelEnabled(true);
    }
    m_chrome->clockTimer()->stop();
    EngineContext ctx = engineContext();
    command(ctx);
    m_chrome->clockTimer()->start();
    if (m_progressWindow) {
        m_progressWindow->setCancelEnabled(false);
    }
}

void MainWindow::onVerifyClicked() {
    if (!m_host) {
        return;
    }
    const FileListPage* page = m_pages->currentWidget() == m_compare ? m_compare : m_rebuild;
    VerifyRequest request;
    request.folder = page->folder();
    request.entry = page->selectedEntry();
    request.progressBars = m_progressBarsOn && m_progressWindow;
    sealed::Password password;
    bool sealedSet = false;
    if (!PasswordForSet(request.folder, request.entry, m_programFolder, m_table, this, password, sealedSet)) {
        return;
    }
    if (sealedSet) {
        request.password = &password;
    }
    runWithProgress([&request](EngineContext& ctx) { VerifySplitSet(request, ctx); });
    if (m_host) {
        m_host->EndWork();
    }
    setEnabled(true);
    showIdleStatus();
}

void MainWindow::onRepairClicked() {
    if (!m_host) {
        return;
    }
    FileListPage* page = m_pages->currentWidget() == m_compare ? m_compare : m_rebuild;
    RepairCommandRequest request;
    request.folder = page->folder();
    request.entry = page->selectedEntry();
    request.progressBars = m_progressBarsOn && m_progressWindow;
    runWithProgress([&request](EngineContext& ctx) { RunRepairCommand(request, ctx); });
    setEnabled(true);
    showIdleStatus();
    refreshFileLists();
}

void MainWindow::refreshFileLists() {
    // A restored portion changes what the lists show; the row chosen stays chosen.
    for (FileListPage* page : {m_rebuild, m_compare}) {
        const std::string selected = page->selectedEntry();
        page->refresh();
        if (!selected.empty()) {
            page->chooseFirstOf({QString::fromStdString(selected)});
        }
    }
}

void MainWindow::rebuildCommand(RebuildMode mode) {
    if (m_progressWindow) {
        m_progressWindow->setCancelEnabled(true);
    }
    m_chrome->clockTimer()->stop();
    setEnabled(false);
    if (m_host) {
        const FileListPage* page = mode == RebuildMode::Build ? m_rebuild : m_compare;
        RebuildRequest request;
        request.mode = mode;
        request.folder = page->folder();
        request.entry = page->selectedEntry();
        request.progressBars = m_progressBarsOn && m_progressWindow;
        EngineContext ctx = engineContext();
        // A set its recovery files find damaged is repaired first, when the user agrees, and
        // never rebuilt from damaged portions.
        const RepairOffer offer = OfferRepairBeforeRebuild(
            RepairCommandRequest{request.folder, request.entry, request.progressBars}, ctx);
        if (offer != RepairOffer::Declined) {
            // A set chosen by its recovery index is rebuilt from its first portion, restored.
            request.entry = FirstPortionEntry(request.folder, request.entry);
            sealed::Password password;
            bool sealedSet = false;
            if (PasswordForSet(request.folder, request.entry, m_programFolder, m_table, this, password,
                               sealedSet)) {
                if (sealedSet) {
                    request.password = &password;
                }
                RebuildSplitFile(request, ctx);
            }
        }
    }
    m_tempFile.RemoveLeftover();
    m_chrome->clockTimer()->start();
    if (m_progressWindow) {
        m_progressWindow->setCancelEnabled(false);
    }
    if (m_host) {
        m_host->EndWork();
    }
    setEnabled(true);
    if (isHidden()) {
        show();
    }
    // The rebuilt file may have landed in any of the pages' folders; the Split list's selected
    // row stays selected.
    QTreeWidget* splitList = m_split->list();
    const QList<QTreeWidgetItem*> selected = splitList->selectedItems();
    const QString keep = selected.isEmpty() ? QString() : selected.first()->text(0);
    RefreshSourceList();
    RefreshBuildList();
    RefreshCompareList();
    for (int row = 0; !keep.isEmpty() && row < splitList->topLevelItemCount(); ++row) {
        if (splitList->topLevelItem(row)->text(0) == keep) {
            splitList->setCurrentItem(splitList->topLevelItem(row));
            break;
        }
    }
    showIdleStatus();
}

void MainWindow::onRebuildSearchClicked() {
    searchCommand(m_rebuild);
}

void MainWindow::onCompareSearchClicked() {
    searchCommand(m_compare);
}

void MainWindow::searchCommand(FileListPage* page) {
    QApplication::processEvents();
    if (!m_searchDialog) {
        m_searchDialog = std::make_unique<SearchDialog>(m_table);
    }
    const StubSizeList stubSizes = StubSizes(std::filesystem::path(m_programFolder.toStdString()));
    m_searchDialog->setStubSizes(stubSizes);
    // The page's folder is offered first; "/" and any other folder are a choice away.
    m_searchDialog->offerFolders(QFile::decodeName(page->folder().c_str()));
    setEnabled(false);
    page->startSearchAnimation();
    const SearchDialog::Outcome outcome = m_searchDialog->execute();
    page->stopSearchAnimation();
    if (outcome != SearchDialog::Outcome::Finished) {
        // Cancelled before or during the walk: nothing more is said.
        setEnabled(true);
        showIdleStatus();
        return;
    }
    const QStringList& found = m_searchDialog->found();
    if (found.isEmpty()) {
        if (m_host) {
            ShowMessage(*m_host, m_table, WindowMessage::NothingFound);
        }
    } else if (m_searchResults) {
        m_searchResults->setStubSizes(stubSizes);
        m_searchResults->setResults(found);
        m_searchResults->setOutcome(SearchOutcome::None);
        if (m_searchResults->execute() == SearchOutcome::Chosen) {
            // Enabled first: a disabled window cannot give its list the focus.
            setEnabled(true);
            page->selectFoundFile(m_searchResults->selectedPath());
        }
    }
    setEnabled(true);
    showIdleStatus();
}

}  // namespace zarnik
