// SPDX-License-Identifier: MIT
#include "ui/pages/column_fit.h"

#include <QEvent>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>

namespace zarnik {
namespace {

// File names cut short keep their start and their extension.
class MiddleElidingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideMiddle;
    }
};

}  // namespace

ColumnFit::ColumnFit(QTreeWidget* list, const QList<int>& nameColumns, int dateColumn)
    : QObject(list), m_list(list), m_yielding(nameColumns) {
    setObjectName(QStringLiteral("columnFit"));
    m_yielding << dateColumn;
    // A date cut short keeps its day; the time goes first.
    m_list->setTextElideMode(Qt::ElideRight);
    auto* names = new MiddleElidingDelegate(this);
    for (const int column : nameColumns) {
        m_list->setItemDelegateForColumn(column, names);
    }
    m_list->viewport()->installEventFilter(this);
}

ColumnFit* ColumnFit::Of(QTreeWidget* list, const QList<int>& nameColumns, int dateColumn) {
    if (auto* fit = list->findChild<ColumnFit*>(QStringLiteral("columnFit"), Qt::FindDirectChildrenOnly)) {
        return fit;
    }
    return new ColumnFit(list, nameColumns, dateColumn);
}

void ColumnFit::setWidths(const QList<int>& natural, const QList<int>& least) {
    m_natural = natural;
    m_least = least;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_list->topLevelItem(row);
        for (const int column : m_yielding) {
            item->setToolTip(column, item->text(column));
        }
    }
    apply();
}

bool ColumnFit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == m_list->viewport()) {
        apply();
    }
    return QObject::eventFilter(watched, event);
}

void ColumnFit::apply() {
    QList<int> widths = m_natural;
    int total = 0;
    for (const int width : widths) {
        total += width;
    }
    int excess = total - m_list->viewport()->width();
    for (const int column : m_yielding) {
        if (excess <= 0) {
            break;
        }
        if (column < 0 || column >= widths.size()) {
            continue;
        }
        const int given = std::clamp(widths[column] - m_least[column], 0, excess);
        widths[column] -= given;
        excess -= given;
    }
    for (int column = 0; column < widths.size(); ++column) {
        if (m_list->columnWidth(column) != widths[column]) {
            m_list->setColumnWidth(column, widths[column]);
        }
    }
}

}  // namespace zarnik
