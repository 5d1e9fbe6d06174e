// SPDX-License-Identifier: MIT
// The texts and the layout pass of the Config page. Heights come from the controls' own size hints, so the
// arrangement holds in every font and language.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>

#include "lang/translation_table.h"
#include "ui/dir_tree.h"
#include "ui/pages/config_page.h"
#include "ui/pages/hints.h"

namespace zarnik {
namespace {

// Width of the right-hand column (the "Save on exit" group's width). It grows when a caption
// in it would be cut, as far as the language group beside it allows.
constexpr int kDriveSettingsWidth = 165;

int Height(const QWidget* w) {
    return w->sizeHint().height();
}

// Where the first control inside a group box goes: below its title.
int GroupTop(const QGroupBox* box) {
    return std::max(16, box->fontMetrics().height() + 6);
}

int ButtonWidth(const QPushButton* button) {
    return std::max(75, button->sizeHint().width());
}

void PlaceCheck(QCheckBox* check, int left, int top, int width) {
    check->setGeometry(left, top, width, Height(check));
}

}  // namespace

void ConfigPage::layoutPage() {
    const int pageW = width();
    const int pageH = height();

    // Portion size group.
    const int top2 = GroupTop(m_sizeGroup);
    m_sizeList->move(4, top2);
    m_sizeList->resize(m_sizeList->width(), Height(m_sizeList));
    m_customSizeCaption->adjustSize();
    m_sizeLabel->adjustSize();
    m_customSizeCaption->move(4, m_sizeList->y() + m_sizeList->height() + 8);
    m_sizeLabel->move(m_customSizeCaption->x() + m_customSizeCaption->width() + 4, m_customSizeCaption->y());
    const int spinH = Height(m_customSizeEdit);
    // Centred on the label it covers (the label shows the size while the editor is hidden).
    m_customSizeEdit->setGeometry(m_sizeLabel->x() - 1, m_sizeLabel->y() + (m_sizeLabel->height() - spinH) / 2, 121,
                               spinH);
    m_sizeGroup->move(4, 4);
    const int width2 = m_customSizeEdit->width() + m_customSizeCaption->width() + 12;
    const int height2 =
        std::max(m_customSizeEdit->y() + spinH, top2 + Height(m_compressBox) + 7 + Height(m_levelList)) + 8;
    m_sizeGroup->resize(width2, height2);
    m_sizeList->resize(width2 - 8, m_sizeList->height());

    // Destination group, below the portion size group.
    m_folderLabel->adjustSize();
    m_folderPanel->setFixedHeight(m_folderLabel->height() + 6);
    const int radioH = Height(m_sameFolderButton);
    m_destinationChoice->setFixedHeight(2 * radioH + 6);
    m_destinationGroup->setGeometry(4, m_compressGroup->y() + m_compressGroup->height() + 4, width2, pageH - height2 - 12);

    // About button, bottom right.
    const int aboutW = ButtonWidth(m_aboutButton);
    m_aboutButton->setGeometry(pageW - aboutW - 4, pageH - Height(m_aboutButton) - 4, aboutW, Height(m_aboutButton));

    // Language group, between the portion size group and the right-hand column.
    const int left8 = m_sizeGroup->x() + m_sizeGroup->width() + 4;
    const int top8 = GroupTop(m_languageGroup);
    int columnW = kDriveSettingsWidth;
    for (const QCheckBox* check : {m_selfRebuildBox, m_toolBarBox, m_wallpaperBox, m_onlySplittableBox,
                                   m_saveOnExitBox, m_splitMethodBox, m_compressBox}) {
        columnW = std::max(columnW, check->sizeHint().width() + 16);
    }
    // The self-rebuilder's system list stands beside its check box.
    columnW =
        std::max(columnW, m_selfRebuildBox->sizeHint().width() + 6 + m_stubSystemList->sizeHint().width() + 16);
    const int languageW =
        std::max(m_englishButton->sizeHint().width(), m_frenchButton->sizeHint().width()) + 16;
    const int wantedW = columnW;
    columnW = std::max(kDriveSettingsWidth, std::min(columnW, pageW - left8 - languageW - 8));
    m_languageGroup->setGeometry(left8, 4, pageW - left8 - columnW - 8, height2);
    m_englishButton->setGeometry(8, top8, m_languageGroup->width() - 16, Height(m_englishButton));
    m_frenchButton->setGeometry(8, top8 + Height(m_englishButton) + 2, m_languageGroup->width() - 16,
                                Height(m_frenchButton));

    // Right-hand column, below the compression group. When a caption would be cut (long French
    // captions on a narrow window) it also takes the free room below the language group.
    int left3 = m_compressGroup->x();
    if (wantedW > columnW) {
        left3 = left8;
        columnW = pageW - left8 - 4;
    }
    const int inner = columnW - 16;
    const int top5 = GroupTop(m_selfRebuildGroup);
    const int systemH = Height(m_stubSystemList);
    const int row5H = std::max(systemH, Height(m_selfRebuildBox));
    m_selfRebuildBox->setGeometry(8, top5 + (row5H - Height(m_selfRebuildBox)) / 2, m_selfRebuildBox->sizeHint().width(),
                             Height(m_selfRebuildBox));
    const int systemLeft = m_selfRebuildBox->x() + m_selfRebuildBox->width() + 6;
    m_stubSystemList->setGeometry(systemLeft, top5 + (row5H - systemH) / 2,
                                 std::min(m_stubSystemList->sizeHint().width(), columnW - systemLeft - 8),
                                 systemH);
    m_selfRebuildGroup->setGeometry(left3, m_compressGroup->height() + 8, columnW, top5 + row5H + 6);
    const int top10 = GroupTop(m_interfaceGroup);
    PlaceCheck(m_toolBarBox, 8, top10, inner);
    PlaceCheck(m_wallpaperBox, 8, m_toolBarBox->y() + m_toolBarBox->height() + 2, inner);
    PlaceCheck(m_onlySplittableBox, 8, m_wallpaperBox->y() + m_wallpaperBox->height() + 2,
               inner);
    m_interfaceGroup->setGeometry(left3, m_selfRebuildGroup->y() + m_selfRebuildGroup->height() + 4, columnW,
                              m_onlySplittableBox->y() + m_onlySplittableBox->height() + 10);
    const int top11 = GroupTop(m_saveGroup);
    PlaceCheck(m_saveOnExitBox, 8, top11, inner);
    m_saveGroup->setGeometry(left3, m_interfaceGroup->y() + m_interfaceGroup->height() + 4, columnW,
                                   top11 + m_saveOnExitBox->height() + 8);
    const int topP = GroupTop(m_performanceGroup);
    PlaceCheck(m_splitMethodBox, 8, topP, inner);
    m_performanceGroup->setGeometry(left3, m_saveGroup->y() + m_saveGroup->height() + 4, columnW,
                                 m_splitMethodBox->y() + m_splitMethodBox->height() + 10);

    // Destination radio buttons.
    // The panel fills the group box's width inside its margins.
    const int panelW = m_destinationGroup->width() - 8;
    m_sameFolderButton->setGeometry(2, 2, panelW - 4, radioH);
    m_otherFolderButton->setGeometry(2, radioH + 4, panelW - 4, radioH);

    // Compression group, top of the right-hand column.
    const int leftC = m_languageGroup->x() + m_languageGroup->width() + 4;
    m_compressGroup->setGeometry(leftC, m_sizeGroup->y(), pageW - leftC - 4, height2);
    const int top3 = GroupTop(m_compressGroup);
    PlaceCheck(m_compressBox, 4, top3, m_compressGroup->width() - 8);
    m_levelLabel->adjustSize();
    m_levelLabel->move(4, m_compressBox->y() + m_compressBox->height() + 7);
    const int comboH = Height(m_levelList);
    const int comboLeft = m_levelLabel->x() + m_levelLabel->width() + 4;
    m_levelList->setGeometry(comboLeft, m_levelLabel->y() + (m_levelLabel->height() - comboH) / 2,
                             m_compressGroup->width() - comboLeft - 4, comboH);
}

// ---- Texts ----

void ConfigPage::applyTexts() {
    const int diskSizeIndex = m_sizeList->currentIndex();
    const int levelIndex = m_levelList->currentIndex();
    if (m_customSizeEdit->value() < 0) {
        m_customSizeEdit->setValue(0);
    }
    m_sizeLabel->setText(sizeLabelText());
    m_levelLabel->setText(T("CompLevel"));
    m_customSizeCaption->setText(T("F1L3Cap"));

    struct Group {
        QGroupBox* box;
        const char* caption;
        const char* hint;
    };
    const Group groups[] = {
        {m_sizeGroup, "GB2Caption", "GB2Hint"},
        {m_compressGroup, "Compression", "CompressionHint"},
        {m_destinationGroup, "GB4Caption", "GB4Hint"},
        {m_selfRebuildGroup, "GB5Caption", "GB5Hint"},
        {m_languageGroup, "GB8Caption", "GB8Hint"},
        {m_interfaceGroup, "GB10Caption", "GB10Hint"},
        {m_saveGroup, "GB11Caption", "GB11Hint"},
        {m_performanceGroup, "gbPerformanceCap", "gbPerformanceHint"},
    };
    for (const Group& g : groups) {
        g.box->setTitle(T(g.caption));
        SetHint(g.box, T(g.hint));
    }

    m_selfRebuildBox->setText(T("CB1Caption"));
    m_stubSystemList->setItemText(0, T("StubSystemLinux"));
    m_stubSystemList->setItemText(1, T("StubSystemWindows"));
    SetHint(m_stubSystemList, T("StubSystemHint"));
    m_toolBarBox->setText(T("CB2Caption"));
    m_wallpaperBox->setText(T("CB3Caption"));
    m_saveOnExitBox->setText(T("chkSSOECaption"));
    m_compressBox->setText(T("UseCompression"));
    m_splitMethodBox->setText(T("chkSplitMethodCap"));
    m_checksumFileBox->setText(T("chkChecksumFileCap"));
    SetHint(m_checksumFileBox, T("chkChecksumFileHint"));
    applyRecoveryTexts();
    m_onlySplittableBox->setText(T("chkOnlySplittableFilesCap"));
    m_aboutButton->setText(T("B2Caption"));
    SetHint(m_aboutButton, T("B2Hint"));

    static const char* const kDiskSizes[5] = {"Radio2", "Radio4", "Radio1", "RB5Text", "Radio7"};
    for (int i = 0; i < 5; ++i) {
        m_sizeList->setItemText(i, T(kDiskSizes[i]));
    }
    static const char* const kLevels[3] = {"Fastest", "Normal", "Best"};
    for (int i = 0; i < 3; ++i) {
        m_levelList->setItemText(i, T(kLevels[i]));
    }
    m_sameFolderButton->setText(T("RB8Caption"));
    m_otherFolderButton->setText(T("RB9Caption"));
    m_englishButton->setText(T("EnglishCaption"));
    m_frenchButton->setText(T("FrenchCaption"));

    m_sizeList->setCurrentIndex(diskSizeIndex);
    m_levelList->setCurrentIndex(levelIndex);
}

}  // namespace zarnik
