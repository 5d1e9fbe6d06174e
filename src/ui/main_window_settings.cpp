// What the main window takes from the settings store at creation and hands to it at exit.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <algorithm>
#include <climits>

#include "core/format.h"
#include "ui/dir_tree.h"
#include "ui/main_window.h"

namespace zarnik {
namespace {

// The folder-tree panel of a file page is the splitter's first part.
void SetPanelWidth(QFrame* panel, int width) {
    auto* splitter = qobject_cast<QSplitter*>(panel->parentWidget());
    if (!splitter) {
        return;
    }
    QList<int> sizes = splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    splitter->setSizes({width, std::max(total - width, 150)});
}

// Checks or unchecks a radio button of a pair; a stored state may leave both unchecked.
void SetRadio(QRadioButton* button, bool on) {
    button->setAutoExclusive(false);
    button->setChecked(on);
    button->setAutoExclusive(true);
}

}  // namespace

MainWindow::LoadedOptions MainWindow::LoadSettings() {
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
    m_storedPlace = stored.window;
    if (m_storedPlace) {
        resize(std::max(m_storedPlace->width, 640), std::max(m_storedPlace->height, 490));
    }
    return {stored.toolBarOn, stored.toolBarWallpaper};
}

void MainWindow::applyMainOptions(const MainOptions& options) {
    if (options.language == StoredLanguage::English) {
        mnuEnglishClick();
    } else if (options.language == StoredLanguage::French) {
        mnuFrenchClick();
    }
    // Each option is restored through its own toggle, which ticks its item and stores it.
    m_progressBarsOn = !options.progressBars;
    mnuBarsClick();
    m_flashingCuesOn = !options.flashingCues;
    mnuCuesClick();
    const int widths[3] = {options.splitWidth, options.buildWidth, options.compareWidth};
    for (int i = 0; i < 3; ++i) {
        SetPanelWidth(findChild<QFrame*>(QLatin1String(kPanelNames[i])), widths[i]);
        m_loadedPanelWidth[i] = widths[i];
    }
    m_chkSaveSettingsOnExit->setChecked(options.saveSettings);
}

void MainWindow::setProgramFolder(const QString& folder) {
    m_programFolder = folder;
    updateStubSystemChoice();
}

void MainWindow::updateStubSystemChoice() {
    const bool windows =
        !m_programFolder.isEmpty() &&
        HaveStubFiles(std::filesystem::path(m_programFolder.toStdString()), StubSystem::Windows);
    if (auto* model = qobject_cast<QStandardItemModel*>(m_cmbStubSystem->model())) {
        if (QStandardItem* item = model->item(1)) {
            item->setEnabled(windows);
        }
    }
    if (!windows && m_cmbStubSystem->currentIndex() == 1) {
        m_cmbStubSystem->setCurrentIndex(0);
    }
}

void MainWindow::applyDriveSettings(const DriveSettings& drives) {
    // A folder the tree cannot show is ignored: the tree keeps its folder.
    m_tree1->setCurrentFolder(drives.splitFolder);
    m_tree2->setCurrentFolder(drives.buildFolder);
    m_tree3->setCurrentFolder(drives.destFolder);
    m_tree4->setCurrentFolder(drives.compareFolder);
    SetRadio(m_rbtnSameDir, drives.sameDirAsSource);
    SetRadio(m_rbtnSpecifyDest, drives.specifyDest);
    m_checkBox1->setChecked(drives.selfExt);
    m_cmbStubSystem->setCurrentIndex(drives.selfExtSystem == 1 ? 1 : 0);
    updateStubSystemChoice();
    m_spnDiskSize->setValue(static_cast<int>(std::clamp<std::int64_t>(drives.fileSize, INT_MIN, INT_MAX)));
    m_checkBox4->setChecked(drives.compression);
    m_chkOnlySplittable->setChecked(drives.splittableOnly);
    m_chkChecksumFile->setChecked(drives.checksumFile);
    m_comboBox2->setCurrentIndex(drives.compressionLevel);
    if (m_comboBox2->currentIndex() < 0) {
        m_comboBox2->setCurrentIndex(0);
    }
    m_comboBox1->setCurrentIndex(drives.diskSize);
    if (m_comboBox1->currentIndex() < 0) {
        m_comboBox1->setCurrentIndex(0);
    }
    ComboBox1Change();
    if (m_rbtnSameDir->isChecked()) {
        rbtnSameDirAsSourceClick();
    } else {
        rbtnSpecifyDestClick();
    }
}

int MainWindow::panelWidth(int index) const {
    return m_panelShown[index] ? findChild<QFrame*>(QLatin1String(kPanelNames[index]))->width()
                               : m_loadedPanelWidth[index];
}

void MainWindow::SaveExitSettings() {
    ExitSettings exit;
    exit.splitFolder = m_tree1->currentFolder();
    exit.buildFolder = m_tree2->currentFolder();
    exit.destFolder = m_tree3->currentFolder();
    exit.compareFolder = m_tree4->currentFolder();
    exit.radio8 = m_rbtnSameDir->isChecked();
    exit.radio9 = m_rbtnSpecifyDest->isChecked();
    exit.selfExt = m_checkBox1->isChecked();
    exit.selfExtSystem = m_cmbStubSystem->currentIndex() == 1 ? 1 : 0;
    exit.fileSize = m_spnDiskSize->value();
    exit.compression = m_checkBox4->isChecked();
    exit.compressionLevel = m_comboBox2->currentIndex();
    exit.diskSize = m_comboBox1->currentIndex();
    exit.splitMethod = m_chkSplitMethod->isChecked();
    exit.splittableOnly = m_chkOnlySplittable->isChecked();
    exit.checksumFile = m_chkChecksumFile->isChecked();
    exit.splitWidth = panelWidth(0);
    exit.buildWidth = panelWidth(1);
    exit.compareWidth = panelWidth(2);
    exit.window = WindowPlace{pos().x(), pos().y(), width(), height(), m_pages->currentIndex()};
    m_store.SaveExitSettings(exit);
}

}  // namespace zarnik
