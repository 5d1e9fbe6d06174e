// The commands of the main window: split, rebuild, compare and the drive search.

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "catalog/drive_search.h"
#include "core/engine_context.h"
#include "ui/dir_tree.h"
#include "ui/main_window.h"
#include "ui/search_results_window.h"

namespace zarnik {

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
            m_tempFile.RemoveLeftover();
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

void MainWindow::runSplit(const QString& source, const QString& destination) {
    Q_UNUSED(source);
    Q_UNUSED(destination);
    // The split engine is wired in here; without it nothing is split.
    const int outcome = -4;
    showSplitOutcome(outcome, 0);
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
    m_tmrClock->stop();
    hide();
    setEnabled(false);
    RebuildSplitFile(mode);
    m_tempFile.RemoveLeftover();
    m_tmrClock->start();
    if (m_host) {
        m_host->HideProgress();
    }
    // Showing the window again re-applies its texts and brings back the Split page.
    setEnabled(true);
    show();
}

void MainWindow::RebuildSplitFile(RebuildMode mode) {
    if (m_host) {
        m_host->ClearCancel();
    }
    const bool build = mode == RebuildMode::Build;
    QTreeWidget* list = build ? m_lvBuild : m_lvCompare;
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) {
        if (m_host) {
            m_host->MessageDialog(T(build ? "SelectFileToRebuild" : "SelectFileToCompare").toStdString(),
                                  DialogKind::Information, Buttons::Ok, 43);
        }
        return;
    }
    // The rebuild engine is wired in here.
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
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // The whole drive (filesystem) that holds the page's folder is walked, not only the folder.
    QStringList found;
    const std::filesystem::path root =
        SearchRoot(std::filesystem::path(folderOf(tree).toStdString()), m_drives);
    SearchForSplitFiles(
        root, [&found](const std::filesystem::path& path) { found << QString::fromStdString(path.string()); },
        [] { QApplication::processEvents(); });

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
