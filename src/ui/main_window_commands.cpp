// The commands of the main window: split, rebuild, compare and the drive search.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "catalog/drive_search.h"
#include "commands/rebuild_command.h"
#include "commands/split_command.h"
#include "commands/verify_command.h"
#include "core/engine_context.h"
#include "core/split_request.h"
#include "ui/compare_window.h"
#include "ui/dest_chooser.h"
#include "ui/dir_tree.h"
#include "ui/main_window.h"
#include "ui/progress_window.h"
#include "ui/search_animation.h"
#include "ui/search_results_window.h"

namespace zarnik {

void MainWindow::showBox(const QString& text, const QString& caption, BoxIcon icon) {
    if (m_host) {
        m_host->MessageBox(text.toStdString(), caption.toStdString(), Buttons::Ok, icon);
    }
}

void MainWindow::showCue(Cue cue) {
    if (cue == Cue::None) {
        if (!m_cueControl) {
            return;
        }
        stopCue();
        m_cueControl->show();
        m_cueControl = nullptr;
        {
            const QSignalBlocker quiet(m_pages);
            m_pages->setCurrentWidget(m_cueReturnPage);
        }
        QApplication::processEvents();
        return;
    }
    // The message is about a control: its page is shown and the control flashes meanwhile.
    const bool list = cue == Cue::SplitList;
    m_cueReturnPage = m_pages->currentWidget();
    {
        const QSignalBlocker quiet(m_pages);
        m_pages->setCurrentWidget(list ? m_splitPage : m_configPage);
    }
    QApplication::processEvents();
    startCue(list ? QStringLiteral("ListView1") : QStringLiteral("GroupBox4"));
    m_cueControl = list ? static_cast<QWidget*>(m_listView1) : static_cast<QWidget*>(m_groupBox4);
}

std::optional<QString> MainWindow::chooseDestinationFolder(const QString& fileName, std::int64_t fileSize) {
    if (!m_destChooser) {
        return std::nullopt;
    }
    m_destChooser->SetFileSize(fileSize);
    m_destChooser->SetFileName(fileName);
    // The chooser can be left with Cancel, so that a user whose drives are all full is not trapped.
    if (!m_modal.chooseDestination(*m_destChooser, m_table.ActiveLanguage())) {
        return std::nullopt;
    }
    return m_destChooser->GetFolder();
}

QString MainWindow::askSaveName(const QString& proposed) {
    m_saveProposal = proposed;
    return m_modal.saveAs();
}

CompareResult MainWindow::showComparison(const std::filesystem::path& first,
                                         const std::filesystem::path& second) {
    if (!m_compareWindow) {
        return CompareResult::Cancelled;
    }
    m_compareWindow->setPaths(first, second);
    m_modal.compare(*m_compareWindow);
    return m_compareWindow->result();
}

std::string MainWindow::nativeName(const QTreeWidgetItem* item) {
    const QVariant bytes = item->data(0, kNativeNameRole);
    return bytes.isValid() ? bytes.toByteArray().toStdString()
                           : QFile::encodeName(item->text(0)).toStdString();
}

std::filesystem::path MainWindow::nativeFolder(const DirTree* tree) {
    return std::filesystem::path(QFile::encodeName(tree->currentFolder()).toStdString());
}

void MainWindow::btnSplitClick() {
    if (m_progressBarsOn) {
        hide();
    }
    DoFormResize();
    ApplyTexts();
    setEnabled(false);
    m_tmrClock->stop();

    runSplit();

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

void MainWindow::runSplit() {
    if (!m_host) {
        return;
    }
    SplitRequest request;
    // The source is the clicked file in the Split page's folder as it is now.
    if (!m_selectedSourceName.isEmpty()) {
        request.source = nativeFolder(m_tree1) / m_selectedSourceFile;
    }
    request.destination = nativeFolder(m_rbtnSameDir->isChecked() ? m_tree1 : m_tree3);
    request.portionSize = m_portionSize;
    request.selfRebuilding = m_checkBox1->isChecked();
    request.stubSystem = m_cmbStubSystem->currentIndex() == 1 ? StubSystem::Windows : StubSystem::Linux;
    request.compressed = m_checkBox4->isChecked();
    static constexpr CompressionLevel kLevels[3] = {CompressionLevel::Fastest, CompressionLevel::Normal,
                                                    CompressionLevel::Best};
    request.level = kLevels[std::clamp(m_comboBox2->currentIndex(), 0, 2)];
    request.progressBars = m_progressBarsOn;
    request.checksumFile = m_chkChecksumFile->isChecked();
    if (m_progressWindow) {
        m_progressWindow->setCancelEnabled(true);
    }
    EngineContext ctx = engineContext();
    RunSplitCommand(request, ctx);
    m_tempFile.RemoveLeftover();
    if (m_progressWindow) {
        m_progressWindow->setCancelEnabled(false);
    }
}

void MainWindow::btnBuildClick() {
    rebuildCommand(RebuildMode::Build);
}

void MainWindow::btnCompareClick() {
    rebuildCommand(RebuildMode::Compare);
}

void MainWindow::mnuVerifyClick() {
    if (!m_host) {
        return;
    }
    const bool compare = m_pages->currentWidget() == m_comparePage;
    VerifyRequest request;
    request.folder = nativeFolder(compare ? m_tree4 : m_tree2);
    const QList<QTreeWidgetItem*> selected = (compare ? m_lvCompare : m_lvBuild)->selectedItems();
    if (!selected.isEmpty()) {
        request.entry = nativeName(selected.first());
    }
    request.progressBars = m_progressBarsOn && m_progressWindow;
    if (m_progressWindow) {
        m_progressWindow->setCancelEnabled(true);
    }
    m_tmrClock->stop();
    EngineContext ctx = engineContext();
    VerifySplitSet(request, ctx);
    m_tmrClock->start();
    if (m_progressWindow) {
        m_progressWindow->setCancelEnabled(false);
    }
    setEnabled(true);
}

void MainWindow::rebuildCommand(RebuildMode mode) {
    if (m_progressWindow) {
        m_progressWindow->setCancelEnabled(true);
    }
    m_tmrClock->stop();
    hide();
    setEnabled(false);
    if (m_host) {
        const bool build = mode == RebuildMode::Build;
        RebuildRequest request;
        request.mode = mode;
        request.folder = nativeFolder(build ? m_tree2 : m_tree4);
        const QList<QTreeWidgetItem*> selected = (build ? m_lvBuild : m_lvCompare)->selectedItems();
        if (!selected.isEmpty()) {
            request.entry = nativeName(selected.first());
        }
        request.progressBars = m_progressBarsOn && m_progressWindow;
        EngineContext ctx = engineContext();
        RebuildSplitFile(request, ctx);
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

void MainWindow::Button7Click() {
    searchCommand(m_tree2, m_lvBuild, m_button7, m_animate2);
}

void MainWindow::btnSearchCompareClick() {
    searchCommand(m_tree4, m_lvCompare, m_btnSearchCompare, m_animate1);
}

void MainWindow::searchCommand(DirTree* tree, QTreeWidget* list, QPushButton* button, QWidget* animation) {
    QApplication::processEvents();
    setEnabled(false);
    // Under the Search button on both pages, never over the folder tree beside it; kept
    // inside the page when the animation is wider than the button column.
    const int room = animation->parentWidget()->width() - animation->width() - 4;
    animation->move(std::max(0, std::min(button->x(), room)), button->geometry().bottom() + 1 + 8);
    animation->show();
    animation->raise();
    auto* clip = qobject_cast<SearchAnimation*>(animation);
    if (clip) {
        clip->start();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // The whole drive (filesystem) that holds the page's folder is walked, not only the folder.
    QStringList found;
    const std::filesystem::path root = SearchRoot(nativeFolder(tree), m_drives);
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
