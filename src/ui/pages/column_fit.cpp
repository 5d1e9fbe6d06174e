// SPDX-License-Identifier: MIT
#include "ui/pages/column_fit.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>

#include "ui/pages/file_page_parts.h"

namespace zarnik {
namespace {

// File names cut short keep their start and their extension; a status in words in their
// place keeps its start.
class MiddleElidingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = index.data(kStatusTextRole).toBool() ? Qt::ElideRight : Qt::ElideMiddle;
    }
};

// A cell with a short form of its text (a date without its time) shows that form when the
// whole text does not fit, rather than the whole text cut short.
class ShortTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant shortText = index.data(kShortTextRole);
        if (!shortText.isValid()) {
            return;
        }
        const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
        // The style keeps this margin on both sides of an item's text, so the text has less room
        // than the cell.
        const int margins =
            2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option->widget) + 1);
        if (option->fontMetrics.horizontalAdvance(option->text) + margins > option->rect.width()) {
            option->text = shortText.toString();
        }
    }
};

}  // namespace

ColumnFit::ColumnFit(QTreeWidget* list, const QList<int>& yielding, const QList<int>& nameColumns)
    : QObject(list), m_list(list), m_yielding(yielding) {
    // Of() finds an existing fit by this name.
    setObjectName(QStringLiteral("columnFit"));
    // A date cut short keeps its day; the time goes first.
    m_list->setTextElideMode(Qt::ElideRight);
    auto* names = new MiddleElidingDelegate(this);
    auto* shortened = new ShortTextDelegate(this);
    for (const int column : m_yielding) {
        // The list doesn't take ownership of a column delegate; both belong to this object, which
        // the list owns.
        m_list->setItemDelegateForColumn(
            column, nameColumns.contains(column) ? static_cast<QStyledItemDelegate*>(names) : shortened);
    }
    // The viewport's width leaves out the frame and a visible vertical scroll bar, so a bar that
    // appears also causes a new fit.
    m_list->viewport()->installEventFilter(this);
}

ColumnFit* ColumnFit::Of(QTreeWidget* list, const QList<int>& yielding, const QList<int>& nameColumns) {
    // For a list that already has a fit, the column arguments are ignored and the first call's
    // stay in force.
    if (auto* fit = list->findChild<ColumnFit*>(QStringLiteral("columnFit"), Qt::FindDirectChildrenOnly)) {
        return fit;
    }
    return new ColumnFit(list, yielding, nameColumns);
}

// All three lists are indexed by column and need equal lengths, as apply() checks a column only
// against the natural widths.
void ColumnFit::setWidths(const QList<int>& natural, const QList<int>& shortened, const QList<int>& least) {
    m_natural = natural;
    m_shortened = shortened;
    m_least = least;
    apply();
}

bool ColumnFit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == m_list->viewport()) {
        apply();
    }
    return QObject::eventFilter(watched, event);
}

// Starts from the natural widths each time, so columns grow back when the list widens. With
// natural 200, 120, 80, short 200, 70, 80, least 60, 60, 80, columns 0 and 1 yielding and a
// viewport of 300, the excess is 100: column 1 gives 50 in the first pass, column 0 gives 50 in
// the second, leaving 150, 70, 80.
void ColumnFit::apply() {
    QList<int> widths = m_natural;
    int total = 0;
    for (const int width : widths) {
        total += width;
    }
    int excess = total - m_list->viewport()->width();
    for (const QList<int>* floor : {&m_shortened, &m_least}) {
        for (const int column : m_yielding) {
            if (excess <= 0) {
                break;
            }
            if (column < 0 || column >= widths.size()) {
                continue;
            }
            // A floor above the current width gives zero, so no column is widened here. The check
            // above keeps the excess positive, which the clamp's bounds need. Excess left after
            // both passes stays, and the columns then run past the viewport.
            const int given = std::clamp(widths[column] - floor->at(column), 0, excess);
            widths[column] -= given;
            excess -= given;
        }
    }
    for (int column = 0; column < widths.size(); ++column) {
        if (m_list->columnWidth(column) != widths[column]) {
            m_list->setColumnWidth(column, widths[column]);
        }
    }
}

}  // namespace zarnik
