// SPDX-License-Identifier: MIT
// The texts and the layouts of the Config page. Every control takes the room its caption
// needs, in every font and language; the page only decides where the right-hand column goes.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <span>

#include "commands/option_table.h"
#include "lang/translation_table.h"
#include "ui/dir_tree.h"
#include "ui/pages/config_page.h"
#include "ui/pages/hints.h"

namespace zarnik {
namespace {

// Room around the page and between its groups.
constexpr int kGap = 4;
// The right-hand column is never narrower than this, whatever its captions.
constexpr int kColumnWidth = 165;
// Narrowest width of the custom size editor.
constexpr int kCustomSizeWidth = 121;

// Margins inside a group box, whose own frame already keeps the room of its title.
void SetGroupMargins(QLayout* layout, int side) {
    layout->setContentsMargins(side, 2, side, 4);
    layout->setSpacing(2);
}

QVBoxLayout* Column(QGroupBox* box, std::initializer_list<QWidget*> controls) {
    auto* column = new QVBoxLayout(box);
    SetGroupMargins(column, 6);
    for (QWidget* control : controls) {
        column->addWidget(control);
    }
    column->addStretch(1);
    return column;
}

}  // namespace

void ConfigPage::buildLayout() {
    // Portion size: the list across the group, the custom size below it. The size editor
    // shares the cell of the label that shows the size, and keeps its room while hidden so
    // the group keeps its width whichever size is chosen.
    auto* size = new QGridLayout(m_sizeGroup);
    SetGroupMargins(size, 2);
    size->setVerticalSpacing(4);
    size->setHorizontalSpacing(4);
    size->addWidget(m_sizeList, 0, 0, 1, 2);
    size->addWidget(m_customSizeCaption, 1, 0);
    size->addWidget(m_sizeLabel, 1, 1);
    size->addWidget(m_customSizeEdit, 1, 1);
    size->addWidget(m_spnPortionCount, 1, 1);
    size->setColumnStretch(1, 1);
    size->setRowStretch(2, 1);
    m_customSizeEdit->setMinimumWidth(kCustomSizeWidth);
    QSizePolicy keepRoom = m_customSizeEdit->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_customSizeEdit->setSizePolicy(keepRoom);

    Column(m_languageGroup, {m_englishButton, m_frenchButton});

    // Compression: the box, then the level's caption and list on one line.
    auto* compression = new QGridLayout(m_compressGroup);
    SetGroupMargins(compression, 2);
    compression->setVerticalSpacing(4);
    compression->setHorizontalSpacing(4);
    compression->addWidget(m_compressBox, 0, 0, 1, 2);
    compression->addWidget(m_levelLabel, 1, 0);
    compression->addWidget(m_levelList, 1, 1);
    compression->setColumnStretch(1, 1);
    compression->setRowStretch(2, 1);

    // Destination: the two choices, the tree, the folder line, whether the portions are
    // sealed with a password, then the files a split writes beside its portions, one row each.
    auto* choices = new QVBoxLayout(m_destinationChoice);
    choices->setContentsMargins(2, 2, 2, 2);
    choices->setSpacing(2);
    choices->addWidget(m_sameFolderButton);
    choices->addWidget(m_otherFolderButton);
    auto* folderLine = new QHBoxLayout(m_folderPanel);
    folderLine->setContentsMargins(3, 3, 3, 3);
    folderLine->addWidget(m_folderLabel);
    // The folder is data, not a caption: a long one is cut rather than widening the page.
    m_folderLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* destination = new QVBoxLayout(m_destinationGroup);
    SetGroupMargins(destination, 2);
    destination->addWidget(m_destinationChoice);
    destination->addWidget(m_destinationTree, 1);
    destination->addWidget(m_folderPanel);
    m_outputFiles = new QFormLayout();
    m_outputFiles->setContentsMargins(2, 0, 0, 0);
    m_outputFiles->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // A caption and its list that do not fit side by side (a larger font, longer words) go one
    // above the other rather than past the group's edge.
    m_outputFiles->setRowWrapPolicy(QFormLayout::WrapLongRows);
    for (const auto& [row, box] : m_besidePortionBoxes) {
        m_outputFiles->addRow(box);
    }
    m_outputFiles->addRow(m_recoveryLabel, m_recoveryList);
    m_outputFiles->addRow(m_recoveryPromise);
    destination->addLayout(m_outputFiles);

    // The right-hand column: the check-box groups top to bottom, the About button at the foot.
    auto* selfRebuild = new QHBoxLayout(m_selfRebuildGroup);
    SetGroupMargins(selfRebuild, 6);
    selfRebuild->setSpacing(6);
    selfRebuild->addWidget(m_selfRebuildBox);
    selfRebuild->addWidget(m_stubSystemList);
    selfRebuild->addStretch(1);
    Column(m_interfaceGroup, {m_toolBarBox, m_wallpaperBox, m_onlySplittableBox});
    Column(m_saveGroup, {m_saveOnExitBox});
    Column(m_performanceGroup, {m_splitMethodBox});
    m_sideColumn = new QVBoxLayout();
    m_sideColumn->setSpacing(kGap);
    for (QGroupBox* group : {m_selfRebuildGroup, m_interfaceGroup, m_saveGroup, m_performanceGroup}) {
        m_sideColumn->addWidget(group);
    }
    m_sideColumn->addStretch(1);
    m_aboutButton->setMinimumWidth(75);
    m_sideColumn->addWidget(m_aboutButton, 0, Qt::AlignRight);

    // The page: portion size, language and compression across the top; the destination
    // below the portion size; the right-hand column below the compression group. The
    // language group takes the width the two outer columns leave.
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(kGap, kGap, kGap, kGap);
    m_grid->setSpacing(kGap);
    m_grid->addWidget(m_sizeGroup, 0, 0);
    m_grid->addWidget(m_languageGroup, 0, 1);
    m_grid->addWidget(m_compressGroup, 0, 2);
    m_grid->addWidget(m_destinationGroup, 1, 0);
    m_grid->addLayout(m_sideColumn, 1, 2);
    m_grid->setColumnStretch(1, 1);
    m_grid->setRowStretch(1, 1);
    m_grid->setColumnMinimumWidth(2, kColumnWidth);
}

void ConfigPage::placeSideColumn() {
    // Where the captions of the right-hand column would not fit beside a language group of
    // its least width (long French captions, a large font), the column also takes the room
    // below the language group.
    const int left = std::max(m_sizeGroup->sizeHint().width(), m_destinationGroup->sizeHint().width());
    const int column = std::max(m_sideColumn->sizeHint().width(), m_compressGroup->sizeHint().width());
    const int needed = 2 * kGap + left + kGap + m_languageGroup->minimumSizeHint().width() + kGap + column;
    const bool wide = needed > width();
    if (wide == m_sideColumnWide) {
        return;
    }
    m_sideColumnWide = wide;
    m_grid->removeItem(m_sideColumn);
    m_grid->addLayout(m_sideColumn, 1, wide ? 1 : 2, 1, wide ? 2 : 1);
}

QSize ConfigPage::minimumSizeHint() const {
    const int left =
        std::max(m_sizeGroup->minimumSizeHint().width(), m_destinationGroup->minimumSizeHint().width());
    const int top = m_languageGroup->minimumSizeHint().width() + kGap +
                    std::max(kColumnWidth, m_compressGroup->minimumSizeHint().width());
    const int right = std::max(top, m_sideColumn->minimumSize().width());
    return {2 * kGap + left + kGap + right, m_grid->totalMinimumSize().height()};
}

void ConfigPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSideColumn();
}

void ConfigPage::layoutPage() {
    // A page that is not on show gets no resize events: its layouts are settled here so
    // that it is placed like the page on show. After new texts (a language switch with this
    // page in view) the layouts still hold what the old captions needed: they are all
    // worked out again before the side column chooses its place from them.
    m_grid->invalidate();
    m_grid->activate();
    placeSideColumn();
    m_grid->activate();
    for (QGroupBox* group : findChildren<QGroupBox*>()) {
        group->layout()->activate();
    }
    for (QFrame* panel : {m_destinationChoice, m_folderPanel}) {
        panel->layout()->activate();
    }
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
    m_customSizeCaption->setText(sizeCaption());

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

    // The controls of the table's options: their captions and their own hints.
    for (const options::OptionRow& row : options::Table()) {
        QWidget* control =
            row.widgetName != nullptr ? findChild<QWidget*>(QLatin1String(row.widgetName)) : nullptr;
        if (auto* button = qobject_cast<QAbstractButton*>(control);
            button != nullptr && row.captionKey != nullptr) {
            button->setText(T(row.captionKey));
        }
        if (control != nullptr && row.hintKey != nullptr) {
            SetHint(control, T(row.hintKey));
        }
    }
    // The lists of values: each item's caption from its choice.
    const auto fillList = [this](QComboBox* list, std::span<const options::Choice> choices) {
        for (std::size_t i = 0; i < choices.size(); ++i) {
            list->setItemText(static_cast<int>(i), T(choices[i].captionKey));
        }
    };
    fillList(m_stubSystemList, options::SystemChoices());
    SetHint(m_stubSystemList, T("StubSystemHint"));
    m_splitMethodBox->setText(T("chkSplitMethodCap"));
    applyRecoveryTexts();
    m_aboutButton->setText(T("B2Caption"));
    SetHint(m_aboutButton, T("B2Hint"));

    fillList(m_sizeList, options::SizeChoices());
    // The open list is as wide as its longest text, however narrow the closed box.
    m_sizeList->view()->setMinimumWidth(m_sizeList->view()->sizeHintForColumn(0) + 8);
    fillList(m_levelList, options::LevelChoices());
    m_sameFolderButton->setText(T("RB8Caption"));
    m_englishButton->setText(T("EnglishCaption"));
    m_frenchButton->setText(T("FrenchCaption"));

    m_sizeList->setCurrentIndex(diskSizeIndex);
    m_levelList->setCurrentIndex(levelIndex);
    // Captions of another length may move the right-hand column.
    placeSideColumn();
}

}  // namespace zarnik
