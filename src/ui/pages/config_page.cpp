// SPDX-License-Identifier: MIT
#include "ui/pages/config_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "core/format.h"
#include "core/numbers.h"
#include "core/split_request.h"
#include "lang/translation_table.h"
#include "settings/settings_store.h"
#include "ui/dir_tree.h"
#include "ui/named_widget.h"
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

ConfigPage::ConfigPage(const TranslationTable& table, QWidget* parent) : QWidget(parent), m_table(table) {
    setObjectName(QStringLiteral("Config"));
    QWidget* page = this;

    // Portion size.
    m_groupBox2 = MakeNamed<QGroupBox>(page, "GroupBox2");
    m_comboBox1 = MakeNamed<QComboBox>(m_groupBox2, "ComboBox1");
    for (int i = 0; i < 5; ++i) {
        m_comboBox1->addItem(QString());
    }
    m_comboBox1->setCurrentIndex(0);
    m_label3 = MakeNamed<QLabel>(m_groupBox2, "Label3");
    m_label1 = MakeNamed<QLabel>(m_groupBox2, "Label1");
    m_label3->setCursor(Qt::PointingHandCursor);
    m_label1->setCursor(Qt::PointingHandCursor);
    m_spnDiskSize = MakeNamed<QSpinBox>(m_groupBox2, "spnDiskSize");
    // No limits: a size that is too small is refused when the split starts.
    m_spnDiskSize->setRange(INT_MIN, INT_MAX);
    m_spnDiskSize->setLocale(QLocale::c());
    m_spnDiskSize->setValue(kSmallestPortion);
    m_spnDiskSize->resize(121, m_spnDiskSize->sizeHint().height());
    m_spnDiskSize->hide();

    // Language.
    m_groupBox8 = MakeNamed<QGroupBox>(page, "GroupBox8");
    m_radioButton3 = MakeNamed<QRadioButton>(m_groupBox8, "RadioButton3");
    m_radioButton6 = MakeNamed<QRadioButton>(m_groupBox8, "RadioButton6");

    // Destination: two radio buttons on top, the tree, the folder line at the bottom.
    m_groupBox4 = MakeNamed<QGroupBox>(page, "GroupBox4");
    auto* destLayout = new QVBoxLayout(m_groupBox4);
    destLayout->setContentsMargins(4, 4, 4, 4);
    destLayout->setSpacing(2);
    m_panel13 = MakeNamed<QFrame>(m_groupBox4, "Panel13");
    m_rbtnSameDir = MakeNamed<QRadioButton>(m_panel13, "rbtnSameDirAsSource");
    m_rbtnSpecifyDest = MakeNamed<QRadioButton>(m_panel13, "rbtnSpecifyDest");
    m_rbtnSameDir->setChecked(true);
    m_tree3 = MakeNamed<DirTree>(m_groupBox4, "DirectoryOutline3");
    // "Same folder as the source" is on from the start, so the tree starts as that choice
    // leaves it: disabled and silver.
    sameFolderChosen();
    m_panel6 = MakeNamed<QFrame>(m_groupBox4, "Panel6");
    m_panel6->setFrameShape(QFrame::StyledPanel);
    m_label5 = MakeNamed<QLabel>(m_panel6, "Label5");
    auto* folderLine = new QHBoxLayout(m_panel6);
    folderLine->setContentsMargins(3, 3, 3, 3);
    folderLine->addWidget(m_label5);
    destLayout->addWidget(m_panel13);
    destLayout->addWidget(m_tree3, 1);
    destLayout->addWidget(m_panel6);
    // A split also writes NAME.sha256 beside its portions; off unless stored on.
    m_chkChecksumFile = MakeNamed<QCheckBox>(m_groupBox4, "chkChecksumFile");
    destLayout->addWidget(m_chkChecksumFile);
    createRecoveryChoice(destLayout);

    // Self-rebuilder.
    m_groupBox5 = MakeNamed<QGroupBox>(page, "GroupBox5");
    m_checkBox1 = MakeNamed<QCheckBox>(m_groupBox5, "CheckBox1");
    m_cmbStubSystem = MakeNamed<QComboBox>(m_groupBox5, "cmbStubSystem");
    m_cmbStubSystem->addItem(QString());
    m_cmbStubSystem->addItem(QString());

    // User interface.
    m_groupBox10 = MakeNamed<QGroupBox>(page, "GroupBox10");
    m_checkBox2 = MakeNamed<QCheckBox>(m_groupBox10, "CheckBox2");
    m_chkToolBarWallpaper = MakeNamed<QCheckBox>(m_groupBox10, "chkToolBarWallpaper");
    m_chkOnlySplittable = MakeNamed<QCheckBox>(m_groupBox10, "chkOnlySplittableFiles");
    m_checkBox2->setChecked(true);
    m_chkToolBarWallpaper->setChecked(true);

    // Save on exit.
    m_gbDriveSettings = MakeNamed<QGroupBox>(page, "gbDriveSettings");
    m_chkSaveSettingsOnExit = MakeNamed<QCheckBox>(m_gbDriveSettings, "chkSaveSettingsOnExit");
    m_chkSaveSettingsOnExit->setChecked(true);

    // Compression.
    m_groupBox3 = MakeNamed<QGroupBox>(page, "GroupBox3");
    m_checkBox4 = MakeNamed<QCheckBox>(m_groupBox3, "CheckBox4");
    m_label4 = MakeNamed<QLabel>(m_groupBox3, "Label4");
    m_comboBox2 = MakeNamed<QComboBox>(m_groupBox3, "ComboBox2");
    for (int i = 0; i < 3; ++i) {
        m_comboBox2->addItem(QString());
    }
    m_comboBox2->setCurrentIndex(1);

    // Performance: the faster method is the only one; the box shows it and cannot change it.
    m_gbPerformance = MakeNamed<QGroupBox>(page, "gbPerformance");
    m_chkSplitMethod = MakeNamed<QCheckBox>(m_gbPerformance, "chkSplitMethod");
    m_chkSplitMethod->setChecked(true);
    m_chkSplitMethod->setEnabled(false);

    m_button2 = MakePageButton(page, "Button2");

    m_label3->installEventFilter(this);
    m_label1->installEventFilter(this);
    connect(m_radioButton3, &QRadioButton::clicked, this, &ConfigPage::englishChosen);
    connect(m_radioButton6, &QRadioButton::clicked, this, &ConfigPage::frenchChosen);
    connect(m_button2, &QPushButton::clicked, this, &ConfigPage::aboutRequested);
    connect(m_checkBox2, &QCheckBox::clicked, this, &ConfigPage::toolBarClicked);
    connect(m_chkToolBarWallpaper, &QCheckBox::clicked, this, &ConfigPage::wallpaperClicked);
    connect(m_chkSaveSettingsOnExit, &QCheckBox::clicked, this, &ConfigPage::saveOnExitClicked);
    connect(m_checkBox4, &QCheckBox::clicked, this, &ConfigPage::compressionClicked);
    connect(m_rbtnSameDir, &QRadioButton::clicked, this, &ConfigPage::sameFolderChosen);
    connect(m_rbtnSpecifyDest, &QRadioButton::clicked, this, &ConfigPage::otherFolderChosen);
    connect(m_tree3, &DirTree::folderChanged, this, &ConfigPage::destinationChanged);
    connect(m_comboBox1, &QComboBox::activated, this, &ConfigPage::sizeChosen);
    connect(m_spnDiskSize, &QSpinBox::editingFinished, this, &ConfigPage::customSizeEdited);
}

QString ConfigPage::T(const char* key) const {
    return QString::fromStdString(m_table.Translate(key));
}

bool ConfigPage::eventFilter(QObject* watched, QEvent* event) {
    // The labels of the portion size group act on a click.
    if (event->type() == QEvent::MouseButtonRelease && (watched == m_label1 || watched == m_label3)) {
        sizeLabelClicked();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Portion size ----

void ConfigPage::setCustomSize(int bytes) {
    m_spnDiskSize->setValue(bytes);
}

QString ConfigPage::sizeLabelText() const {
    return QString::fromStdString(FormatThousands(m_spnDiskSize->text().toStdString(), m_table)) +
           QLatin1Char(' ') + T("BytesText");
}

void ConfigPage::sizeChosen() {
    static constexpr std::int64_t kSizes[5] = {kFloppy720K, kFloppy144M, kFloppy163M, 0, kFreeSpacePortion};
    const int index = m_comboBox1->currentIndex();
    if (index == 3) {
        if (m_spnDiskSize->value() < 0) {
            m_spnDiskSize->setValue(0);
        }
        m_portionSize = m_spnDiskSize->value();
        m_spnDiskSize->show();
    } else {
        m_spnDiskSize->hide();
        if (index >= 0 && index < 5) {
            m_portionSize = kSizes[index];
        }
    }
    m_label1->setText(sizeLabelText());
    emit portionSizeChanged();
}

void ConfigPage::sizeLabelClicked() {
    m_comboBox1->setCurrentIndex(3);
    sizeChosen();
}

void ConfigPage::customSizeEdited() {
    m_portionSize = m_spnDiskSize->value();
    m_label1->setText(m_spnDiskSize->text());
}

// ---- Options the window acts on ----

void ConfigPage::showLanguage(bool french) {
    (french ? m_radioButton6 : m_radioButton3)->setChecked(true);
}

bool ConfigPage::toolBarOn() const {
    return m_checkBox2->isChecked();
}

void ConfigPage::setToolBarOn(bool on) {
    m_checkBox2->setChecked(on);
}

bool ConfigPage::wallpaperOn() const {
    return m_chkToolBarWallpaper->isChecked();
}

void ConfigPage::setWallpaperOn(bool on) {
    m_chkToolBarWallpaper->setChecked(on);
}

bool ConfigPage::saveOnExit() const {
    return m_chkSaveSettingsOnExit->isChecked();
}

void ConfigPage::setSaveOnExit(bool on) {
    m_chkSaveSettingsOnExit->setChecked(on);
}

bool ConfigPage::onlySplittable() const {
    return m_chkOnlySplittable->isChecked();
}

// ---- Split ----

void ConfigPage::fillSplitRequest(SplitRequest& request) const {
    request.selfRebuilding = m_checkBox1->isChecked();
    request.stubSystem = m_cmbStubSystem->currentIndex() == 1 ? StubSystem::Windows : StubSystem::Linux;
    request.compressed = m_checkBox4->isChecked();
    static constexpr CompressionLevel kLevels[3] = {CompressionLevel::Fastest, CompressionLevel::Normal,
                                                    CompressionLevel::Best};
    request.level = kLevels[std::clamp(m_comboBox2->currentIndex(), 0, 2)];
    request.checksumFile = m_chkChecksumFile->isChecked();
    request.recovery = recoveryAmount();
}

// ---- Recovery data ----

void ConfigPage::createRecoveryChoice(QLayout* groupLayout) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_lblRecoveryData = MakeNamed<QLabel>(m_groupBox4, "lblRecoveryData");
    m_cmbRecoveryData = MakeNamed<QComboBox>(m_groupBox4, "cmbRecoveryData");
    for (std::size_t i = 0; i < std::size(kRecoveryPercents); ++i) {
        m_cmbRecoveryData->addItem(QString());
    }
    m_cmbRecoveryData->setCurrentIndex(0);
    m_lblRecoveryData->setBuddy(m_cmbRecoveryData);
    row->addWidget(m_lblRecoveryData);
    row->addWidget(m_cmbRecoveryData, 1);
    if (auto* box = qobject_cast<QBoxLayout*>(groupLayout)) {
        box->addLayout(row);
    }
}

void ConfigPage::applyRecoveryTexts() {
    m_lblRecoveryData->setText(T("lblRecoveryDataCap"));
    SetHint(m_cmbRecoveryData, T("RecoveryDataHint"));
    m_cmbRecoveryData->setItemText(0, T("RecoveryDataNone"));
    for (std::size_t i = 1; i < std::size(kRecoveryPercents); ++i) {
        // French puts a space before the percent sign, English does not; the table says which.
        m_cmbRecoveryData->setItemText(static_cast<int>(i),
                                       T("RecoveryDataPercent").arg(kRecoveryPercents[i]));
    }
}

recovery::RecoveryAmount ConfigPage::recoveryAmount() const {
    const int index = m_cmbRecoveryData->currentIndex();
    if (index <= 0 || index >= static_cast<int>(std::size(kRecoveryPercents))) {
        return {};
    }
    return {recovery::RecoveryAmount::Kind::Percent, kRecoveryPercents[index]};
}

std::optional<std::filesystem::path> ConfigPage::chosenDestination() const {
    if (m_rbtnSameDir->isChecked()) {
        return std::nullopt;
    }
    return NativeFolder(m_tree3);
}

void ConfigPage::compressionClicked() {
    const bool on = m_checkBox4->isChecked();
    m_label4->setEnabled(on);
    m_comboBox2->setEnabled(on);
}

void ConfigPage::sameFolderChosen() {
    m_tree3->setEnabled(false);
    // Silver, with the folder names in a dark grey that stays readable on it (the style's
    // own disabled text colour is close to silver itself).
    QPalette palette = m_tree3->palette();
    palette.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x40, 0x40, 0x40));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x40, 0x40, 0x40));
    m_tree3->setPalette(palette);
}

void ConfigPage::otherFolderChosen() {
    m_tree3->setEnabled(true);
    m_tree3->setPalette(QPalette());
}

void ConfigPage::destinationChanged() {
    m_label5->setText(m_tree3->currentFolder());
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
    if (auto* model = qobject_cast<QStandardItemModel*>(m_cmbStubSystem->model())) {
        if (QStandardItem* item = model->item(1)) {
            item->setEnabled(windows);
        }
    }
    if (!windows && m_cmbStubSystem->currentIndex() == 1) {
        m_cmbStubSystem->setCurrentIndex(0);
    }
}

void ConfigPage::applyDriveSettings(const DriveSettings& drives) {
    // A folder the tree cannot show is ignored: the tree keeps its folder.
    m_tree3->setCurrentFolder(drives.destFolder);
    SetRadio(m_rbtnSameDir, drives.sameDirAsSource);
    SetRadio(m_rbtnSpecifyDest, drives.specifyDest);
    m_checkBox1->setChecked(drives.selfExt);
    m_cmbStubSystem->setCurrentIndex(drives.selfExtSystem == 1 ? 1 : 0);
    updateStubSystemChoice();
    m_spnDiskSize->setValue(static_cast<int>(std::clamp<std::int64_t>(drives.fileSize, INT_MIN, INT_MAX)));
    m_checkBox4->setChecked(drives.compression);
    m_chkOnlySplittable->setChecked(drives.splittableOnly);
    m_chkChecksumFile->setChecked(drives.checksumFile);
    m_cmbRecoveryData->setCurrentIndex(drives.recoveryData);
    if (m_cmbRecoveryData->currentIndex() < 0) {
        m_cmbRecoveryData->setCurrentIndex(0);
    }
    m_comboBox2->setCurrentIndex(drives.compressionLevel);
    if (m_comboBox2->currentIndex() < 0) {
        m_comboBox2->setCurrentIndex(0);
    }
    m_comboBox1->setCurrentIndex(drives.diskSize);
    if (m_comboBox1->currentIndex() < 0) {
        m_comboBox1->setCurrentIndex(0);
    }
    sizeChosen();
    if (m_rbtnSameDir->isChecked()) {
        sameFolderChosen();
    } else {
        otherFolderChosen();
    }
}

void ConfigPage::fillExitSettings(ExitSettings& exit) const {
    exit.destFolder = m_tree3->currentFolder();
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
    exit.recoveryData = m_cmbRecoveryData->currentIndex();
}

void ConfigPage::finishCreation() {
    if (!m_checkBox4->isChecked()) {
        m_label4->setEnabled(false);
        m_comboBox2->setEnabled(false);
    }
    if (m_comboBox1->currentIndex() == 3) {
        m_spnDiskSize->show();
    }
}

}  // namespace zarnik
