// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/split_request.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLayout;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zarnik {

class DirTree;
class TranslationTable;
struct DriveSettings;
struct ExitSettings;
struct SplitRequest;

// The Config page: the portion size, the language, the destination of a split, the
// self-rebuilder, the tool bar options, saving on exit, compression and the About button.
// It keeps the state of its own controls; what the rest of the window acts on (the language,
// the tool bar, the About box, a new portion size) it announces by a signal.
class ConfigPage : public QWidget {
    Q_OBJECT

public:
    explicit ConfigPage(const TranslationTable& table, QWidget* parent = nullptr);

    // The portion size of the next split: the chosen floppy size, the custom size (index 3),
    // or -1 for "Automatic" (index 4).
    std::int64_t portionSize() const { return m_portionSize; }
    void setCustomSize(int bytes);
    // The size list's choice was made (ComboBox1), a size label was clicked (it chooses the
    // custom size), or the custom size editor was left.
    void sizeChosen();
    void sizeLabelClicked();
    void customSizeEdited();

    // Ticks the language's radio button.
    void showLanguage(bool french);
    bool toolBarOn() const;
    void setToolBarOn(bool on);
    bool wallpaperOn() const;
    void setWallpaperOn(bool on);
    bool saveOnExit() const;
    void setSaveOnExit(bool on);
    bool onlySplittable() const;

    // The Config page's part of a split: self-rebuilder, its system, compression and level,
    // the checksum file and the recovery data.
    void fillSplitRequest(SplitRequest& request) const;
    // The folder chosen for the portions, or nothing when they go beside the source.
    std::optional<std::filesystem::path> chosenDestination() const;
    // The destination group, which the flashing cue points at.
    QGroupBox* destinationGroup() const { return m_groupBox4; }
    QPushButton* aboutButton() const { return m_button2; }

    // The folder of the program: the Windows self-rebuilder is offered only when its stub
    // files are there.
    void setProgramFolder(const QString& folder);
    void applyDriveSettings(const DriveSettings& drives);
    void fillExitSettings(ExitSettings& exit) const;
    // The last creation step: what depends on the loaded settings.
    void finishCreation();

    void applyTexts();
    // Places the groups in columns whose widths follow the page's width. The right-hand
    // column follows the compression group placed by the pass before, so the pass runs twice
    // after every size change.
    void layoutPage();

signals:
    void englishChosen();
    void frenchChosen();
    void toolBarClicked();
    void wallpaperClicked();
    void saveOnExitClicked();
    void aboutRequested();
    // The portion size changed: the Split list counts its portions again.
    void portionSizeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString T(const char* key) const;
    QString sizeLabelText() const;
    void compressionClicked();
    // The "Recovery data" choice (cmbRecoveryData): made in the destination group, captioned
    // with the other texts, read into a split and stored with the drive settings.
    void createRecoveryChoice(QLayout* groupLayout);
    void applyRecoveryTexts();
    recovery::RecoveryAmount recoveryAmount() const;
    void sameFolderChosen();
    void otherFolderChosen();
    void destinationChanged();
    void updateStubSystemChoice();

    const TranslationTable& m_table;
    QString m_programFolder;
    std::int64_t m_portionSize = kFloppy720K;

    // Portion size.
    QGroupBox* m_groupBox2 = nullptr;
    QComboBox* m_comboBox1 = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_label1 = nullptr;
    QSpinBox* m_spnDiskSize = nullptr;
    // Language.
    QGroupBox* m_groupBox8 = nullptr;
    QRadioButton* m_radioButton3 = nullptr;
    QRadioButton* m_radioButton6 = nullptr;
    // Destination.
    QGroupBox* m_groupBox4 = nullptr;
    QFrame* m_panel13 = nullptr;
    QRadioButton* m_rbtnSameDir = nullptr;
    QRadioButton* m_rbtnSpecifyDest = nullptr;
    DirTree* m_tree3 = nullptr;
    QFrame* m_panel6 = nullptr;
    QLabel* m_label5 = nullptr;
    // Self-rebuilder.
    QGroupBox* m_groupBox5 = nullptr;
    QCheckBox* m_checkBox1 = nullptr;
    QComboBox* m_cmbStubSystem = nullptr;  // 0 Linux, 1 Windows
    // User interface.
    QGroupBox* m_groupBox10 = nullptr;
    QCheckBox* m_checkBox2 = nullptr;
    QCheckBox* m_chkToolBarWallpaper = nullptr;
    QCheckBox* m_chkOnlySplittable = nullptr;
    // Save on exit.
    QGroupBox* m_gbDriveSettings = nullptr;
    QCheckBox* m_chkSaveSettingsOnExit = nullptr;
    // Compression.
    QGroupBox* m_groupBox3 = nullptr;
    QCheckBox* m_checkBox4 = nullptr;
    QLabel* m_label4 = nullptr;
    QComboBox* m_comboBox2 = nullptr;
    // Performance.
    QGroupBox* m_gbPerformance = nullptr;
    QCheckBox* m_chkSplitMethod = nullptr;
    QCheckBox* m_chkChecksumFile = nullptr;  // "Write a checksum file"
    QLabel* m_lblRecoveryData = nullptr;
    QComboBox* m_cmbRecoveryData = nullptr;  // none, 5, 10, 20, 30, 50 %
    QPushButton* m_button2 = nullptr;
};

}  // namespace zarnik
