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
#include <span>

#include "commands/option_table.h"
#include "core/split/split_request.h"
#include "lang/translation_table.h"
#include "settings/settings_store.h"
#include "ui/dir_tree.h"
#include "ui/named_widget.h"
#include "ui/pages/config_page.h"
#include "ui/pages/file_page_parts.h"
#include "ui/pages/hints.h"

namespace zarnik {
namespace {

// The choice of `list` in `choices`; nullptr when none is chosen.
const options::Choice* Chosen(const QComboBox* list, std::span<const options::Choice> choices) {
    const int index = list->currentIndex();
    return index >= 0 && index < static_cast<int>(choices.size()) ? &choices[static_cast<std::size_t>(index)]
                                                                  : nullptr;
}

// The place of the choice stored as `code`; -1 when the list holds none.
int PlaceOfCode(std::span<const options::Choice> choices, int code) {
    return options::IndexOf(choices, options::ChoiceByCode(choices, code));
}

// The stored code of the choice of `list`; -1 when none is chosen.
int CodeOf(const QComboBox* list, std::span<const options::Choice> choices) {
    const options::Choice* choice = Chosen(list, choices);
    return choice != nullptr ? choice->storedCode : -1;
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
    // The on/off options of the request (compression and the self-rebuilder among them), each
    // from its box.
    for (const options::OptionRow& row : options::Table()) {
        if (row.requestFlag == nullptr || row.widgetName == nullptr) {
            continue;
        }
        if (const auto* box = findChild<QCheckBox*>(QLatin1String(row.widgetName))) {
            request.*row.requestFlag = box->isChecked();
        }
    }
    const options::Choice* system = Chosen(m_stubSystemList, options::SystemChoices());
    request.stubSystem = system != nullptr ? static_cast<StubSystem>(system->value) : StubSystem::Linux;
    const options::Choice* level = Chosen(m_levelList, options::LevelChoices());
    request.level =
        static_cast<CompressionLevel>((level != nullptr ? *level : options::LevelChoices().front()).value);
    request.recovery = recoveryAmount();
}

// ---- Recovery data ----

void ConfigPage::createRecoveryChoice() {
    m_recoveryLabel = MakeNamed<QLabel>(m_destinationGroup, "lblRecoveryData");
    m_recoveryList = MakeNamed<QComboBox>(m_destinationGroup, "cmbRecoveryData");
    for (std::size_t i = 0; i < options::RecoveryChoices().size(); ++i) {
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
    const std::span<const options::Choice> choices = options::RecoveryChoices();
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // The captions with a number take the choice's; French puts a space before the
        // percent sign, English does not: the table says which.
        QString text = T(choices[i].captionKey);
        if (text.contains(QLatin1String("%1"))) {
            text = text.arg(choices[i].value);
        }
        m_recoveryList->setItemText(static_cast<int>(i), text);
    }
}

recovery::RecoveryAmount ConfigPage::recoveryAmount() const {
    return options::RecoveryAmountOf(CodeOf(m_recoveryList, options::RecoveryChoices()));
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
    const std::span<const options::Choice> systems = options::SystemChoices();
    const int windowsPlace = options::IndexOf(systems, options::ChoiceByWord(systems, "windows"));
    const int linuxPlace = options::IndexOf(systems, options::ChoiceByWord(systems, "linux"));
    if (auto* model = qobject_cast<QStandardItemModel*>(m_stubSystemList->model())) {
        if (QStandardItem* item = model->item(windowsPlace)) {
            item->setEnabled(windows);
        }
    }
    if (!windows && m_stubSystemList->currentIndex() == windowsPlace) {
        m_stubSystemList->setCurrentIndex(linuxPlace);
    }
}

void ConfigPage::applyDriveSettings(const DriveSettings& drives) {
    // A folder the tree cannot show is ignored: the tree keeps its folder.
    m_destinationTree->setCurrentFolder(drives.destFolder);
    SetRadio(m_sameFolderButton, drives.sameDirAsSource);
    SetRadio(m_otherFolderButton, drives.specifyDest);
    m_selfRebuildBox->setChecked(drives.selfExt);
    m_stubSystemList->setCurrentIndex(
        std::max(0, PlaceOfCode(options::SystemChoices(), drives.selfExtSystem)));
    updateStubSystemChoice();
    m_customSizeEdit->setValue(static_cast<int>(std::clamp<std::int64_t>(drives.fileSize, INT_MIN, INT_MAX)));
    m_compressBox->setChecked(drives.compression);
    m_onlySplittableBox->setChecked(drives.splittableOnly);
    for (const auto& [row, box] : m_besidePortionBoxes) {
        box->setChecked(drives.*std::get<bool options::StoredSplitChoices::*>(row->valueMember));
    }
    m_recoveryList->setCurrentIndex(
        std::max(0, PlaceOfCode(options::RecoveryChoices(), drives.recoveryData)));
    m_spnPortionCount->setValue(static_cast<int>(std::clamp<std::int64_t>(drives.portionCount, 2, 999999)));
    m_levelList->setCurrentIndex(std::max(0, PlaceOfCode(options::LevelChoices(), drives.compressionLevel)));
    m_sizeList->setCurrentIndex(std::max(0, PlaceOfCode(options::SizeChoices(), drives.diskSize)));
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
    drives.selfExtSystem = std::max(0, CodeOf(m_stubSystemList, options::SystemChoices()));
    drives.fileSize = m_customSizeEdit->value();
    drives.compression = m_compressBox->isChecked();
    drives.compressionLevel = CodeOf(m_levelList, options::LevelChoices());
    drives.diskSize = CodeOf(m_sizeList, options::SizeChoices());
    drives.splittableOnly = m_onlySplittableBox->isChecked();
    for (const auto& [row, box] : m_besidePortionBoxes) {
        drives.*std::get<bool options::StoredSplitChoices::*>(row->valueMember) = box->isChecked();
    }
    drives.portionCount = m_spnPortionCount->value();
    drives.recoveryData = std::max(0, CodeOf(m_recoveryList, options::RecoveryChoices()));
}

}  // namespace zarnik
