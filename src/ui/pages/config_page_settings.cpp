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

// The "Recovery data" list, in its order: none, the lost portions any of which can be rebuilt,
// then the percentages for scattered damage.
struct RecoveryChoice {
    recovery::RecoveryAmount::Kind kind;
    std::uint32_t value;
};
constexpr RecoveryChoice kRecoveryChoices[] = {
    {recovery::RecoveryAmount::Kind::None, 0},     {recovery::RecoveryAmount::Kind::Portions, 1},
    {recovery::RecoveryAmount::Kind::Portions, 2}, {recovery::RecoveryAmount::Kind::Portions, 3},
    {recovery::RecoveryAmount::Kind::Percent, 5},  {recovery::RecoveryAmount::Kind::Percent, 10},
    {recovery::RecoveryAmount::Kind::Percent, 20}, {recovery::RecoveryAmount::Kind::Percent, 30},
    {recovery::RecoveryAmount::Kind::Percent, 50},
};

int StoredValueOf(const RecoveryChoice& choice) {
    const int value = static_cast<int>(choice.value);
    switch (choice.kind) {
        case recovery::RecoveryAmount::Kind::None:
            return 0;
        case recovery::RecoveryAmount::Kind::Percent:
            return stored::RecoveryDataValue(value, 0);
        case recovery::RecoveryAmount::Kind::Portions:
            return stored::RecoveryDataValue(0, value);
    }
    return 0;
}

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
    for (std::size_t i = 0; i < std::size(kRecoveryChoices); ++i) {
        m_recoveryList->addItem(QString());
    }
    m_recoveryList->setCurrentIndex(0);
    m_recoveryLabel->setBuddy(m_recoveryList);
    m_recoveryPromise = MakeNamed<QLabel>(m_destinationGroup, "lblRecoveryPromise");
    m_recoveryPromise->setWordWrap(true);
    m_recoveryPromise->hide();
    connect(m_recoveryList, &QComboBox::currentIndexChanged, this, &ConfigPage::recoveryChoiceChanged);
}

void ConfigPage::setRecoveryPromise(const QString& text) {
    m_recoveryPromise->setText(text);
    m_recoveryPromise->setVisible(!text.isEmpty());
}

void ConfigPage::applyRecoveryTexts() {
    m_recoveryLabel->setText(T("lblRecoveryDataCap"));
    SetHint(m_recoveryList, T("RecoveryDataHint"));
    for (std::size_t i = 0; i < std::size(kRecoveryChoices); ++i) {
        const RecoveryChoice& choice = kRecoveryChoices[i];
        QString text;
        switch (choice.kind) {
            case recovery::RecoveryAmount::Kind::None:
                text = T("RecoveryDataNone");
                break;
            case recovery::RecoveryAmount::Kind::Portions:
                text = choice.value == 1 ? T("RecoveryDataPortionOne")
                                         : T("RecoveryDataPortions").arg(choice.value);
                break;
            case recovery::RecoveryAmount::Kind::Percent:
                // French puts a space before the percent sign, English does not; the table says which.
                text = T("RecoveryDataPercent").arg(choice.value);
                break;
        }
        m_recoveryList->setItemText(static_cast<int>(i), text);
    }
}

recovery::RecoveryAmount ConfigPage::recoveryAmount() const {
    const int index = m_recoveryList->currentIndex();
    if (index <= 0 || index >= static_cast<int>(std::size(kRecoveryChoices))) {
        return {};
    }
    return {kRecoveryChoices[index].kind, kRecoveryChoices[index].value};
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
    m_passwordBox->setChecked(drives.encrypt);
    int recoveryIndex = 0;
    for (std::size_t i = 0; i < std::size(kRecoveryChoices); ++i) {
        if (StoredValueOf(kRecoveryChoices[i]) == drives.recoveryData) {
            recoveryIndex = static_cast<int>(i);
        }
    }
    m_recoveryList->setCurrentIndex(recoveryIndex);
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
    drives.encrypt = m_passwordBox->isChecked();
    drives.portionCount = m_spnPortionCount->value();
    const int recoveryIndex = m_recoveryList->currentIndex();
    drives.recoveryData = recoveryIndex > 0 && recoveryIndex < static_cast<int>(std::size(kRecoveryChoices))
                              ? StoredValueOf(kRecoveryChoices[recoveryIndex])
                              : 0;
}

}  // namespace zarnik
