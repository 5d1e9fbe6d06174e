// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QList>
#include <QLocale>

// Parts shared by the pages that choose a file (Split, Rebuild, Compare): the group box with a
// folder tree beside a file list, the column of buttons at the page's right edge, and the
// list rows, which keep the catalog's row so that a sort compares what the catalog compares.

#include <QString>
#include <QTreeWidgetItem>
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "catalog/list_sort.h"
#include "catalog/source_list.h"
#include "catalog/split_file_list.h"

class QFrame;
class QGroupBox;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace zarnik {

class DirTree;
class TranslationTable;

// The order a list was last sorted in, or that lists sharing one were: the catalog's code and
// the plain value the rows' comparisons read.
struct ListOrder {
    SortCode sort;
    int code = 0;
};

// The object names of a file chooser's parts.
struct FileChooserNames {
    const char* group;
    const char* panel;
    const char* tree;
    const char* splitter;
    const char* list;
};

// A group box on `page` holding a folder tree (in a panel) and a file list, which share the
// width through a splitter.
struct FileChooser {
    FileChooser(QWidget* page, const FileChooserNames& names);
    QGroupBox* box = nullptr;
    QFrame* panel = nullptr;
    DirTree* tree = nullptr;
    QTreeWidget* list = nullptr;
};

// A push button of a page, at least 75 pixels wide.
QPushButton* MakePageButton(QWidget* page, const char* name);

// A file page's layout: the group box fills the page but for a column of buttons on the
// right (`search` may be null), with `belowSearch` (may be null) under them.
void LayOutFilePage(QWidget* page, QGroupBox* box, QPushButton* main, QPushButton* refresh,
                    QPushButton* search, QWidget* belowSearch, QPushButton* besideMain = nullptr);

// A list row that keeps the catalog's row; `code` is the order the list's sorts apply.
class RowItem : public QTreeWidgetItem {
public:
    RowItem(std::variant<SourceRow, SplitFileRow> row, const int* code);
    bool operator<(const QTreeWidgetItem& other) const override;
    // The Rebuild and Compare lists' row, or null on a row of the Split list.
    const SplitFileRow* setRow() const { return std::get_if<SplitFileRow>(&m_row); }
    // A cell's tooltip is its whole text, and only while its column cuts it (CellIsCut).
    QVariant data(int column, int role) const override;

private:
    std::variant<SourceRow, SplitFileRow> m_row;
    const int* m_code;
};

// A list row's file name as the file system spells it (the row's text is for display).
inline constexpr int kNativeNameRole = Qt::UserRole + 1;
// A cell's text in short (a date without its time): as narrow as a column gives up width
// before the names do.
inline constexpr int kShortTextRole = Qt::UserRole + 2;
// Set on a cell of a name column that holds a status in words ("Password-protected") rather
// than a name: cut short, it keeps its start, as words read.
inline constexpr int kStatusTextRole = Qt::UserRole + 3;
std::string NativeName(const QTreeWidgetItem* item);
// The folder a tree shows, as the file system spells it.
std::filesystem::path NativeFolder(const DirTree* tree);
// The selected row's native name, or empty.
std::string SelectedEntry(const QTreeWidget* list);

// The widest texts of a list's four columns so far, in full and in short (kShortTextRole), so
// that a list filled in steps measures each row once.
struct WidestTexts {
    QList<int> full{0, 0, 0, 0};
    QList<int> shortened{0, 0, 0, 0};
};
// Measures the rows from `first` on into `widest`.
void MeasureRows(const QTreeWidget* list, int first, WidestTexts& widest);

// Each column as wide as its widest text (caption included) plus 12 pixels; with
// `emptyAsSixty`, a column with nothing to measure is 60 before the 12 are added. Where the
// list is too narrow for them all, the `yielding` columns give up width in turn, first down to
// their short texts (kShortTextRole), then down to their captions' (ColumnFit), and keep doing
// so as the list's width changes; `nameColumns` hold file names, which are cut in their middle.
// The rows' widths are those `widest` holds, or, without it, measured here.
void FitColumns(QTreeWidget* list, bool emptyAsSixty, const QList<int>& yielding,
                const QList<int>& nameColumns, const WidestTexts* widest = nullptr);
// True when the cell's column is narrower than its whole text: the list shows it elided, or
// in short (kShortTextRole).
bool CellIsCut(const QTreeWidgetItem* item, int column);
// The column titles from the table's keys.
void SetListColumns(QTreeWidget* list, const TranslationTable& table, const char* const keys[4]);
// Makes the row named exactly `name` current and selected; false when none is. Names here are
// case-sensitive: a row in another letter case is another file.
bool ChooseRow(QTreeWidget* list, const QString& name);
// True when the list has a row named exactly `name`.
bool HasRow(const QTreeWidget* list, const QString& name);

// The locale of the language in force (0 English, 1 French): the system's when it speaks that
// language, else that language's own, so that month names and number spacing follow the texts.
QLocale LanguageLocale(int language);
// A date with its month's name in the locale's language.
QString DateText(const QDate& date, const QLocale& locale);
// The Date / Time text of the lists: date, a blank and long time; the time is left out at
// exactly midnight.
QString DateTimeText(std::int64_t modifiedTime, int language);
// The locale's long time format without the time zone's name.
QString LongTimeFormat(const QLocale& locale = QLocale::system());

}  // namespace zarnik
