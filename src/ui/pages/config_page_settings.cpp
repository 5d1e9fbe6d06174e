// SPDX-License-Identifier: MIT
// The Config page's choices as values: what a split is asked for (the request, the
// destination, the recovery data), and what is read from and written to the stored settings.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <algorithm>
#include <climits>
#include <iterator>

#include "core/split_request.h"
#include "lang/translation_table.h"
#include "settings/settings_store.h"
#include "ui/dir_tree.h"
#include "ui/named_widget.h"
#include "ui/pages/config_page.h"
#include "ui/pages/file_page_parts.h"
#include "ui/pages/hints.h"

namespace zarnik {
namespace {

// The percentages of the "Recovery data" list, in its order; 0 is none.
constexpr std::uint32_t kRecoveryPercents[6] = {0, 5, 10, 20, 30, 50};

// Checks or unchecks a radio button of a pair; a stored state may leave both unchecked.
void SetRadio(QRadioButton* button, bool on) {
    button->setAutoExclusive(false);
    button->setChecked(on);
    button->setAutoExclusive(true);
}

}  // namespace

// ---- Split ----

void ConfigPage::fillSplitRequest(SplitRequest& request) const {
    request.selfRebuilding = m_selfRebuildBox->isChecked();
    request.stubSystem = m_stubSystemList->currentIndex() == 1 ? StubSystem::Windows : StubSystem::Linux;
    request.compressed = m_compressBox->isChecked();
    static constexpr CompressionLevel kLevels[3] = {CompressionLevel::Fastest, CompressionLevel::Normal,
                                                    CompressionLevel::Best};
    request.level = kLevels[std::clamp(m_levelList->currentIndex(), 0, 2)];
    request.checksumFile = m_checksumFileBox->isChecked();
    request.recovery = recoveryAmount();
}

// ---- Recovery data ----

void ConfigPage::createRecoveryChoice() {
    m_recoveryLabel = MakeNamed<QLabel>(m_destinationGroup, "lblRecoveryData");
    m_recoveryList = MakeNamed<QComboBox>(m_destinationGroup, "cmbRecoveryData");
    for (std::size_t i = 0; i < std::size(kRecoveryPercents); ++i) {
        m_recoveryList->addItem(QString());
    }
    m_recoveryList->setCurrentIndex(0);
    m_recoveryLabel->setBuddy(m_recoveryList);
}

void ConfigPage::applyRecoveryTexts() {
    m_recoveryLabel->setText(T("lblRecoveryDataCap"));
    SetHint(m_recoveryList, T("RecoveryDataHint"));
    m_recoveryList->setItemText(0, T("RecoveryDataNone"));
    for (std::size_t i = 1; i < std::size(kRecoveryPercents); ++i) {
        // French puts a space before the percent sign, English does not; the table says which.
        m_recoveryList->setItemText(static_cast<int>(i), T("RecoveryDataPercent").arg(kRecoveryPercents[i]));
    }
}

recovery::RecoveryAmount ConfigPage::recoveryAmount() const {
    const int index = m_recoveryList->currentIndex();
    if (index <= 0 || index >= static_cast<int>(std::size(kRecoveryPercents))) {
        return {};
    }
    return {recovery::RecoveryAmount::Kind::Percent, kRecoveryPercents[index]};
}

std::optional<std::filesystem::path> ConfigPage::chosenDestination() const {
    if (m_sameFolderButton->isChecked()) {
        return std::nullopt;
    }
    return NativeFolder(m_destinationTree);
}

// ---- Settings ----

void ConfigPage::setProgramFolder(const QString& folder) {
    m_programFolder = folder;
    updateStubSystemChoice();
}

void ConfigPage::updateStubSystemChoice() {
    // The Windows self-rebuilder is greyed out when its stub data files are not in the
    // program's folder (a build without the cross compiler), and Linux is chosen then.
    const bool windows =
        !m_programFolder.isEmpty() &&
        HaveStubFiles(std::filesystem::path(m_programFolder.toStdString()), StubSystem::Windows);
    if (auto* model = qobject_cast<QStandardItemModel*>(m_stubSystemList->model())) {
        if (QStandardItem* item = model->item(1)) {
            item->setEnabled(windows);
        }
    }
    if (!windows && m_stubSystemList->currentIndex() == 1) {
        m_stubSystemList->setCurrentIndex(0);
    }
}

void ConfigPage::applyDriveSettings(const DriveSettings& drives) {
    // A folder the tree cannot show is ignored: the tree keeps its folder.
    m_destinationTree->setCurrentFolder(drives.destFolder);
    SetRadio(m_sameFolderButton, drives.sameDirAsSource);
    SetRadio(m_otherFolderButton, drives.specifyDest);
    m_selfRebuildBox->setChecked(drives.selfExt);
    m_stubSystemList->setCurrentIndex(drives.selfExtSystem == 1 ? 1 : 0);
    updateStubSystemChoice();
    m_customSizeEdit->setValue(static_cast<int>(std::clamp<std::int64_t>(drives.fileSize, INT_MIN, INT_MAX)));
    m_compressBox->setChecked(drives.compression);
    m_onlySplittableBox->setChecked(drives.splittableOnly);
    m_checksumFileBox->setChecked(drives.checksumFile);
    m_recoveryList->setCurrentIndex(drives.recoveryData);
    if (m_recoveryList->currentIndex() < 0) {
        m_recoveryList->setCurrentIndex(0);
    }
    m_spnPortionCount->setValue(static_cast<int>(std::clamp<std::int64_t>(drives.portionCount, 2, 999999)));
    m_levelList->setCurrentIndex(drives.compressionLevel);
    if (m_levelList->currentIndex() < 0) {
        m_levelList->setCurrentIndex(0);
    }
    m_sizeList->setCurrentIndex(drives.diskSize);
    if (m_sizeList->currentIndex() < 0) {
        m_sizeList->setCurrentIndex(0);
    }
    sizeChosen();
    if (m_sameFolderButton->isChecked()) {
        sameFolderChosen();
    } else {
        otherFolderChosen();
    }
}

void ConfigPage::fillDriveSettings(DriveSettings& drives) const {
    drives.destFolder = m_destinationTree->currentFolder();
    drives.sameDirAsSource = m_sameFolderButton->isChecked();
    drives.specifyDest = m_otherFolderButton->isChecked();
    drives.selfExt = m_selfRebuildBox->isChecked();
    drives.selfExtSystem = m_stubSystemList->currentIndex() == 1 ? 1 : 0;
    drives.fileSize = m_customSizeEdit->value();
    drives.compression = m_compressBox->isChecked();
    drives.compressionLevel = m_levelList->currentIndex();
    drives.diskSize = m_sizeList->currentIndex();
    drives.splittableOnly = m_onlySplittableBox->isChecked();
    drives.checksumFile = m_checksumFileBox->isChecked();
    drives.portionCount = m_spnPortionCount->value();
    drives.recoveryData = m_recoveryList->currentIndex();
}

}  // namespace zarnik
