// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>

class QTreeWidget;

namespace zarnik {

// Keeps a file list's columns in view where the list's width allows. Each column is as wide
// as its widest text; when together they are wider than the list, the yielding columns give up
// width, one after the other, first down to their short texts (a date keeps its day and drops
// its time), then down to what their captions need, so that every caption stays whole. A name so cut shows
// its middle elided, any other text its start; either reads whole in its tooltip (RowItem::data). Fitted
// again whenever the list's width changes.
class ColumnFit : public QObject {
public:
    // The list's fit, made on first use.
    // `yielding` in the order they give up width; `nameColumns` among them hold file names.
    static ColumnFit* Of(QTreeWidget* list, const QList<int>& yielding, const QList<int>& nameColumns);

    // Each column's widest text plus its margin: `natural` in full, `shortened` in short (a
    // date without its time), `least` its caption alone.
    void setWidths(const QList<int>& natural, const QList<int>& shortened, const QList<int>& least);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ColumnFit(QTreeWidget* list, const QList<int>& yielding, const QList<int>& nameColumns);
    void apply();

    QTreeWidget* m_list;
    // The columns that give up width, in the order they do.
    QList<int> m_yielding;
    QList<int> m_natural;
    QList<int> m_shortened;
    QList<int> m_least;
};

}  // namespace zarnik
