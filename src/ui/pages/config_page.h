// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "commands/option_table.h"
#include "core/split/split_request.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

namespace zarnik {

class DirTree;
class TranslationTable;
struct DriveSettings;
struct SplitRequest;

// The Config page: the portion size, the language, the destination of a split, the
// self-rebuilder, the tool bar options, saving on exit, compression and the About button.
// It keeps the state of its own controls; what the rest of the window acts on (the language,
// the tool bar, the About box, a new portion size) it announces by a signal.
// Where the custom size and the free space stand in the portion size list.
inline constexpr int kCustomSizeIndex = options::kCustomSizeChoice;
inline constexpr int kFreeSpaceIndex = options::kFreeSpaceChoice;

class ConfigPage : public QWidget {
    Q_OBJECT

public:
    explicit ConfigPage(const TranslationTable& table, QWidget* parent = nullptr);

    // The portion size of the next split: the chosen floppy size, the custom size (index 3),
    // -1 for "Automatic" (index 4), a media size (5 to 10), or -1 for "Number of portions".
    std::int64_t portionSize() const { return m_portionSize; }
    // The count chosen with "Number of portions" (index 11), or nothing.
    std::optional<std::int64_t> portionCount() const;
    void setCustomSize(int bytes);
    // The size list's choice was made, a size label was clicked (it chooses the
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
    QGroupBox* destinationGroup() const { return m_destinationGroup; }
    DirTree* destinationTree() const { return m_destinationTree; }
    QPushButton* aboutButton() const { return m_aboutButton; }

    // The folder of the program: the Windows self-rebuilder is offered only when its stub
    // files are there.
    void setProgramFolder(const QString& folder);
    void applyDriveSettings(const DriveSettings& drives);
    void fillDriveSettings(DriveSettings& drives) const;
    // The last creation step: what depends on the loaded settings.
    void finishCreation();

    void applyTexts();
    // The page places itself through its layouts; this settles them for a page that is not
    // on show, so that it is placed as if it were.
    void layoutPage();
    // The least size of the page: that of the arrangement whose right-hand column also takes
    // the room below the language group.
    QSize minimumSizeHint() const override;

    // Says under the Recovery data list what the choice brings back; empty hides the line.
    void setRecoveryPromise(const QString& text);

signals:
    void englishChosen();
    void frenchChosen();
    void toolBarClicked();
    void wallpaperClicked();
    void saveOnExitClicked();
    void aboutRequested();
    // The portion size changed: the Split list counts its portions again.
    void portionSizeChanged();
    // A choice that changes what the recovery data of a split brings back.
    void recoveryChoiceChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLayout();
    void placeSideColumn();
    QString T(const char* key) const;
    QString sizeLabelText() const;
    // The caption beside the size's editor: the custom size's, or the number of portions'.
    QString sizeCaption() const;
    void compressionClicked();
    // The "Recovery data" choice (cmbRecoveryData): made in the destination group, captioned
    // with the other texts, read into a split and stored with the drive settings.
    void createRecoveryChoice();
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
    QGroupBox* m_sizeGroup = nullptr;
    QComboBox* m_sizeList = nullptr;
    QLabel* m_customSizeCaption = nullptr;
    QLabel* m_sizeLabel = nullptr;
    QSpinBox* m_customSizeEdit = nullptr;
    QSpinBox* m_spnPortionCount = nullptr;
    // Language.
    QGroupBox* m_languageGroup = nullptr;
    QRadioButton* m_englishButton = nullptr;
    QRadioButton* m_frenchButton = nullptr;
    // Destination.
    QGroupBox* m_destinationGroup = nullptr;
    QFrame* m_destinationChoice = nullptr;
    QRadioButton* m_sameFolderButton = nullptr;
    QRadioButton* m_otherFolderButton = nullptr;
    DirTree* m_destinationTree = nullptr;
    QFrame* m_folderPanel = nullptr;
    QLabel* m_folderLabel = nullptr;
    // Self-rebuilder.
    QGroupBox* m_selfRebuildGroup = nullptr;
    QCheckBox* m_selfRebuildBox = nullptr;
    QComboBox* m_stubSystemList = nullptr;  // 0 Linux, 1 Windows
    // User interface.
    QGroupBox* m_interfaceGroup = nullptr;
    QCheckBox* m_toolBarBox = nullptr;
    QCheckBox* m_wallpaperBox = nullptr;
    QCheckBox* m_onlySplittableBox = nullptr;
    // Save on exit.
    QGroupBox* m_saveGroup = nullptr;
    QCheckBox* m_saveOnExitBox = nullptr;
    // Compression.
    QGroupBox* m_compressGroup = nullptr;
    QCheckBox* m_compressBox = nullptr;
    QLabel* m_levelLabel = nullptr;
    QComboBox* m_levelList = nullptr;
    // Performance.
    QGroupBox* m_performanceGroup = nullptr;
    QCheckBox* m_splitMethodBox = nullptr;
    // The check boxes of the table's options that a split writes beside its portions ("Write a
    // checksum file", ...), in the table's order.
    std::vector<std::pair<const options::OptionRow*, QCheckBox*>> m_besidePortionBoxes;
    // "Recovery data": none, 5, 10, 20, 30, 50 %.
    QLabel* m_recoveryLabel = nullptr;
    QComboBox* m_recoveryList = nullptr;
    // What the recovery data chosen brings back for the file chosen on the Split page.
    QLabel* m_recoveryPromise = nullptr;
    QPushButton* m_aboutButton = nullptr;

    // Layouts.
    QGridLayout* m_grid = nullptr;
    // The right-hand column: self-rebuilder, user interface, save on exit, performance, About.
    QVBoxLayout* m_sideColumn = nullptr;
    // True while the column also takes the room below the language group.
    bool m_sideColumnWide = false;
    // Below the destination folder: one row for each kind of file a split writes beside its
    // portions (the checksum file, ...).
    QFormLayout* m_outputFiles = nullptr;
};

}  // namespace zarnik
