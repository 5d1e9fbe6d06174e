// SPDX-License-Identifier: MIT
#include "ui/pages/file_page_parts.h"

#include <QDateTime>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "lang/translation_table.h"
#include "ui/dir_tree.h"
#include "ui/named_widget.h"
#include "ui/pages/column_fit.h"

namespace zarnik {
namespace {

// A report-style list: whole rows, one selected row, nothing editable, four columns.
QTreeWidget* MakeList(QWidget* parent, const char* name) {
    auto* list = MakeNamed<QTreeWidget>(parent, name);
    list->setColumnCount(4);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAllColumnsShowFocus(true);
    list->setMinimumWidth(150);
    list->header()->setSectionsClickable(true);
    // Widths come from FitColumns and from the user's dragging; a stretched last section would
    // take up the spare room and override the width worked out for it.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(QHeaderView::Interactive);
    return list;
}

}  // namespace

// Builds the box from the outside in: group box, splitter, then the tree's panel and the list side
// by side. Each widget is made with its container as parent, so the page's widget tree owns them
// all and the members are plain pointers to them.
FileChooser::FileChooser(QWidget* page, const FileChooserNames& names) {
    box = MakeNamed<QGroupBox>(page, names.group);
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(4, 4, 4, 4);
    auto* split = MakeNamed<QSplitter>(box, names.splitter);
    split->setChildrenCollapsible(false);
    boxLayout->addWidget(split);
    panel = MakeNamed<QFrame>(split, names.panel);
    panel->setMinimumWidth(150);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    tree = MakeNamed<DirTree>(panel, names.tree);
    panelLayout->addWidget(tree);
    list = MakeList(split, names.list);
    // The order of these two calls fixes the splitter indexes used below: 0 is the tree's panel, 1
    // is the list.
    split->addWidget(panel);
    split->addWidget(list);
    // Extra width goes to the list when the page grows; the tree's panel keeps the width it has.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({150, 400});
}

QPushButton* MakePageButton(QWidget* page, const char* name) {
    auto* button = MakeNamed<QPushButton>(page, name);
    button->setMinimumWidth(75);
    return button;
}

void LayOutFilePage(QWidget* page, QGroupBox* box, QPushButton* main, QPushButton* refresh,
                    QPushButton* search, QWidget* belowSearch, QPushButton* besideMain) {
    // The group box takes the page but for a column of buttons at its right edge; the buttons
    // share one width (the column's), wide enough for the longest caption.
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(main);
    if (besideMain) {
        buttons->addWidget(besideMain);
    }
    buttons->addWidget(refresh);
    if (search) {
        buttons->addWidget(search);
    }
    if (belowSearch) {
        // Its room is kept while it is hidden, so that nothing moves when it appears.
        QSizePolicy keepRoom = belowSearch->sizePolicy();
        keepRoom.setRetainSizeWhenHidden(true);
        belowSearch->setSizePolicy(keepRoom);
        buttons->addSpacing(4);
        buttons->addWidget(belowSearch, 0, Qt::AlignHCenter);
    }
    buttons->addStretch(1);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 4, 4, 8);
    row->setSpacing(8);
    row->addWidget(box, 1);
    row->addLayout(buttons);
}

// The item keeps the pointer, not the number behind it: changing that number and sorting again
// reorders existing rows. The number must therefore outlive the items.
RowItem::RowItem(std::variant<SourceRow, SplitFileRow> row, const int* code)
    : QTreeWidgetItem(UserType), m_row(std::move(row)), m_code(code) {}

// Both rows must be RowItems holding the same kind of row: the cast is unchecked, and std::get
// throws on the other kind. The direction is part of the code, which is why
// FileListPage::sortByColumn can ask for ascending order each time.
bool RowItem::operator<(const QTreeWidgetItem& other) const {
    const auto& that = static_cast<const RowItem&>(other).m_row;
    if (const auto* a = std::get_if<SourceRow>(&m_row)) {
        return CompareSourceRows(*a, std::get<SourceRow>(that), *m_code) < 0;
    }
    return CompareSplitFileRows(std::get<SplitFileRow>(m_row), std::get<SplitFileRow>(that), *m_code) < 0;
}

QVariant RowItem::data(int column, int role) const {
    // Asked when the tooltip is about to show, so that it follows the column's width of the
    // moment at no cost to a list of many rows.
    if (role == Qt::ToolTipRole) {
        return CellIsCut(this, column) ? QVariant(text(column)) : QVariant();
    }
    return QTreeWidgetItem::data(column, role);
}

// Prefers the stored bytes, because a name that is not valid in the file system's encoding does
// not survive the trip through QString. A row without them falls back to its displayed text,
// encoded again.
std::string NativeName(const QTreeWidgetItem* item) {
    const QVariant bytes = item->data(0, kNativeNameRole);
    return bytes.isValid() ? bytes.toByteArray().toStdString()
                           : QFile::encodeName(item->text(0)).toStdString();
}

std::filesystem::path NativeFolder(const DirTree* tree) {
    return std::filesystem::path(QFile::encodeName(tree->currentFolder()).toStdString());
}

// Gives an empty string when no row is selected; the lists allow one selected row, so the first is
// the only one.
std::string SelectedEntry(const QTreeWidget* list) {
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? std::string() : NativeName(selected.first());
}

namespace {

// The width an icon takes in front of a cell's text (a password-protected set's lock): the
// icon and the style's gap after it; 0 without an icon.
int IconRoom(const QTreeWidget* list, const QTreeWidgetItem* item, int column) {
    if (item->icon(column).isNull()) {
        return 0;
    }
    const int side = list->iconSize().isValid()
                         ? list->iconSize().width()
                         : list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
    return side + 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
}

}  // namespace

void MeasureRows(const QTreeWidget* list, int first, WidestTexts& widest) {
    const QFontMetrics metrics(list->font());
    for (int row = first; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        for (int column = 0; column < 4; ++column) {
            const int icon = IconRoom(list, item, column);
            const int full = metrics.horizontalAdvance(item->text(column)) + icon;
            const QVariant shortText = item->data(column, kShortTextRole);
            widest.full[column] = std::max(widest.full[column], full);
            widest.shortened[column] =
                std::max(widest.shortened[column],
                         shortText.isValid() ? metrics.horizontalAdvance(shortText.toString()) + icon : full);
        }
    }
}

void FitColumns(QTreeWidget* list, bool emptyAsSixty, const QList<int>& yielding,
                const QList<int>& nameColumns, const WidestTexts* widest) {
    WidestTexts measured;
    if (widest == nullptr) {
        MeasureRows(list, 0, measured);
        widest = &measured;
    }
    const QFontMetrics metrics(list->font());
    QList<int> natural;
    QList<int> shortened;
    QList<int> least;
    for (int column = 0; column < list->columnCount(); ++column) {
        // The caption's room as the header draws it (its font, margins and sort mark), so that
        // a longer caption in another language is never cut.
        const int caption = std::max(metrics.horizontalAdvance(list->headerItem()->text(column)),
                                     list->header()->sectionSizeHint(column) - 12);
        int width = std::max(caption, column < 4 ? widest->full[column] : 0);
        int shortWidth = std::max(caption, column < 4 ? widest->shortened[column] : 0);
        if (width == 0 && emptyAsSixty) {
            width = shortWidth = 60;
        }
        natural << width + 12;
        shortened << shortWidth + 12;
        least << std::max(caption, 1) + 12;
    }
    ColumnFit::Of(list, yielding, nameColumns)->setWidths(natural, shortened, least);
}

bool CellIsCut(const QTreeWidgetItem* item, int column) {
    const QTreeWidget* list = item->treeWidget();
    if (list == nullptr || column < 0 || column >= list->columnCount()) {
        return false;
    }
    // The room the style leaves the text of a cell without icon: its margins on either side,
    // as the delegates measure it (column_fit.cpp).
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const int room = list->columnWidth(column) - margins - IconRoom(list, item, column);
    const QVariant font = item->data(column, Qt::FontRole);
    const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : list->font());
    return metrics.horizontalAdvance(item->text(column)) > room;
}

// `keys` must hold four entries, one for each column; the array bound in the parameter is not
// checked by the language.
void SetListColumns(QTreeWidget* list, const TranslationTable& table, const char* const keys[4]) {
    QStringList titles;
    for (int i = 0; i < 4; ++i) {
        titles << QString::fromStdString(table.Translate(keys[i]));
    }
    list->setHeaderLabels(titles);
}

// Matches the displayed name exactly, case included, and takes the first hit. When nothing
// matches, the selection and the scroll position stay as they were.
bool ChooseRow(QTreeWidget* list, const QString& name) {
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        if (item->text(0) == name) {
            list->clearSelection();
            list->setCurrentItem(item);
            item->setSelected(true);
            list->scrollToItem(item);
            return true;
        }
    }
    return false;
}

// Uses the same match as ChooseRow, so true here means ChooseRow would find a row in the unchanged
// list.
bool HasRow(const QTreeWidget* list, const QString& name) {
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->topLevelItem(row)->text(0) == name) {
            return true;
        }
    }
    return false;
}

QString LongTimeFormat(const QLocale& locale) {
    // The time zone's name is left out: the lists and the clock do not need it, and it would
    // only widen them.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    // Removing the zone leaves its separator behind: "HH:mm:ss t" becomes "HH:mm:ss " and is
    // trimmed to "HH:mm:ss".
    return format.trimmed();
}

// Language 1 is French and any other value is English. On a German system the result is therefore
// French (France) or English (United Kingdom).
QLocale LanguageLocale(int language) {
    const QLocale system = QLocale::system();
    const QLocale::Language wanted = language == 1 ? QLocale::French : QLocale::English;
    // The C locale speaks English.
    const QLocale::Language spoken = system.language() == QLocale::C ? QLocale::English : system.language();
    // The system's own locale is preferred when it speaks the wanted language, so a Canadian
    // French user keeps Canadian formats.
    if (spoken == wanted) {
        return system;
    }
    return language == 1 ? QLocale(QLocale::French, QLocale::France)
                         : QLocale(QLocale::English, QLocale::UnitedKingdom);
}

QString DateText(const QDate& date, const QLocale& locale) {
    // The locale's short format when it names the month; otherwise day, month's short name and
    // year, in the locale's language.
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    // A short format such as "dd/MM/yyyy" has no "MMM", so 5 March 2024 is written "5 Mar 2024" in
    // English; a format with the full month, "MMMM", also passes the test.
    return locale.toString(
        date, shortFormat.contains(QStringLiteral("MMM")) ? shortFormat : QStringLiteral("d MMM yyyy"));
}

QString DateTimeText(std::int64_t modifiedTime, int language) {
    const QLocale locale = LanguageLocale(language);
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(modifiedTime);
    QString text = DateText(moment.date(), locale);
    // A time of exactly midnight, in local time, is left out and the text is the date alone.
    if (moment.time() != QTime(0, 0)) {
        text += QLatin1Char(' ') + locale.toString(moment.time(), LongTimeFormat(locale));
    }
    return text;
}

}  // namespace zarnik
