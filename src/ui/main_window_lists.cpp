// The file lists of the Split, Build and Compare pages: filling them from the folder trees and
// sorting them by a click on a column title.

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QTreeWidget>
#include <algorithm>
#include <variant>

#include "catalog/list_sort.h"
#include "catalog/source_list.h"
#include "catalog/split_file_list.h"
#include "ui/dir_tree.h"
#include "ui/main_window.h"

namespace zarnik {
namespace {

QString Text(const std::string& bytes) {
    return QString::fromStdString(bytes);
}

// A list row that keeps the catalog's row, so that a sort compares what the catalog compares.
class RowItem : public QTreeWidgetItem {
public:
    RowItem(std::variant<SourceRow, SplitFileRow> row, const int* code)
        : QTreeWidgetItem(UserType), m_row(std::move(row)), m_code(code) {}

    bool operator<(const QTreeWidgetItem& other) const override {
        const auto& that = static_cast<const RowItem&>(other).m_row;
        if (const auto* a = std::get_if<SourceRow>(&m_row)) {
            return CompareSourceRows(*a, std::get<SourceRow>(that), *m_code) < 0;
        }
        return CompareSplitFileRows(std::get<SplitFileRow>(m_row), std::get<SplitFileRow>(that), *m_code) < 0;
    }

private:
    std::variant<SourceRow, SplitFileRow> m_row;
    const int* m_code;
};

// Each column as wide as its widest text (caption included) plus 12 pixels; in the Split list
// a column with nothing to measure is 60 before the 12 are added.
void FitColumns(QTreeWidget* list, bool emptyAsSixty) {
    const QFontMetrics metrics(list->font());
    for (int column = 0; column < list->columnCount(); ++column) {
        int width = metrics.horizontalAdvance(list->headerItem()->text(column));
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            width = std::max(width, metrics.horizontalAdvance(list->topLevelItem(row)->text(column)));
        }
        if (width == 0 && emptyAsSixty) {
            width = 60;
        }
        list->setColumnWidth(column, width + 12);
    }
}

std::filesystem::path FolderPath(const DirTree* tree) {
    return std::filesystem::path(QFile::encodeName(tree->currentFolder()).toStdString());
}

}  // namespace

QString MainWindow::LongTimeFormat() {
    // The locale's long time without the time zone's name, which the lists and the clock do
    // not need and which would only widen them.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

QString MainWindow::DateTimeText(std::int64_t modifiedTime) {
    const QLocale locale = QLocale::system();
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(modifiedTime);
    QString text = locale.toString(moment.date(), QLocale::ShortFormat);
    if (moment.time() != QTime(0, 0)) {
        text += QLatin1Char(' ') + locale.toString(moment.time(), LongTimeFormat());
    }
    return text;
}

void MainWindow::RefreshSourceList() {
    m_listView1->setUpdatesEnabled(false);
    m_listView1->clear();
    const auto rows =
        ListSourceFiles(FolderPath(m_tree1), m_portionSize, m_chkOnlySplittable->isChecked(), m_table);
    for (const SourceRow& row : rows) {
        auto* item = new RowItem(row, &m_splitSortCode);
        item->setText(0, Text(row.name));
        item->setData(0, kNativeNameRole, QByteArray::fromStdString(row.name));
        item->setText(1, Text(row.sizeText));
        item->setText(2, DateTimeText(row.modifiedTime));
        if (row.portionsText) {
            item->setText(3, Text(*row.portionsText));
        }
        m_listView1->addTopLevelItem(item);
    }
    FitColumns(m_listView1, true);
    m_listView1->setUpdatesEnabled(true);
    m_tree1->update();
}

void MainWindow::refreshSplitFileList(QTreeWidget* list, DirTree* tree) {
    list->setUpdatesEnabled(false);
    list->clear();
    const auto rows = ListSplitFiles(FolderPath(tree), m_programFolder.toStdString(), m_table);
    for (const SplitFileRow& row : rows) {
        auto* item = new RowItem(row, &m_fileSortCode);
        item->setText(0, Text(row.name));
        item->setData(0, kNativeNameRole, QByteArray::fromStdString(row.name));
        item->setText(1, DateTimeText(row.modifiedTime));
        item->setText(2, Text(row.originalName));
        if (row.originalSize) {
            item->setText(3, Text(*row.originalSize));
        }
        list->addTopLevelItem(item);
    }
    FitColumns(list, false);
    list->setUpdatesEnabled(true);
    tree->update();
}

void MainWindow::RefreshBuildList() {
    refreshSplitFileList(m_lvBuild, m_tree2);
}

void MainWindow::RefreshCompareList() {
    refreshSplitFileList(m_lvCompare, m_tree4);
}

void MainWindow::ListView1Click() {
    if (QTreeWidgetItem* item = m_listView1->currentItem()) {
        m_selectedSourceName = item->text(0);
        m_selectedSourceFile = nativeName(item);
    }
}

void MainWindow::ListView1ColumnClick(int column) {
    if (column < 0 || column > 3) {
        return;
    }
    m_splitSortCode = m_splitSort.Click(AscendingCode(static_cast<SourceListColumn>(column)));
    m_listView1->sortItems(0, Qt::AscendingOrder);
}

void MainWindow::FileListColumnClick(QTreeWidget* list, int column) {
    if (column < 0 || column > 3) {
        return;
    }
    // The Build and Compare lists share one order: a click on either continues from the other.
    m_fileSortCode = m_fileSort.Click(AscendingCode(static_cast<SplitListColumn>(column)));
    list->sortItems(0, Qt::AscendingOrder);
}

}  // namespace zarnik
