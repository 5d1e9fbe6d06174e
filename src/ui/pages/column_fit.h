// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>

class QTreeWidget;

namespace zarnik {

// Keeps a file list's columns in view where the list's width allows. Each column is as wide
// as its widest text; when together they are wider than the list, the columns of names give
// up width, in order, down to what their captions need, then the date column does, so that
// every caption stays whole. A name so cut shows its middle elided, a date its end; either
// reads whole in its tooltip. Fitted again whenever the list's width changes.
class ColumnFit : public QObject {
public:
    // The list's fit, made on first use.
    static ColumnFit* Of(QTreeWidget* list, const QList<int>& nameColumns, int dateColumn);

    // `natural`: each column's widest text plus its margin; `least`: its caption's.
    void setWidths(const QList<int>& natural, const QList<int>& least);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ColumnFit(QTreeWidget* list, const QList<int>& nameColumns, int dateColumn);
    void apply();

    QTreeWidget* m_list;
    // The columns that give up width, in the order they do.
    QList<int> m_yielding;
    QList<int> m_natural;
    QList<int> m_least;
};

}  // namespace zarnik
