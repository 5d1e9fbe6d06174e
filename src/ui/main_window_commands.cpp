// The commands of the main window: split, rebuild, compare and the drive search.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "catalog/drive_search.h"
#include "core/deflate_stream.h"
#include "core/engine_context.h"
#include "core/format.h"
#include "core/progress.h"
#include "core/rebuild_engine.h"
#include "core/split_engine.h"
#include "core/split_request.h"
#include "ui/compare_window.h"
#include "ui/dest_chooser.h"
#include "ui/dir_tree.h"
#include "ui/main_window.h"
#include "ui/progress_window.h"
#include "ui/search_animation.h"
#include "ui/search_results_window.h"

namespace zarnik {
namespace {

// Whether `output` names a file of the set being rebuilt: its first portion, or a numbered
// portion in its folder. Creating the output empties that file, and with it the set.
bool NamesPortionOf(const RebuildJob& job, const std::filesystem::path& output) {
    std::error_code ec;
    if (std::filesystem::equivalent(output, job.firstPortionPath, ec)) {
        return true;
    }
    const std::filesystem::path parent = output.parent_path().empty() ? "." : output.parent_path();
    if (!std::filesystem::equivalent(parent, job.portionFolder, ec)) {
        return false;
    }
    const std::string name = output.filename().string();
    if (name.size() <= job.baseName.size() ||
        QString::fromStdString(name.substr(0, job.baseName.size()))
                .compare(QString::fromStdString(job.baseName), Qt::CaseInsensitive) != 0) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(job.baseName.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void MainWindow::showBox(const QString& text, const QString& caption, BoxIcon icon) {
    if (m_host) {
        m_host->MessageBox(text.toStdString(), caption.toStdString(), Buttons::Ok, icon);
    }
}

void MainWindow::cueMessage(const QString& target, QWidget* page, const QString& text, int helpTopic,
                            QWidget* control) {
    QWidget* remembered = m_pages->currentWidget();
    {
        const QSignalBlocker quiet(m_pages);
        m_pages->setCurrentWidget(page);
    }
    QApplication::processEvents();
    startCue(target);
    if (m_host) {
        m_host->MessageDialog(text.toStdString(), DialogKind::Information, Buttons::Ok, helpTopic);
    }
    stopCue();
    control->show();
    {
        const QSignalBlocker quiet(m_pages);
        m_pages->setCurrentWidget(remembered);
    }
    QApplication::processEvents();
}

void MainWindow::SplitListCue(const QString& text) {
    cueMessage(QStringLiteral("ListView1"), m_splitPage, text, 36, m_listView1);
}

void MainWindow::DestinationCue(const QString& text) {
    cueMessage(QStringLiteral("GroupBox4"), m_configPage, text, 39, m_groupBox4);
}

QString MainWindow::folderOf(const DirTree* tree) {
    return tree->currentFolder();
}

void MainWindow::btnSplitClick() {
    if (m_progressBarsOn) {
        hide();
    }
    DoFormResize();
    ApplyTexts();
    setEnabled(false);
    m_tmrClock->stop();

    if (m_selectedSourceName.isEmpty()) {
        SplitListCue(T("SelFileFirst"));
    } else if (m_portionSize < kSmallestPortion && m_portionSize != -1) {
        showBox(T("BitTooSmall") + QStringLiteral("60000 ") + T("BytesText"), T("ErrorText"), BoxIcon::None);
    } else {
        QString folder = folderOf(m_tree1);
        if (!folder.endsWith(QLatin1Char('/'))) {
            folder += QLatin1Char('/');
        }
        const QString source = folder + m_selectedSourceName;
        const QString destination = m_rbtnSameDir->isChecked() ? folderOf(m_tree1) : folderOf(m_tree3);
        const DriveType type = m_drives.Type(std::filesystem::path(destination.toStdString()));
        if (type == DriveType::CdRom) {
            DestinationCue(T("ROMedia1") + QString::fromStdString(DriveTypeName(type)) + T("ROMedia2"));
        } else {
            runSplit(source, destination);
        }
    }

    // Every way out leaves the window enabled, visible and with its clock running.
    m_tmrClock->start();
    setEnabled(true);
    if (isHidden()) {
        show();
    }
    if (m_host) {
        m_host->HideProgress();
    }
}

EngineContext MainWindow::engineContext() {
    return EngineContext{*m_host, m_drives, m_table, std::filesystem::path(m_programFolder.toStdString()),
                         m_tempFile};
}

void MainWindow::runSplit(const QString& source, const QString& destination) {
    if (!m_host) {
        return;
    }
    SplitRequest request;
    request.source = std::filesystem::path(source.toStdString());
    request.destination = std::filesystem::path(destination.toStdString());
    request.portionSize = m_portionSize;
    request.selfRebuilding = m_checkBox1->isChecked();
    request.stubSystem = m_cmbStubSystem->currentIndex() == 1 ? StubSystem::Windows : StubSystem::Linux;
    request.compressed = m_checkBox4->isChecked();
    static constexpr CompressionLevel kLevels[3] = {CompressionLevel::Fastest, CompressionLevel::Normal,
                                                    CompressionLevel::Best};
    request.level = kLevels[std::clamp(m_comboBox2->currentIndex(), 0, 2)];
    request.progressBars = m_progressBarsOn;
    if (m_progressWindow) {
        m_progressWindow->setCancelEnabled(true);
    }
    EngineContext ctx = engineContext();
    SplitReport report;
    int outcome = kSplitCancelled;
    try {
        outcome = SplitFile(request, ctx, &report);
    } catch (...) {
        // Whatever escapes the split counts as a cancelled one.
        outcome = kSplitCancelled;
    }
    showSplitOutcome(outcome, report.portionNumber);
    m_tempFile.RemoveLeftover();
    if (m_progressWindow) {
        m_progressWindow->setCancelEnabled(false);
    }
}

void MainWindow::showSplitOutcome(int outcome, std::int64_t portion) {
    switch (outcome) {
        case -4:
            showBox(T("Cancelled"), QString::fromLatin1(kAppTitle), BoxIcon::Information);
            break;
        case -3:
            DestinationCue(T("UnableOpenWrite") + QString::number(portion) + T("UnableOpenWrite2"));
            break;
        case -2:
            SplitListCue(T("FileSmallerThanPortion"));
            break;
        case -1:
            SplitListCue(T("UnableOpenRead"));
            break;
        default:
            break;
    }
}

void MainWindow::btnBuildClick() {
    rebuildCommand(RebuildMode::Build);
}

void MainWindow::btnCompareClick() {
    rebuildCommand(RebuildMode::Compare);
}

void MainWindow::rebuildCommand(RebuildMode mode) {
    if (m_progressWindow) {
        m_progressWindow->setCancelEnabled(true);
    }
    m_tmrClock->stop();
    hide();
    setEnabled(false);
    try {
        RebuildSplitFile(mode);
    } catch (...) {
        // The engines show their own failures; nothing may escape to the event loop.
    }
    m_tempFile.RemoveLeftover();
    m_tmrClock->start();
    if (m_progressWindow) {
        m_progressWindow->setCancelEnabled(false);
    }
    if (m_host) {
        m_host->HideProgress();
    }
    // Showing the window again re-applies its texts (which refills the Split list) and brings
    // back the Split page; the Split list's selected row stays selected.
    const QList<QTreeWidgetItem*> selected = m_listView1->selectedItems();
    const QString keep = selected.isEmpty() ? QString() : selected.first()->text(0);
    setEnabled(true);
    show();
    for (int row = 0; !keep.isEmpty() && row < m_listView1->topLevelItemCount(); ++row) {
        if (m_listView1->topLevelItem(row)->text(0) == keep) {
            m_listView1->setCurrentItem(m_listView1->topLevelItem(row));
            break;
        }
    }
}

void MainWindow::RebuildSplitFile(RebuildMode mode) {
    if (!m_host) {
        return;
    }
    Host& host = *m_host;
    host.ClearCancel();
    const bool build = mode == RebuildMode::Build;
    QTreeWidget* list = build ? m_lvBuild : m_lvCompare;
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) {
        host.MessageDialog(T(build ? "SelectFileToRebuild" : "SelectFileToCompare").toStdString(),
                           DialogKind::Information, Buttons::Ok, 43);
        return;
    }
    const std::filesystem::path folder(folderOf(build ? m_tree2 : m_tree4).toStdString());
    const std::string entry =
        std::filesystem::path(selected.first()->text(0).toStdString()).filename().string();
    EngineContext ctx = engineContext();
    std::optional<RebuildJob> job = OpenSplitFile(ctx, folder, entry);
    if (!job) {
        return;
    }

    // The output: a temporary file to compare, or a file in a folder of the user's choice.
    std::filesystem::path outputPath;
    File output;
    if (!build) {
        outputPath = CreateTempFile(output);
        if (outputPath.empty()) {
            host.MessageDialog(T("UnableOpenWrite").toStdString(), DialogKind::Information, Buttons::Ok, 40);
            return;
        }
    } else {
        if (!chooseOutput(*job, outputPath)) {
            return;
        }
        // A portion of this very set is never emptied to receive the rebuilt file.
        if (NamesPortionOf(*job, outputPath) || !output.Open(outputPath, File::Mode::CreateTruncate)) {
            host.MessageDialog(T("UnableOpenWrite").toStdString(), DialogKind::Information, Buttons::Ok, 40);
            return;
        }
    }

    setStatusPanel(1, QStringLiteral("1 ") + T("PortionText"));
    setStatusPanel(0, T("InProgress"));
    repaint();
    if (m_progressBarsOn && m_progressWindow) {
        m_progressWindow->setBarLabels(T("Read"), T("Written"));
        m_progressWindow->setHeading(T(build ? "F5L6Rebuild" : "F5L6Compare"));
        m_progressWindow->layoutProgress();
        m_progressWindow->setPortionLine(T("PortionsProcessed") + QStringLiteral("1"));
        m_progressWindow->showProgress();
        QApplication::processEvents();
    }

    const RebuildOutcome outcome = Rebuild(ctx, *job, std::move(output), outputPath);
    host.StopProgressTimer();
    std::error_code ignored;
    if (outcome == RebuildOutcome::RebuildCancelled || host.CancelRequested()) {
        ResetProgress(host, m_table, 0, 0, 0, 0, 0);
        host.MessageBox(T("Cancelled").toStdString(), kAppTitle, Buttons::Ok, BoxIcon::None);
        std::filesystem::remove(outputPath, ignored);
        return;
    }
    if (outcome == RebuildOutcome::RebuildFailed) {
        ResetProgress(host, m_table, 0, 0, 0, 0, 0);
        if (!build) {
            std::filesystem::remove(outputPath, ignored);
        }
        return;
    }
    host.MessageBox(T("RebuildOK").toStdString(), kAppTitle, Buttons::Ok, BoxIcon::Information);
    ResetProgress(host, m_table, 0, 0, 0, 0, 0);
    if (!build) {
        if (m_compareWindow) {
            m_compareWindow->setPaths(QString::fromStdString(job->header.storedPath),
                                      QString::fromStdString(outputPath.string()));
            m_modal.compare(*m_compareWindow);
        }
        std::filesystem::remove(outputPath, ignored);
    }
}

bool MainWindow::chooseOutput(const RebuildJob& job, std::filesystem::path& outputPath) {
    Host& host = *m_host;
    const auto cancelled = [&] {
        host.MessageBox(T("Cancelled").toStdString(), kAppTitle, Buttons::Ok, BoxIcon::None);
        return false;
    };
    if (!m_destChooser) {
        return false;
    }
    // The name comes from the header, so it is made safe before it names a file.
    m_destChooser->SetFileSize(job.header.originalSize);
    m_destChooser->SetFileName(QString::fromStdString(SafeOutputName(job.header.storedPath, job.baseName)));
    // The chooser can be left with Cancel, so that a user whose drives are all full is not trapped.
    if (!m_modal.chooseDestination(*m_destChooser, m_table.ActiveLanguage())) {
        return cancelled();
    }
    outputPath = std::filesystem::path(m_destChooser->GetFileName().toStdString());
    std::error_code ec;
    if (!std::filesystem::exists(outputPath, ec)) {
        return true;
    }
    switch (host.AskFileExists(outputPath.string(), FileExistsMode::Build)) {
        case FileExistsAnswer::Overwrite:
            return true;
        case FileExistsAnswer::Rename: {
            const QString chosen = m_modal.saveAs();
            if (chosen.isEmpty()) {
                return cancelled();
            }
            outputPath = std::filesystem::path(chosen.toStdString());
            return true;
        }
        default:
            return cancelled();
    }
}

void MainWindow::Button7Click() {
    searchCommand(m_tree2, m_lvBuild, m_button7, m_animate2, false);
}

void MainWindow::btnSearchCompareClick() {
    searchCommand(m_tree4, m_lvCompare, m_btnSearchCompare, m_animate1, true);
}

void MainWindow::searchCommand(DirTree* tree, QTreeWidget* list, QPushButton* button, QWidget* animation,
                               bool alignLeft) {
    QApplication::processEvents();
    setEnabled(false);
    animation->move(alignLeft ? button->x() : animation->x(), button->geometry().bottom() + 1 + 8);
    animation->show();
    animation->raise();
    auto* clip = qobject_cast<SearchAnimation*>(animation);
    if (clip) {
        clip->start();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // The whole drive (filesystem) that holds the page's folder is walked, not only the folder.
    QStringList found;
    const std::filesystem::path root =
        SearchRoot(std::filesystem::path(folderOf(tree).toStdString()), m_drives);
    SearchForSplitFiles(
        root, [&found](const std::filesystem::path& path) { found << QString::fromStdString(path.string()); },
        [] { QApplication::processEvents(); });

    if (clip) {
        clip->stop();
    }
    animation->hide();
    QApplication::restoreOverrideCursor();
    if (found.isEmpty()) {
        showBox(T("NoFilesFound"), QString::fromLatin1(kAppTitle), BoxIcon::None);
    } else if (m_searchResults) {
        m_searchResults->setResults(found);
        m_searchResults->setOutcome(SearchOutcome::None);
        if (m_modal.searchResults(*m_searchResults) == SearchOutcome::Chosen) {
            // Enabled first: a disabled window cannot give its list the focus.
            setEnabled(true);
            selectFoundFile(tree, list, m_searchResults->selectedPath());
        }
    }
    setEnabled(true);
}

void MainWindow::selectFoundFile(DirTree* tree, QTreeWidget* list, const QString& path) {
    const auto slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    // The tree refreshes the page's list when its folder changes; when it already showed
    // that folder, the list is refreshed here so that it shows the file.
    if (tree->currentFolder() == folder || !tree->setCurrentFolder(folder)) {
        refreshSplitFileList(list, tree);
    }
    list->clearSelection();
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        if (item->text(0).compare(name, Qt::CaseInsensitive) == 0) {
            list->setCurrentItem(item);
            item->setSelected(true);
            list->scrollToItem(item);
            break;
        }
    }
    list->setFocus();
}

}  // namespace zarnik
