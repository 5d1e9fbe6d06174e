// SPDX-License-Identifier: MIT
// What the main window takes from the settings store at creation and hands to it at exit.

#include <QAction>
#include <QDir>
#include <QFrame>
#include <QSplitter>
#include <QTabWidget>
#include <algorithm>

#include "lang/locale_language.h"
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

LoadedSettings MainWindow::LoadSettings() {
    // Nothing stored yet: every tree starts at the user's home folder, as a stored default does.
    for (DirTree* tree :
         {m_split->tree(), m_rebuild->tree(), m_compare->tree(), m_config->destinationTree()}) {
        tree->setCurrentFolder(QDir::homePath());
    }
    const LoadedSettings stored = m_store.LoadSettings();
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
    if (!stored.options) {
        // A first start has the options the settings table gives as defaults (progress bars and
        // flashing cues on), not the window's blank states.
        applyMainOptions(MainOptions{});
    }
    // Until a language is stored, the window speaks the locale's, and stores nothing for it.
    if (!stored.options || stored.options->language == StoredLanguage::Unchanged) {
        if (LocaleLanguage() == 1) {
            setLanguage(true, false);
        }
    }
    m_storedPlace = stored.window;
    if (m_storedPlace) {
        resize(std::max(m_storedPlace->width, 640), std::max(m_storedPlace->height, 490));
    }
    return stored;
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
    exit.drives.splitFolder = m_split->tree()->currentFolder();
    exit.drives.buildFolder = m_rebuild->tree()->currentFolder();
    exit.drives.compareFolder = m_compare->tree()->currentFolder();
    m_config->fillDriveSettings(exit.drives);
    exit.splitWidth = panelWidth(0);
    exit.buildWidth = panelWidth(1);
    exit.compareWidth = panelWidth(2);
    exit.window = WindowPlace{pos().x(), pos().y(), width(), height(), m_pages->currentIndex()};
    m_store.SaveExitSettings(exit);
}

}  // namespace zarnik
