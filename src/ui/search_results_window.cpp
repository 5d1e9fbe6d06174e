// SPDX-License-Identifier: MIT
#include "ui/search_results_window.h"
#include "ui/named_widget.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include "catalog/found_file_info.h"
#include "core/host.h"
#include "lang/translation_table.h"

namespace zarnik {
namespace {

// Lists the found paths, describes the selected one and accepts it only if it is a split file.
// Selecting a row reads that file's details into the four labels, remembers whether it is split,
// and lays the window out again because the new texts may need more room. OK then decides from the
// remembered flag, and refusals go to the host, if one is set. execute and prepare both reset the
// outcome, and the button handlers write it before the dialog closes.
constexpr int kClientWidth = 397;
constexpr int kClientHeight = 334;
constexpr int kGap = 8;

}  // namespace

// The four description labels are children of the info frame, so layoutWindow places them relative
// to that frame and not to the window.
SearchResultsWindow::SearchResultsWindow(const TranslationTable& table, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_table(table),
      m_introLabel(MakeNamed<QLabel>(this, "Label1")),
      m_list(new QListWidget(this)),
      m_info(new QFrame(this)),
      m_fileNameLabel(MakeNamed<QLabel>(m_info, "Label2")),
      m_splitFileLabel(MakeNamed<QLabel>(m_info, "Label3")),
      m_originalNameLabel(MakeNamed<QLabel>(m_info, "Label4")),
      m_originalSizeLabel(MakeNamed<QLabel>(m_info, "Label5")),
      m_ok(MakeNamed<QPushButton>(this, "Button1")),
      m_cancel(MakeNamed<QPushButton>(this, "Button2")) {
    setObjectName(QStringLiteral("TForm10"));
    setModal(true);
    m_introLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_introLabel->setWordWrap(true);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cutting a long path in the middle keeps both its start and its file name readable.
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_info->setObjectName(QStringLiteral("InfoPanel"));
    m_info->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_ok->setDefault(true);
    m_cancel->setAutoDefault(false);
    // The selection, not the current row: when a row is clicked the current row changes
    // before the selection does, and the panel would describe the row clicked before.
    connect(m_list, &QListWidget::itemSelectionChanged, this, &SearchResultsWindow::onRowSelected);
    connect(m_ok, &QPushButton::clicked, this, &SearchResultsWindow::onOkClicked);
    connect(m_cancel, &QPushButton::clicked, this, &SearchResultsWindow::onCancelClicked);
}

QString SearchResultsWindow::Tr(const char* key) const {
    return QString::fromStdString(m_table.Translate(key));
}

void SearchResultsWindow::setResults(const QStringList& paths) {
    m_list->clear();
    m_list->addItems(paths);
    // The list keeps its current row and its selection separately; both are cleared, so
    // selectedPath is empty until a row is picked.
    m_list->setCurrentRow(-1);
    m_list->clearSelection();
}

QString SearchResultsWindow::selectedPath() const {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void SearchResultsWindow::applyTexts() {
    setWindowTitle(Tr("SearchResults"));
    m_introLabel->setText(Tr("frm10Lab1Cap"));
    m_fileNameLabel->setText(Tr("frm10Lab2Cap"));
    m_splitFileLabel->setText(Tr("frm10Lab3Cap"));
    m_originalNameLabel->setText(Tr("frm10Lab4Cap"));
    m_originalSizeLabel->setText(Tr("frm10Lab5Cap"));
    m_ok->setText(QStringLiteral("OK"));
    // The button's text comes from the table, so it follows the active language.
    m_cancel->setText(Tr("Button3Text"));
    // Must come last, since the layout measures the texts set above.
    layoutWindow();
}

// Works inwards from the edges: the introduction at the top, the buttons at the bottom, the info
// frame above them, and the list in what remains. It runs again whenever the label texts change.
void SearchResultsWindow::layoutWindow() {
    // Fixed client area, not scaled: the list takes what the texts and buttons leave.
    const int width = kClientWidth - 2 * kGap;
    // The height of the wrapped text at the usable width, 397 - 16 = 381 pixels.
    const int introHeight = m_introLabel->heightForWidth(width);
    m_introLabel->setGeometry(kGap, kGap, width, introHeight);

    const int buttonHeight = std::max(25, m_ok->sizeHint().height());
    // Both buttons share the width of the wider one, so a long translated caption is not cut.
    const int buttonWidth = std::max({75, m_ok->sizeHint().width(), m_cancel->sizeHint().width()});
    const int buttonTop = kClientHeight - kGap - buttonHeight;
    m_cancel->setGeometry(kClientWidth - kGap - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    m_ok->setGeometry(m_cancel->x() - kGap - buttonWidth, buttonTop, buttonWidth, buttonHeight);

    const int line = m_fileNameLabel->fontMetrics().height() + 2;
    // Left column at 4, right column at half the area's width. When a text is too wide for
    // its half (long names, the French captions), the four lines stand one under the other
    // across the whole width instead of being cut.
    const int half = width / 2;
    bool twoColumns = true;
    // Half of 381 is 190, so a left text may be up to 182 pixels wide and a right one, tested
    // below, up to 187. One text too wide is enough to give up both columns.
    for (QLabel* label : {m_fileNameLabel, m_splitFileLabel}) {
        twoColumns = twoColumns && label->sizeHint().width() <= half - 8;
    }
    for (QLabel* label : {m_originalNameLabel, m_originalSizeLabel}) {
        twoColumns = twoColumns && label->sizeHint().width() <= width - half - 4;
    }
    const int rows = twoColumns ? 2 : 4;
    // For a line of 18 pixels, two rows need 4 + 2 * 22 = 48 pixels and four need 92; the list
    // gives up the difference.
    const int infoHeight = 4 + rows * (line + 4);
    const int infoTop = buttonTop - kGap - infoHeight;
    m_info->setGeometry(kGap, infoTop, width, infoHeight);
    if (twoColumns) {
        m_fileNameLabel->setGeometry(4, 4, half - 8, line);
        m_splitFileLabel->setGeometry(4, 4 + line + 4, half - 8, line);
        m_originalNameLabel->setGeometry(half, m_fileNameLabel->y(), width - half - 4, line);
        m_originalSizeLabel->setGeometry(half, m_splitFileLabel->y(), width - half - 4, line);
    } else {
        int top = 4;
        for (QLabel* label : {m_fileNameLabel, m_splitFileLabel, m_originalNameLabel, m_originalSizeLabel}) {
            label->setGeometry(4, top, width - 8, line);
            top += line + 4;
        }
    }

    // QRect's bottom() is the last row inside the rectangle, so the 1 leads to the first free row
    // before the gap is added.
    const int listTop = m_introLabel->geometry().bottom() + 1 + kGap;
    m_list->setGeometry(kGap, listTop, width, infoTop - kGap - listTop);
    setFixedSize(kClientWidth, kClientHeight);
}

void SearchResultsWindow::prepare() {
    m_outcome = SearchOutcome::None;
    applyTexts();
    show();
}

SearchOutcome SearchResultsWindow::execute() {
    m_outcome = SearchOutcome::None;
    applyTexts();
    exec();
    return m_outcome;
}

void SearchResultsWindow::onRowSelected() {
    const QString path = selectedPath();
    // Clearing the list or its selection can also signal a change; there is then no file to
    // describe.
    if (path.isEmpty()) {
        return;
    }
    showHeader(path);
    layoutWindow();
}

void SearchResultsWindow::showHeader(const QString& path) {
    // The labels are the catalog's: the same texts for the same file wherever it is described.
    const FoundFileInfo info = DescribeFoundFile(std::filesystem::path(QFile::encodeName(path).toStdString()),
                                                 m_stubSizes ? &*m_stubSizes : nullptr);
    const std::array<std::string, 4> labels = FoundFileLabels(info, m_table);
    // The order must match that of the texts from FoundFileLabels, as they are paired by index.
    QLabel* const targets[4] = {m_fileNameLabel, m_splitFileLabel, m_originalNameLabel, m_originalSizeLabel};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        targets[i]->setText(QString::fromStdString(labels[i]));
    }
    // Kept for onOkClicked, which decides without reading the file again.
    m_splitFile = info.splitFile;
}

void SearchResultsWindow::showMessage(WindowMessage message) {
    // Without a host nothing is shown, but OK still refuses and the window stays open.
    if (m_host) {
        ShowMessage(*m_host, m_table, message);
    }
}

void SearchResultsWindow::onOkClicked() {
    // Tested before m_splitFile, which keeps its value from the last file described even when no
    // row is selected any more.
    if (selectedPath().isEmpty()) {
        showMessage(WindowMessage::NoFileChosen);
        return;
    }
    if (!m_splitFile) {
        showMessage(WindowMessage::FoundFileNotSplit);
        return;
    }
    m_outcome = SearchOutcome::Chosen;
    accept();
}

void SearchResultsWindow::onCancelClicked() {
    m_outcome = SearchOutcome::Cancelled;
    // The base version, since the override calls this method and would recurse.
    QDialog::reject();
}

void SearchResultsWindow::reject() {
    // Escape is Cancel.
    onCancelClicked();
}

}  // namespace zarnik
