// SPDX-License-Identifier: MIT
#include "ui/pages/config_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <climits>
#include <span>

#include "commands/portion_size.h"
#include "core/format/format.h"
#include "core/format/numbers.h"
#include "core/split/split_request.h"
#include "lang/translation_table.h"
#include "settings/settings_store.h"
#include "ui/dir_tree.h"
#include "ui/named_widget.h"
#include "ui/pages/file_page_parts.h"
#include "ui/pages/hints.h"

namespace zarnik {

ConfigPage::ConfigPage(const TranslationTable& table, QWidget* parent) : QWidget(parent), m_table(table) {
    setObjectName(QStringLiteral("Config"));
    QWidget* page = this;

    // Portion size.
    m_sizeGroup = MakeNamed<QGroupBox>(page, "GroupBox2");
    m_sizeList = MakeNamed<QComboBox>(m_sizeGroup, "ComboBox1");
    for (std::size_t i = 0; i < options::SizeChoices().size(); ++i) {
        m_sizeList->addItem(QString());
    }
    m_sizeList->setCurrentIndex(0);
    m_customSizeCaption = MakeNamed<QLabel>(m_sizeGroup, "Label3");
    m_sizeLabel = MakeNamed<QLabel>(m_sizeGroup, "Label1");
    m_customSizeCaption->setCursor(Qt::PointingHandCursor);
    m_sizeLabel->setCursor(Qt::PointingHandCursor);
    m_customSizeEdit = MakeNamed<QSpinBox>(m_sizeGroup, "spnDiskSize");
    // No limits: a size that is too small is refused when the split starts.
    m_customSizeEdit->setRange(INT_MIN, INT_MAX);
    m_customSizeEdit->setLocale(QLocale::c());
    m_customSizeEdit->setValue(kSmallestPortion);
    m_customSizeEdit->hide();
    // "Number of portions" shows its count where the custom size's editor stands.
    m_spnPortionCount = MakeNamed<QSpinBox>(m_sizeGroup, "spnPortionCount");
    m_spnPortionCount->setRange(2, 999999);
    m_spnPortionCount->setValue(2);
    m_spnPortionCount->hide();

    // Language.
    m_languageGroup = MakeNamed<QGroupBox>(page, "GroupBox8");
    m_englishButton = MakeNamed<QRadioButton>(m_languageGroup, "RadioButton3");
    m_frenchButton = MakeNamed<QRadioButton>(m_languageGroup, "RadioButton6");

    // Destination: two radio buttons on top, the tree, the folder line at the bottom.
    m_destinationGroup = MakeNamed<QGroupBox>(page, "GroupBox4");
    m_destinationChoice = MakeNamed<QFrame>(m_destinationGroup, "Panel13");
    m_sameFolderButton = MakeNamed<QRadioButton>(m_destinationChoice, "rbtnSameDirAsSource");
    m_otherFolderButton = MakeNamed<QRadioButton>(m_destinationChoice, "rbtnSpecifyDest");
    m_sameFolderButton->setChecked(true);
    m_destinationTree = MakeNamed<DirTree>(m_destinationGroup, "DirectoryOutline3");
    // "Same folder as the source" is on from the start, so the tree starts as that choice
    // leaves it: disabled and silver.
    sameFolderChosen();
    m_folderPanel = MakeNamed<QFrame>(m_destinationGroup, "Panel6");
    m_folderPanel->setFrameShape(QFrame::StyledPanel);
    m_folderLabel = MakeNamed<QLabel>(m_folderPanel, "Label5");
    // Under the destination: the password option and the files a split may also write beside
    // its portions, each off unless stored on.
    for (const options::OptionRow& row : options::Table()) {
        if (row.place == options::ConfigPlace::BesidePortions) {
            m_besidePortionBoxes.emplace_back(&row, MakeNamed<QCheckBox>(m_destinationGroup, row.widgetName));
        }
    }
    createRecoveryChoice();

    // Self-rebuilder.
    m_selfRebuildGroup = MakeNamed<QGroupBox>(page, "GroupBox5");
    m_selfRebuildBox = MakeNamed<QCheckBox>(m_selfRebuildGroup, "CheckBox1");
    m_stubSystemList = MakeNamed<QComboBox>(m_selfRebuildGroup, "cmbStubSystem");
    for (std::size_t i = 0; i < options::SystemChoices().size(); ++i) {
        m_stubSystemList->addItem(QString());
    }

    // User interface.
    m_interfaceGroup = MakeNamed<QGroupBox>(page, "GroupBox10");
    m_toolBarBox = MakeNamed<QCheckBox>(m_interfaceGroup, "CheckBox2");
    m_wallpaperBox = MakeNamed<QCheckBox>(m_interfaceGroup, "chkToolBarWallpaper");
    m_onlySplittableBox = MakeNamed<QCheckBox>(m_interfaceGroup, "chkOnlySplittableFiles");
    m_toolBarBox->setChecked(true);
    m_wallpaperBox->setChecked(true);

    // Save on exit.
    m_saveGroup = MakeNamed<QGroupBox>(page, "gbDriveSettings");
    m_saveOnExitBox = MakeNamed<QCheckBox>(m_saveGroup, "chkSaveSettingsOnExit");
    m_saveOnExitBox->setChecked(true);

    // Compression.
    m_compressGroup = MakeNamed<QGroupBox>(page, "GroupBox3");
    m_compressBox = MakeNamed<QCheckBox>(m_compressGroup, "CheckBox4");
    m_levelLabel = MakeNamed<QLabel>(m_compressGroup, "Label4");
    m_levelList = MakeNamed<QComboBox>(m_compressGroup, "ComboBox2");
    for (std::size_t i = 0; i < options::LevelChoices().size(); ++i) {
        m_levelList->addItem(QString());
    }
    m_levelList->setCurrentIndex(options::IndexOf(
        options::LevelChoices(),
        options::ChoiceByWord(options::LevelChoices(), options::Find(options::kOptCompress)->defaultValue)));

    // Performance: the faster method is the only one; the box shows it and cannot change it.
    m_performanceGroup = MakeNamed<QGroupBox>(page, "gbPerformance");
    m_splitMethodBox = MakeNamed<QCheckBox>(m_performanceGroup, "chkSplitMethod");
    m_splitMethodBox->setChecked(true);
    m_splitMethodBox->setEnabled(false);

    m_aboutButton = MakePageButton(page, "Button2");
    buildLayout();

    m_customSizeCaption->installEventFilter(this);
    m_sizeLabel->installEventFilter(this);
    connect(m_englishButton, &QRadioButton::clicked, this, &ConfigPage::englishChosen);
    connect(m_frenchButton, &QRadioButton::clicked, this, &ConfigPage::frenchChosen);
    connect(m_aboutButton, &QPushButton::clicked, this, &ConfigPage::aboutRequested);
    connect(m_toolBarBox, &QCheckBox::clicked, this, &ConfigPage::toolBarClicked);
    connect(m_wallpaperBox, &QCheckBox::clicked, this, &ConfigPage::wallpaperClicked);
    connect(m_saveOnExitBox, &QCheckBox::clicked, this, &ConfigPage::saveOnExitClicked);
    connect(m_compressBox, &QCheckBox::clicked, this, &ConfigPage::compressionClicked);
    // Compression and the self-rebuilder change the portions a split makes.
    connect(m_compressBox, &QCheckBox::toggled, this, &ConfigPage::recoveryChoiceChanged);
    connect(m_selfRebuildBox, &QCheckBox::toggled, this, &ConfigPage::recoveryChoiceChanged);
    connect(m_sameFolderButton, &QRadioButton::clicked, this, &ConfigPage::sameFolderChosen);
    connect(m_otherFolderButton, &QRadioButton::clicked, this, &ConfigPage::otherFolderChosen);
    connect(m_destinationTree, &DirTree::folderChanged, this, &ConfigPage::destinationChanged);
    connect(m_sizeList, &QComboBox::activated, this, &ConfigPage::sizeChosen);
    connect(m_customSizeEdit, &QSpinBox::editingFinished, this, &ConfigPage::customSizeEdited);
    // The Split list's Portions column follows the count as it is typed.
    connect(m_spnPortionCount, &QSpinBox::valueChanged, this, &ConfigPage::portionSizeChanged);

    // The lists' items change with the language: each list takes the width of its longest
    // item in the language in force, not of the items it first showed.
    for (QComboBox* list : {m_sizeList, m_stubSystemList, m_levelList, m_recoveryList}) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    // The recovery list's items are short sentences ("Any 3 lost portions"): the list asks
    // for about their width, never more, so that where a larger font leaves the group too
    // narrow its row wraps (caption above the list) rather than reaching past the group.
    m_recoveryList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_recoveryList->setMinimumContentsLength(16);
}

QString ConfigPage::T(const char* key) const {
    return QString::fromStdString(m_table.Translate(key));
}

bool ConfigPage::eventFilter(QObject* watched, QEvent* event) {
    // The labels of the portion size group act on a click.
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == m_sizeLabel || watched == m_customSizeCaption)) {
        sizeLabelClicked();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Portion size ----

void ConfigPage::setCustomSize(int bytes) {
    m_customSizeEdit->setValue(bytes);
}

QString ConfigPage::sizeCaption() const {
    // The line under the list says what the chosen size is: the user's own size only when
    // "user-defined" is chosen, the preset's size otherwise.
    const int index = m_sizeList->currentIndex();
    if (index == kPortionCountIndex) {
        return T("PartsLabel");
    }
    return T(index == kCustomSizeIndex ? "F1L3Cap" : "PresetSizeCap");
}

QString ConfigPage::sizeLabelText() const {
    const int index = m_sizeList->currentIndex();
    const std::span<const options::Choice> sizes = options::SizeChoices();
    std::string digits;
    if (index == kFreeSpaceIndex) {
        return T("FreeSpaceSize");
    } else if (index >= 0 && index < static_cast<int>(sizes.size()) &&
               sizes[static_cast<std::size_t>(index)].value > 0) {
        digits = std::to_string(sizes[static_cast<std::size_t>(index)].value);
    } else {
        digits = m_customSizeEdit->text().toStdString();
    }
    return QString::fromStdString(FormatThousands(digits, m_table)) + QLatin1Char(' ') + T("BytesText");
}

std::optional<std::int64_t> ConfigPage::portionCount() const {
    if (m_sizeList->currentIndex() != kPortionCountIndex) {
        return std::nullopt;
    }
    return m_spnPortionCount->value();
}

void ConfigPage::sizeChosen() {
    const int index = m_sizeList->currentIndex();
    const std::span<const options::Choice> sizes = options::SizeChoices();
    m_spnPortionCount->setVisible(index == kPortionCountIndex);
    m_customSizeCaption->setText(sizeCaption());
    if (index == kCustomSizeIndex) {
        if (m_customSizeEdit->value() < 0) {
            m_customSizeEdit->setValue(0);
        }
        m_portionSize = m_customSizeEdit->value();
        m_customSizeEdit->show();
    } else {
        m_customSizeEdit->hide();
        // With "Number of portions" the size follows from the file chosen when the split
        // starts; the Split list shows no estimate meanwhile.
        if (index >= 0 && index < static_cast<int>(sizes.size())) {
            m_portionSize = sizes[static_cast<std::size_t>(index)].value;
        }
    }
    // The editor takes the place of the label that shows the size.
    m_sizeLabel->setHidden(index == kCustomSizeIndex || index == kPortionCountIndex);
    m_sizeLabel->setText(sizeLabelText());
    emit portionSizeChanged();
}

void ConfigPage::sizeLabelClicked() {
    m_sizeList->setCurrentIndex(kCustomSizeIndex);
    sizeChosen();
}

void ConfigPage::customSizeEdited() {
    m_portionSize = m_customSizeEdit->value();
    m_sizeLabel->setText(m_customSizeEdit->text());
}

// ---- Options the window acts on ----

void ConfigPage::showLanguage(bool french) {
    (french ? m_frenchButton : m_englishButton)->setChecked(true);
}

bool ConfigPage::toolBarOn() const {
    return m_toolBarBox->isChecked();
}

void ConfigPage::setToolBarOn(bool on) {
    m_toolBarBox->setChecked(on);
}

bool ConfigPage::wallpaperOn() const {
    return m_wallpaperBox->isChecked();
}

void ConfigPage::setWallpaperOn(bool on) {
    m_wallpaperBox->setChecked(on);
}

bool ConfigPage::saveOnExit() const {
    return m_saveOnExitBox->isChecked();
}

void ConfigPage::setSaveOnExit(bool on) {
    m_saveOnExitBox->setChecked(on);
}

bool ConfigPage::onlySplittable() const {
    return m_onlySplittableBox->isChecked();
}

void ConfigPage::compressionClicked() {
    const bool on = m_compressBox->isChecked();
    m_levelLabel->setEnabled(on);
    m_levelList->setEnabled(on);
}

void ConfigPage::sameFolderChosen() {
    m_destinationTree->setEnabled(false);
    // Silver, with the folder names in a dark grey that stays readable on it (the style's
    // own disabled text colour is close to silver itself).
    QPalette palette = m_destinationTree->palette();
    palette.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x40, 0x40, 0x40));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x40, 0x40, 0x40));
    m_destinationTree->setPalette(palette);
}

void ConfigPage::otherFolderChosen() {
    m_destinationTree->setEnabled(true);
    m_destinationTree->setPalette(QPalette());
}

void ConfigPage::destinationChanged() {
    m_folderLabel->setText(m_destinationTree->currentFolder());
}

void ConfigPage::finishCreation() {
    if (!m_compressBox->isChecked()) {
        m_levelLabel->setEnabled(false);
        m_levelList->setEnabled(false);
    }
    if (m_sizeList->currentIndex() == kCustomSizeIndex) {
        m_customSizeEdit->show();
        m_sizeLabel->hide();
    }
    m_spnPortionCount->setVisible(m_sizeList->currentIndex() == kPortionCountIndex);
}

}  // namespace zarnik
