// SPDX-License-Identifier: MIT
#include "ui/pages/split_page.h"

#include <QDateTime>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QPushButton>
#include <QTreeWidget>

#include "commands/portion_size.h"
#include "core/format/format.h"
#include "lang/translation_table.h"
#include "ui/dir_tree.h"
#include "ui/pages/hints.h"

namespace zarnik {
namespace {

// The time goes before the names, which say which file is which.
const QList<int> kYielding{2, 0};

// The Portions cell of a file in "number of portions" mode: the count a split of it makes,
// worked out as the split works it out (the header of its first portion included), or
// nothing when the file cannot be cut into that many.
QString PortionsForParts(const std::filesystem::path& file, std::int64_t size, std::int64_t parts) {
    const std::int64_t header =
        static_cast<std::int64_t>(MakeSplitHeader(StorablePath(file.string()), size, false).size());
    const PartsPortionSize cut = PortionSizeForParts(size, header, parts, size);
    return cut.status == PartsPortionSize::Status::Ok ? QString::number(cut.most) : QString();
}

}  // namespace

SplitPage::SplitPage(const TranslationTable& table, QWidget* parent)
    : QWidget(parent),
      m_table(table),
      m_chooser(this, {.group = "GroupBox1",
                       .panel = "Panel2",
                       .tree = "DirectoryOutline1",
                       .splitter = "Splitter1",
                       .list = "ListView1"}),
      m_split(MakePageButton(this, "btnSplit")),
      m_refresh(MakePageButton(this, "btnSplitRefreshInfo")) {
    setObjectName(QStringLiteral("Split"));
    QTreeWidget* list = m_chooser.list;
    connect(m_split, &QPushButton::clicked, this, &SplitPage::splitRequested);
    connect(m_chooser.tree, &DirTree::folderChanged, this, &SplitPage::refreshRequested);
    connect(m_refresh, &QPushButton::clicked, this, &SplitPage::refreshRequested);
    connect(list, &QTreeWidget::itemClicked, this, &SplitPage::rowChosen);
    // The chosen file is the current row however it became current: a click, the arrow keys
    // or typing the start of its name.
    connect(list, &QTreeWidget::currentItemChanged, this, &SplitPage::rowChosen);
    // A double-click on a row splits it. Queued, so that the list has finished with the click
    // before the command takes the window over.
    connect(
        list, &QTreeWidget::itemDoubleClicked, this, [this] { emit splitRequested(); }, Qt::QueuedConnection);
    connect(list->header(), &QHeaderView::sectionClicked, this, &SplitPage::sortByColumn);
    LayOutFilePage(this, m_chooser.box, m_split, m_refresh, nullptr, nullptr);
}

void SplitPage::refresh(std::int64_t portionSize, bool onlySplittable, std::optional<std::int64_t> parts) {
    QTreeWidget* list = m_chooser.list;
    list->setUpdatesEnabled(false);
    list->clear();
    const std::filesystem::path folder = NativeFolder(m_chooser.tree);
    const auto rows = ListSourceFiles(folder, portionSize, onlySplittable, m_table);
    for (const SourceRow& row : rows) {
        auto* item = new RowItem(row, &m_order.code);
        item->setText(0, QString::fromStdString(row.name));
        item->setData(0, kNativeNameRole, QByteArray::fromStdString(row.name));
        item->setText(1, QString::fromStdString(row.sizeText));
        item->setText(2, DateTimeText(row.modifiedTime, m_table.ActiveLanguage()));
        item->setData(2, kShortTextRole,
                      DateText(QDateTime::fromSecsSinceEpoch(row.modifiedTime).date(),
                               LanguageLocale(m_table.ActiveLanguage())));
        if (parts) {
            item->setText(3, PortionsForParts(folder / row.name, row.size, *parts));
        } else if (row.portionsText) {
            item->setText(3, QString::fromStdString(*row.portionsText));
        }
        list->addTopLevelItem(item);
    }
    FitColumns(list, true, kYielding, {0});
    list->setUpdatesEnabled(true);
    m_chooser.tree->update();
}

void SplitPage::rowChosen() {
    if (QTreeWidgetItem* item = m_chooser.list->currentItem()) {
        m_chosenName = item->text(0);
        m_chosenFile = NativeName(item);
        emit fileChosen();
    }
}

void SplitPage::sortByColumn(int column) {
    // Keeps the cast below within the list's four columns.
    if (column < 0 || column > 3) {
        return;
    }
    // Must come before sortItems, since the rows read this code while they are compared.
    m_order.code = m_order.sort.Click(AscendingCode(static_cast<SourceListColumn>(column)));
    // The clicked column reaches the rows through the code, so column 0 and ascending order are
    // passed whichever title was clicked.
    m_chooser.list->sortItems(0, Qt::AscendingOrder);
}

bool SplitPage::chooseRow(const QString& name) {
    return ChooseRow(m_chooser.list, name);
}

void SplitPage::applyTexts() {
    const auto t = [this](const char* key) { return QString::fromStdString(m_table.Translate(key)); };
    m_chooser.box->setTitle(t("GB1Caption"));
    SetHint(m_chooser.box, t("GB1Hint"));
    m_split->setText(t("B1Caption"));
    SetHint(m_split, t("B1Hint"));
    m_refresh->setText(t("B6Caption"));
    SetHint(m_refresh, t("B6Hint"));
    static const char* const kColumns[4] = {"SplitCol1", "SplitCol2", "SplitCol3", "SplitCol4"};
    SetListColumns(m_chooser.list, m_table, kColumns);
}

void SplitPage::layoutPage() {
    // A page that is not on show gets no resize events: its layout is settled here.
    layout()->activate();
}

}  // namespace zarnik
