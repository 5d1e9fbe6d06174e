// SPDX-License-Identifier: MIT
#include "ui/pages/file_list_page.h"

#include <QDateTime>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "catalog/folder_listing.h"
#include "core/format/format.h"
#include "core/recovery/recovery_plan.h"

#include "lang/translation_table.h"
#include "ui/dir_tree.h"
#include "ui/lock_icon.h"
#include "ui/named_widget.h"
#include "ui/pages/hints.h"
#include "ui/search_animation.h"

namespace zarnik {
namespace {

// Where the list is narrow, the original's name gives up its width first, then the time, and
// last the portion's name, which is the one clicked.
const QList<int> kYielding{2, 1, 0};
const QList<int> kNameColumns{0, 2};

// A folder of at most this many entries is listed at once, so that its rows are there as soon
// as it is chosen; a larger one is listed on a thread of its own.
constexpr std::size_t kListedAtOnce = 1000;
// Rows put in the list between two turns of the event loop: far below a tenth of a second.
constexpr std::size_t kRowsPerStep = 500;

}  // namespace

const FileListPage::Setup FileListPage::kRebuild = {
    .page = "Build",
    .chooser = {.group = "GroupBox7",
                .panel = "Panel14",
                .tree = "DirectoryOutline2",
                .splitter = "Splitter2",
                .list = "lvBuild"},
    .commandButton = "btnBuild",
    .refreshButton = "btnBuildRefresh",
    .searchButton = "Button7",
    .animation = "Animate2",
    .groupCaption = "GB7Caption",
    .groupHint = "GB7Hint",
    .commandCaption = "B5Caption",
    .commandHint = "B5Hint",
    .repairButton = "btnRepair",
};

const FileListPage::Setup FileListPage::kCompare = {
    .page = "Compare",
    .chooser = {.group = "gbCompare",
                .panel = "Panel5",
                .tree = "DirectoryOutline4",
                .splitter = "Splitter3",
                .list = "lvCompare"},
    .commandButton = "btnCompare",
    .refreshButton = "btnRefreshCompare",
    .searchButton = "btnSearchCompare",
    .animation = "Animate1",
    .groupCaption = "gbCompareCap",
    .groupHint = "gbCompareHint",
    .commandCaption = "btnCompareCap",
    .commandHint = "btnCompareHint",
};

FileListPage::FileListPage(const Setup& setup, const TranslationTable& table, ListOrder& order,
                           QWidget* parent)
    : QWidget(parent),
      m_setup(setup),
      m_table(table),
      m_order(order),
      m_chooser(this, setup.chooser),
      m_command(MakePageButton(this, setup.commandButton)),
      m_refresh(MakePageButton(this, setup.refreshButton)),
      m_search(MakePageButton(this, setup.searchButton)),
      m_animation(MakeNamed<SearchAnimation>(this, setup.animation)),
      m_fillTimer(new QTimer(this)) {
    setObjectName(QString::fromLatin1(setup.page));
    // The search animation is placed and started by the search.
    m_animation->adjustSize();
    m_animation->hide();

    QTreeWidget* list = m_chooser.list;
    connect(m_command, &QPushButton::clicked, this, &FileListPage::commandRequested);
    if (setup.repairButton != nullptr) {
        m_repair = MakePageButton(this, setup.repairButton);
        m_repair->setEnabled(false);
        connect(m_repair, &QPushButton::clicked, this, &FileListPage::repairRequested);
        connect(list, &QTreeWidget::itemSelectionChanged, this, &FileListPage::updateRepairButton);
    }
    connect(m_search, &QPushButton::clicked, this, &FileListPage::searchRequested);
    connect(m_chooser.tree, &DirTree::folderChanged, this, &FileListPage::refresh);
    connect(m_refresh, &QPushButton::clicked, this, &FileListPage::refresh);
    // A double-click on a row runs the page's command on it. Queued, so that the list has
    // finished with the click before the command takes the window over.
    connect(
        list, &QTreeWidget::itemDoubleClicked, this, [this] { emit commandRequested(); },
        Qt::QueuedConnection);
    connect(list->header(), &QHeaderView::sectionClicked, this, &FileListPage::sortByColumn);
    // Zero: the next batch goes in as soon as the events waiting have been seen to.
    m_fillTimer->setInterval(0);
    connect(m_fillTimer, &QTimer::timeout, this, &FileListPage::fillStep);
    // The search animation stands under the Search button, in the button column.
    LayOutFilePage(this, m_chooser.box, m_command, m_refresh, m_search, m_animation, m_repair);
}

void FileListPage::updateRepairButton() {
    bool offered = false;
    const QList<QTreeWidgetItem*> selected = m_chooser.list->selectedItems();
    if (!selected.isEmpty() && selected.first()->type() == QTreeWidgetItem::UserType) {
        if (const SplitFileRow* row = static_cast<const RowItem*>(selected.first())->setRow()) {
            if (row->kind == SplitFileRow::Kind::FirstPortionMissing) {
                offered = row->repairable;
            } else {
                std::error_code ec;
                offered = std::filesystem::exists(
                    folder() / recovery::IndexFileName(PortionBaseName(NativeName(selected.first()))), ec);
            }
        }
    }
    m_repair->setEnabled(offered);
}

void FileListPage::refresh() {
    dropListing();
    QTreeWidget* list = m_chooser.list;
    list->clear();
    m_widest = {};
    m_sortWhenFull = false;
    const std::filesystem::path folder = NativeFolder(m_chooser.tree);
    if (FolderHoldsAtMost(folder, kListedAtOnce)) {
        list->setUpdatesEnabled(false);
        m_rows = ListSetRows(folder, m_programFolder.toStdString(), m_table, m_drives);
        addRows(m_rows.size());
        rowsComplete();
        list->setUpdatesEnabled(true);
        return;
    }
    FitColumns(list, false, kYielding, kNameColumns, &m_widest);
    m_listing = new SetListing(folder, m_programFolder.toStdString(), m_table,
                               m_drives ? m_drives->Type(folder) : DriveType::Fixed, this);
    SetListing* listing = m_listing;
    connect(listing, &SetListing::finished, this, [this, listing] { onListed(listing); });
    listing->start();
    emit fillingStarted();
}

bool FileListPage::filling() const {
    return m_listing != nullptr || m_fillTimer->isActive();
}

void FileListPage::finishFilling() {
    if (m_listing) {
        m_listing->wait();
        m_rows = m_listing->takeRows();
        m_next = 0;
        // Deleted now, so that its finished() still on its way goes nowhere.
        delete m_listing;
        m_listing = nullptr;
    } else if (!m_fillTimer->isActive()) {
        return;
    }
    m_fillTimer->stop();
    addRows(m_rows.size() - m_next);
    rowsComplete();
}

void FileListPage::dropListing() {
    m_fillTimer->stop();
    m_rows.clear();
    m_next = 0;
    if (m_listing) {
        // It ends at its next folder entry and goes once its thread has.
        m_listing->stop();
        disconnect(m_listing, nullptr, this, nullptr);
        connect(m_listing, &SetListing::finished, m_listing, &QObject::deleteLater);
        m_listing = nullptr;
    }
}

void FileListPage::onListed(SetListing* listing) {
    if (listing != m_listing) {
        return;
    }
    m_rows = listing->takeRows();
    m_next = 0;
    listing->deleteLater();
    m_listing = nullptr;
    m_fillTimer->start();
}

void FileListPage::fillStep() {
    addRows(kRowsPerStep);
    if (m_next < m_rows.size()) {
        FitColumns(m_chooser.list, false, kYielding, kNameColumns, &m_widest);
        return;
    }
    m_fillTimer->stop();
    rowsComplete();
}

void FileListPage::addRows(std::size_t count) {
    QTreeWidget* list = m_chooser.list;
    const std::size_t end = std::min(m_rows.size(), m_next + count);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(end - m_next));
    for (; m_next < end; ++m_next) {
        ListedSetRow& listed = m_rows[m_next];
        const SplitFileRow& row = listed.row;
        auto* item = new RowItem(row, &m_order.code);
        item->setText(0, QString::fromStdString(row.name));
        item->setData(0, kNativeNameRole, QByteArray::fromStdString(row.name));
        item->setText(1, listed.dateTime);
        item->setData(1, kShortTextRole, listed.date);
        item->setText(2, QString::fromStdString(row.originalName));
        if (row.sealed) {
            item->setIcon(2, LockIcon());
        }
        if (row.originalSize) {
            item->setText(3, QString::fromStdString(*row.originalSize));
        }
        items << item;
    }
    const int first = list->topLevelItemCount();
    list->addTopLevelItems(items);
    MeasureRows(list, first, m_widest);
}

void FileListPage::rowsComplete() {
    m_rows.clear();
    m_next = 0;
    QTreeWidget* list = m_chooser.list;
    FitColumns(list, false, kYielding, kNameColumns, &m_widest);
    if (m_sortWhenFull) {
        m_sortWhenFull = false;
        list->sortItems(0, Qt::AscendingOrder);
    }
    m_chooser.tree->update();
    emit listFilled();
}

std::filesystem::path FileListPage::folder() const {
    return NativeFolder(m_chooser.tree);
}

std::string FileListPage::selectedEntry() const {
    return SelectedEntry(m_chooser.list);
}

void FileListPage::sortByColumn(int column) {
    if (column < 0 || column > 3) {
        return;
    }
    // The Rebuild and Compare lists share one order: a click on either continues from the other.
    m_order.code = m_order.sort.Click(AscendingCode(static_cast<SplitListColumn>(column)));
    m_chooser.list->sortItems(0, Qt::AscendingOrder);
    // The rows still to come take their places once all are in.
    m_sortWhenFull = filling();
}

void FileListPage::showFolder(const QString& folder) {
    // The tree reads its list when its folder changes, but not when it already showed it.
    m_chooser.tree->setCurrentFolder(folder);
    refresh();
}

bool FileListPage::chooseFirstOf(const QStringList& names) {
    finishFilling();
    for (const QString& name : names) {
        if (ChooseRow(m_chooser.list, name)) {
            m_chooser.list->setFocus();
            return true;
        }
    }
    return false;
}

bool FileListPage::hasAnyOf(const QStringList& names) {
    finishFilling();
    return std::any_of(names.begin(), names.end(),
                       [this](const QString& name) { return HasRow(m_chooser.list, name); });
}

void FileListPage::selectFoundFile(const QString& path) {
    const auto slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    QTreeWidget* list = m_chooser.list;
    // The tree refreshes the list when its folder changes; when it already showed that
    // folder, the list is refreshed here so that it shows the file.
    if (m_chooser.tree->currentFolder() == folder || !m_chooser.tree->setCurrentFolder(folder)) {
        refresh();
    }
    finishFilling();
    list->clearSelection();
    ChooseRow(list, name);
    list->setFocus();
}

void FileListPage::startSearchAnimation() {
    // Its place under the Search button is kept by the page's layout.
    m_animation->show();
    m_animation->raise();
    m_animation->start();
}

void FileListPage::stopSearchAnimation() {
    m_animation->stop();
    m_animation->hide();
}

void FileListPage::applyTexts() {
    const auto t = [this](const char* key) { return QString::fromStdString(m_table.Translate(key)); };
    m_chooser.box->setTitle(t(m_setup.groupCaption));
    SetHint(m_chooser.box, t(m_setup.groupHint));
    m_command->setText(t(m_setup.commandCaption));
    SetHint(m_command, t(m_setup.commandHint));
    m_refresh->setText(t("B6Caption"));
    SetHint(m_refresh, t("B6Hint"));
    m_search->setText(t("B7Caption"));
    SetHint(m_search, t("B7Hint"));
    if (m_repair != nullptr) {
        m_repair->setText(t("btnRepairCap"));
        SetHint(m_repair, t("btnRepairHint"));
    }
    static const char* const kColumns[4] = {"SplitCol1", "SplitCol3", "BuildCol3", "BuildCol4"};
    SetListColumns(m_chooser.list, m_table, kColumns);
    // The captions of the other language may be wider than the columns: a list not refreshed
    // since (a page not on show) must not cut them.
    FitColumns(m_chooser.list, false, kYielding, kNameColumns);
}

void FileListPage::layoutPage() {
    // A page that is not on show gets no resize events: its layout is settled here.
    layout()->activate();
}

}  // namespace zarnik
