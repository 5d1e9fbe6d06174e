// SPDX-License-Identifier: MIT
// What the main window takes from the settings store at creation and hands to it at exit.

#include <QAction>
#include <QFrame>
#include <QSplitter>
#include <QTabWidget>
#include <algorithm>

#include "ui/dir_tree.h"
#include "ui/main_window.h"
#include "ui/pages/config_page.h"
#include "ui/pages/file_list_page.h"
#include "ui/pages/split_page.h"

namespace zarnik {
namespace {

// The folder-tree panel of a file page is the splitter's first part.
void SetPanelWidth(QFrame* panel, int width) {
    // The splitter is looked up as the panel's direct parent; with any other parent the width is
    // silently left alone.
    auto* splitter = qobject_cast<QSplitter*>(panel->parentWidget());
    if (!splitter) {
        return;
    }
    QList<int> sizes = splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // The list gets what the panel leaves, but at least 150. With 150 and 400 now, a width of 200
    // gives 200 and 350; a width of 500 would leave 50, so 150 is asked for and the splitter fits
    // the sum to its real size.
    splitter->setSizes({width, std::max(total - width, 150)});
}

}  // namespace

MainWindow::LoadedOptions MainWindow::LoadSettings() {
    const LoadedSettings stored = m_store.LoadSettings();
    // Sections are applied in the order the store lists them, and one without a value is skipped,
    // leaving the current state.
    for (const LoadSection section : stored.sections) {
        switch (section) {
            case LoadSection::Drives:
                if (stored.drives) {
                    applyDriveSettings(*stored.drives);
                }
                break;
            case LoadSection::Help:
                if (stored.helpFolder) {
                    m_helpFolder = *stored.helpFolder;
                }
                break;
            case LoadSection::Options:
                if (stored.options) {
                    applyMainOptions(*stored.options);
                }
                break;
        }
    }
    m_storedPlace = stored.window;
    if (m_storedPlace) {
        // Only the size is used here, each side raised on its own: 500x600 becomes 640x600. The
        // position and page wait in m_storedPlace for the first showing.
        resize(std::max(m_storedPlace->width, 640), std::max(m_storedPlace->height, 490));
    }
    // The two tool bar options are handed back unapplied, because finishCreation compares them
    // with the check boxes to decide whether to run the handlers.
    return {stored.toolBarOn, stored.toolBarWallpaper};
}

// A language that is neither English nor French changes nothing here; finishCreation then ticks
// the one in force.
void MainWindow::applyMainOptions(const MainOptions& options) {
    if (options.language == StoredLanguage::English) {
        onEnglishChosen();
    } else if (options.language == StoredLanguage::French) {
        onFrenchChosen();
    }
    // Each option is restored through its own toggle, which ticks its item and stores it.
    m_progressBarsOn = !options.progressBars;
    onProgressBarsClicked();
    m_flashingCuesOn = !options.flashingCues;
    onFlashingCuesClicked();
    const int widths[3] = {options.splitWidth, options.buildWidth, options.compareWidth};
    for (int i = 0; i < 3; ++i) {
        SetPanelWidth(treePanel(i), widths[i]);
        m_loadedPanelWidth[i] = widths[i];
    }
    m_config->setSaveOnExit(options.saveSettings);
}

void MainWindow::setProgramFolder(const QString& folder) {
    m_programFolder = folder;
    m_rebuild->setProgramFolder(folder);
    m_compare->setProgramFolder(folder);
    m_config->setProgramFolder(folder);
}

void MainWindow::applyDriveSettings(const DriveSettings& drives) {
    // A folder the tree cannot show is ignored: the tree keeps its folder.
    m_split->tree()->setCurrentFolder(drives.splitFolder);
    m_rebuild->tree()->setCurrentFolder(drives.buildFolder);
    m_compare->tree()->setCurrentFolder(drives.compareFolder);
    m_config->applyDriveSettings(drives);
}

// Indexes 0, 1 and 2 mean split, rebuild and compare, the order of the width arrays; any other
// value also yields the compare panel.
QFrame* MainWindow::treePanel(int index) const {
    switch (index) {
        case 0:
            return m_split->treePanel();
        case 1:
            return m_rebuild->treePanel();
        default:
            return m_compare->treePanel();
    }
}

// While m_panelShown is false for a page, the loaded width is returned, so saving writes it back
// instead of the widget's current width.
int MainWindow::panelWidth(int index) const {
    return m_panelShown[index] ? treePanel(index)->width() : m_loadedPanelWidth[index];
}

void MainWindow::SaveExitSettings() {
    ExitSettings exit;
    exit.splitFolder = m_split->tree()->currentFolder();
    exit.buildFolder = m_rebuild->tree()->currentFolder();
    exit.compareFolder = m_compare->tree()->currentFolder();
    m_config->fillExitSettings(exit);
    exit.splitWidth = panelWidth(0);
    exit.buildWidth = panelWidth(1);
    exit.compareWidth = panelWidth(2);
    // The position is that of the frame, while width and height leave the frame out; move and
    // resize take them in the same sense when the window is restored.
    exit.window = WindowPlace{pos().x(), pos().y(), width(), height(), m_pages->currentIndex()};
    m_store.SaveExitSettings(exit);
}

}  // namespace zarnik
