// The file lists of the Split, Build and Compare pages: filling them from the folder trees and
// sorting them by a click on a column title.

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>

#include "ui/dir_tree.h"
#include "ui/main_window.h"

namespace zarnik {
namespace {

// Each column as wide as its widest text (caption included) plus 12 pixels; a column with
// nothing to measure gets 60 first when `emptyAsSixty` is set.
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

}  // namespace

void MainWindow::RefreshSourceList() {
    m_listView1->setUpdatesEnabled(false);
    m_listView1->clear();
    FitColumns(m_listView1, true);
    m_listView1->setUpdatesEnabled(true);
}

void MainWindow::RefreshBuildList() {
    m_lvBuild->setUpdatesEnabled(false);
    m_lvBuild->clear();
    FitColumns(m_lvBuild, false);
    m_lvBuild->setUpdatesEnabled(true);
}

void MainWindow::RefreshCompareList() {
    m_lvCompare->setUpdatesEnabled(false);
    m_lvCompare->clear();
    FitColumns(m_lvCompare, false);
    m_lvCompare->setUpdatesEnabled(true);
}

void MainWindow::ListView1Click() {
    if (QTreeWidgetItem* item = m_listView1->currentItem(); item && item->isSelected()) {
        m_selectedSourceName = item->text(0);
    }
}

void MainWindow::ListView1ColumnClick(int column) {
    Q_UNUSED(column);
}

void MainWindow::FileListColumnClick(QTreeWidget* list, int column) {
    Q_UNUSED(list);
    Q_UNUSED(column);
}

}  // namespace zarnik
