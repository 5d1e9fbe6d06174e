// SPDX-License-Identifier: MIT
#include "ui/search_results_window.h"
#include "ui/named_widget.h"

#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include "catalog/found_file_info.h"
#include "core/engine/host.h"
#include "lang/translation_table.h"
#include "ui/lock_icon.h"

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

    // The introduction, the list taking what the texts and buttons leave, the panel that
    // describes the chosen file, and OK and Cancel at the right.
    auto* grid = new QGridLayout(m_info);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kGap);
    buttons->addStretch(1);
    for (QPushButton* button : {m_ok, m_cancel}) {
        button->setMinimumHeight(25);
        buttons->addWidget(button);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kGap, kGap, kGap, kGap);
    column->setSpacing(kGap);
    column->addWidget(m_introLabel);
    // The list takes the room the rest leaves; it does not make the window taller.
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_list->setMinimumHeight(60);
    column->addWidget(m_list, 1);
    column->addWidget(m_info);
    column->addLayout(buttons);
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

void SearchResultsWindow::layoutWindow() {
    // The four lines of the panel stand in two columns, the file's at the left and the
    // original's at the right; when a text is too wide for its half (long names, the French
    // captions), they stand one under the other across the whole width and wrap rather than
    // being cut.
    const int width = kClientWidth - 2 * kGap;
    const int half = width / 2;
    bool twoColumns = true;
    QLabel* const lines[4] = {m_fileNameLabel, m_splitFileLabel, m_originalNameLabel, m_originalSizeLabel};
    for (QLabel* label : lines) {
        label->setWordWrap(false);
        label->setToolTip(label->text());
        twoColumns = twoColumns && label->sizeHint().width() <= half - 8;
    }
    auto* grid = static_cast<QGridLayout*>(m_info->layout());
    for (QLabel* label : lines) {
        grid->removeWidget(label);
        label->setWordWrap(!twoColumns);
    }
    if (twoColumns) {
        grid->addWidget(m_fileNameLabel, 0, 0);
        grid->addWidget(m_splitFileLabel, 1, 0);
        grid->addWidget(m_originalNameLabel, 0, 1);
        grid->addWidget(m_originalSizeLabel, 1, 1);
    } else {
        for (int row = 0; row < 4; ++row) {
            grid->addWidget(lines[row], row, 0, 1, 2);
        }
    }
    const int buttonWidth = std::max({75, m_ok->sizeHint().width(), m_cancel->sizeHint().width()});
    m_ok->setFixedWidth(buttonWidth);
    m_cancel->setFixedWidth(buttonWidth);
    m_info->layout()->invalidate();
    layout()->invalidate();
    const int wide = std::max(kClientWidth, layout()->totalMinimumSize().width());
    setFixedSize(wide, std::max({kClientHeight, layout()->totalHeightForWidth(wide),
                                 layout()->totalMinimumSize().height()}));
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
    QLabel* const targets[4] = {m_fileNameLabel, m_splitFileLabel, m_originalNameLabel, m_originalSizeLabel};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        targets[i]->setText(QString::fromStdString(labels[i]));
    }
    m_splitFile = info.splitFile;
    // A password-protected set carries the lock, as in the Rebuild and Compare lists.
    if (info.status == FoundFileInfo::Status::Sealed) {
        if (QListWidgetItem* item = m_list->currentItem()) {
            item->setIcon(LockIcon());
        }
    }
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
