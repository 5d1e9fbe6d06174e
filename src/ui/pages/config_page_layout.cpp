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
    const int top2 = GroupTop(m_groupBox2);
    m_comboBox1->move(4, top2);
    m_comboBox1->resize(m_comboBox1->width(), Height(m_comboBox1));
    m_label3->adjustSize();
    m_label1->adjustSize();
    m_label3->move(4, m_comboBox1->y() + m_comboBox1->height() + 8);
    m_label1->move(m_label3->x() + m_label3->width() + 4, m_label3->y());
    const int spinH = Height(m_spnDiskSize);
    // Centred on the label it covers (the label shows the size while the editor is hidden).
    m_spnDiskSize->setGeometry(m_label1->x() - 1, m_label1->y() + (m_label1->height() - spinH) / 2, 121,
                               spinH);
    m_groupBox2->move(4, 4);
    const int width2 = m_spnDiskSize->width() + m_label3->width() + 12;
    const int height2 =
        std::max(m_spnDiskSize->y() + spinH, top2 + Height(m_checkBox4) + 7 + Height(m_comboBox2)) + 8;
    m_groupBox2->resize(width2, height2);
    m_comboBox1->resize(width2 - 8, m_comboBox1->height());

    // Destination group, below the portion size group.
    m_label5->adjustSize();
    m_panel6->setFixedHeight(m_label5->height() + 6);
    const int radioH = Height(m_rbtnSameDir);
    m_panel13->setFixedHeight(2 * radioH + 6);
    m_groupBox4->setGeometry(4, m_groupBox3->y() + m_groupBox3->height() + 4, width2, pageH - height2 - 12);

    // About button, bottom right.
    const int aboutW = ButtonWidth(m_button2);
    m_button2->setGeometry(pageW - aboutW - 4, pageH - Height(m_button2) - 4, aboutW, Height(m_button2));

    // Language group, between the portion size group and the right-hand column.
    const int left8 = m_groupBox2->x() + m_groupBox2->width() + 4;
    const int top8 = GroupTop(m_groupBox8);
    int columnW = kDriveSettingsWidth;
    for (const QCheckBox* check : {m_checkBox1, m_checkBox2, m_chkToolBarWallpaper, m_chkOnlySplittable,
                                   m_chkSaveSettingsOnExit, m_chkSplitMethod, m_checkBox4}) {
        columnW = std::max(columnW, check->sizeHint().width() + 16);
    }
    // The self-rebuilder's system list stands beside its check box.
    columnW =
        std::max(columnW, m_checkBox1->sizeHint().width() + 6 + m_cmbStubSystem->sizeHint().width() + 16);
    const int languageW =
        std::max(m_radioButton3->sizeHint().width(), m_radioButton6->sizeHint().width()) + 16;
    const int wantedW = columnW;
    columnW = std::max(kDriveSettingsWidth, std::min(columnW, pageW - left8 - languageW - 8));
    m_groupBox8->setGeometry(left8, 4, pageW - left8 - columnW - 8, height2);
    m_radioButton3->setGeometry(8, top8, m_groupBox8->width() - 16, Height(m_radioButton3));
    m_radioButton6->setGeometry(8, top8 + Height(m_radioButton3) + 2, m_groupBox8->width() - 16,
                                Height(m_radioButton6));

    // Right-hand column, below the compression group. When a caption would be cut (long French
    // captions on a narrow window) it also takes the free room below the language group.
    int left3 = m_groupBox3->x();
    if (wantedW > columnW) {
        left3 = left8;
        columnW = pageW - left8 - 4;
    }
    const int inner = columnW - 16;
    const int top5 = GroupTop(m_groupBox5);
    const int systemH = Height(m_cmbStubSystem);
    const int row5H = std::max(systemH, Height(m_checkBox1));
    m_checkBox1->setGeometry(8, top5 + (row5H - Height(m_checkBox1)) / 2, m_checkBox1->sizeHint().width(),
                             Height(m_checkBox1));
    const int systemLeft = m_checkBox1->x() + m_checkBox1->width() + 6;
    m_cmbStubSystem->setGeometry(systemLeft, top5 + (row5H - systemH) / 2,
                                 std::min(m_cmbStubSystem->sizeHint().width(), columnW - systemLeft - 8),
                                 systemH);
    m_groupBox5->setGeometry(left3, m_groupBox3->height() + 8, columnW, top5 + row5H + 6);
    const int top10 = GroupTop(m_groupBox10);
    PlaceCheck(m_checkBox2, 8, top10, inner);
    PlaceCheck(m_chkToolBarWallpaper, 8, m_checkBox2->y() + m_checkBox2->height() + 2, inner);
    PlaceCheck(m_chkOnlySplittable, 8, m_chkToolBarWallpaper->y() + m_chkToolBarWallpaper->height() + 2,
               inner);
    m_groupBox10->setGeometry(left3, m_groupBox5->y() + m_groupBox5->height() + 4, columnW,
                              m_chkOnlySplittable->y() + m_chkOnlySplittable->height() + 10);
    const int top11 = GroupTop(m_gbDriveSettings);
    PlaceCheck(m_chkSaveSettingsOnExit, 8, top11, inner);
    m_gbDriveSettings->setGeometry(left3, m_groupBox10->y() + m_groupBox10->height() + 4, columnW,
                                   top11 + m_chkSaveSettingsOnExit->height() + 8);
    const int topP = GroupTop(m_gbPerformance);
    PlaceCheck(m_chkSplitMethod, 8, topP, inner);
    m_gbPerformance->setGeometry(left3, m_gbDriveSettings->y() + m_gbDriveSettings->height() + 4, columnW,
                                 m_chkSplitMethod->y() + m_chkSplitMethod->height() + 10);

    // Destination radio buttons.
    // The panel fills the group box's width inside its margins.
    const int panelW = m_groupBox4->width() - 8;
    m_rbtnSameDir->setGeometry(2, 2, panelW - 4, radioH);
    m_rbtnSpecifyDest->setGeometry(2, radioH + 4, panelW - 4, radioH);

    // Compression group, top of the right-hand column.
    const int leftC = m_groupBox8->x() + m_groupBox8->width() + 4;
    m_groupBox3->setGeometry(leftC, m_groupBox2->y(), pageW - leftC - 4, height2);
    const int top3 = GroupTop(m_groupBox3);
    PlaceCheck(m_checkBox4, 4, top3, m_groupBox3->width() - 8);
    m_label4->adjustSize();
    m_label4->move(4, m_checkBox4->y() + m_checkBox4->height() + 7);
    const int comboH = Height(m_comboBox2);
    const int comboLeft = m_label4->x() + m_label4->width() + 4;
    m_comboBox2->setGeometry(comboLeft, m_label4->y() + (m_label4->height() - comboH) / 2,
                             m_groupBox3->width() - comboLeft - 4, comboH);
}

// ---- Texts ----

void ConfigPage::applyTexts() {
    const int diskSizeIndex = m_comboBox1->currentIndex();
    const int levelIndex = m_comboBox2->currentIndex();
    if (m_spnDiskSize->value() < 0) {
        m_spnDiskSize->setValue(0);
    }
    m_label1->setText(sizeLabelText());
    m_label4->setText(T("CompLevel"));
    m_label3->setText(T("F1L3Cap"));

    struct Group {
        QGroupBox* box;
        const char* caption;
        const char* hint;
    };
    const Group groups[] = {
        {m_groupBox2, "GB2Caption", "GB2Hint"},
        {m_groupBox3, "Compression", "CompressionHint"},
        {m_groupBox4, "GB4Caption", "GB4Hint"},
        {m_groupBox5, "GB5Caption", "GB5Hint"},
        {m_groupBox8, "GB8Caption", "GB8Hint"},
        {m_groupBox10, "GB10Caption", "GB10Hint"},
        {m_gbDriveSettings, "GB11Caption", "GB11Hint"},
        {m_gbPerformance, "gbPerformanceCap", "gbPerformanceHint"},
    };
    for (const Group& g : groups) {
        g.box->setTitle(T(g.caption));
        SetHint(g.box, T(g.hint));
    }

    m_checkBox1->setText(T("CB1Caption"));
    m_cmbStubSystem->setItemText(0, T("StubSystemLinux"));
    m_cmbStubSystem->setItemText(1, T("StubSystemWindows"));
    SetHint(m_cmbStubSystem, T("StubSystemHint"));
    m_checkBox2->setText(T("CB2Caption"));
    m_chkToolBarWallpaper->setText(T("CB3Caption"));
    m_chkSaveSettingsOnExit->setText(T("chkSSOECaption"));
    m_checkBox4->setText(T("UseCompression"));
    m_chkSplitMethod->setText(T("chkSplitMethodCap"));
    m_chkChecksumFile->setText(T("chkChecksumFileCap"));
    SetHint(m_chkChecksumFile, T("chkChecksumFileHint"));
    applyRecoveryTexts();
    m_chkOnlySplittable->setText(T("chkOnlySplittableFilesCap"));
    m_button2->setText(T("B2Caption"));
    SetHint(m_button2, T("B2Hint"));

    static const char* const kDiskSizes[5] = {"Radio2", "Radio4", "Radio1", "RB5Text", "Radio7"};
    for (int i = 0; i < 5; ++i) {
        m_comboBox1->setItemText(i, T(kDiskSizes[i]));
    }
    static const char* const kLevels[3] = {"Fastest", "Normal", "Best"};
    for (int i = 0; i < 3; ++i) {
        m_comboBox2->setItemText(i, T(kLevels[i]));
    }
    m_rbtnSameDir->setText(T("RB8Caption"));
    m_rbtnSpecifyDest->setText(T("RB9Caption"));
    m_radioButton3->setText(T("EnglishCaption"));
    m_radioButton6->setText(T("FrenchCaption"));

    m_comboBox1->setCurrentIndex(diskSizeIndex);
    m_comboBox2->setCurrentIndex(levelIndex);
}

}  // namespace zarnik
