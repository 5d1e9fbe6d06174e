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

constexpr int kClientWidth = 397;
constexpr int kClientHeight = 334;
constexpr int kGap = 8;

}  // namespace

SearchResultsWindow::SearchResultsWindow(const TranslationTable& table, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_table(table),
      m_label1(MakeNamed<QLabel>(this, "Label1")),
      m_list(new QListWidget(this)),
      m_info(new QFrame(this)),
      m_label2(MakeNamed<QLabel>(m_info, "Label2")),
      m_label3(MakeNamed<QLabel>(m_info, "Label3")),
      m_label4(MakeNamed<QLabel>(m_info, "Label4")),
      m_label5(MakeNamed<QLabel>(m_info, "Label5")),
      m_ok(MakeNamed<QPushButton>(this, "Button1")),
      m_cancel(MakeNamed<QPushButton>(this, "Button2")) {
    setObjectName(QStringLiteral("TForm10"));
    setModal(true);
    m_label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_label1->setWordWrap(true);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_info->setObjectName(QStringLiteral("InfoPanel"));
    m_info->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_ok->setDefault(true);
    m_cancel->setAutoDefault(false);
    // The selection, not the current row: when a row is clicked the current row changes
    // before the selection does, and the panel would describe the row clicked before.
    connect(m_list, &QListWidget::itemSelectionChanged, this, &SearchResultsWindow::ListBox1Click);
    connect(m_ok, &QPushButton::clicked, this, &SearchResultsWindow::Button1Click);
    connect(m_cancel, &QPushButton::clicked, this, &SearchResultsWindow::Button2Click);
}

QString SearchResultsWindow::Tr(const char* key) const {
    return QString::fromStdString(m_table.Translate(key));
}

void SearchResultsWindow::setResults(const QStringList& paths) {
    m_list->clear();
    m_list->addItems(paths);
    m_list->setCurrentRow(-1);
    m_list->clearSelection();
}

QString SearchResultsWindow::selectedPath() const {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void SearchResultsWindow::FormShow() {
    setWindowTitle(Tr("SearchResults"));
    m_label1->setText(Tr("frm10Lab1Cap"));
    m_label2->setText(Tr("frm10Lab2Cap"));
    m_label3->setText(Tr("frm10Lab3Cap"));
    m_label4->setText(Tr("frm10Lab4Cap"));
    m_label5->setText(Tr("frm10Lab5Cap"));
    m_ok->setText(QStringLiteral("OK"));
    // The button's text comes from the table, so it follows the active language.
    m_cancel->setText(Tr("Button3Text"));
    layoutWindow();
}

void SearchResultsWindow::layoutWindow() {
    // Fixed client area, not scaled: the list takes what the texts and buttons leave.
    const int width = kClientWidth - 2 * kGap;
    const int label1Height = m_label1->heightForWidth(width);
    m_label1->setGeometry(kGap, kGap, width, label1Height);

    const int buttonHeight = std::max(25, m_ok->sizeHint().height());
    const int buttonWidth = std::max({75, m_ok->sizeHint().width(), m_cancel->sizeHint().width()});
    const int buttonTop = kClientHeight - kGap - buttonHeight;
    m_cancel->setGeometry(kClientWidth - kGap - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    m_ok->setGeometry(m_cancel->x() - kGap - buttonWidth, buttonTop, buttonWidth, buttonHeight);

    const int line = m_label2->fontMetrics().height() + 2;
    // Left column at 4, right column at half the area's width. When a text is too wide for
    // its half (long names, the French captions), the four lines stand one under the other
    // across the whole width instead of being cut.
    const int half = width / 2;
    bool twoColumns = true;
    for (QLabel* label : {m_label2, m_label3}) {
        twoColumns = twoColumns && label->sizeHint().width() <= half - 8;
    }
    for (QLabel* label : {m_label4, m_label5}) {
        twoColumns = twoColumns && label->sizeHint().width() <= width - half - 4;
    }
    const int rows = twoColumns ? 2 : 4;
    const int infoHeight = 4 + rows * (line + 4);
    const int infoTop = buttonTop - kGap - infoHeight;
    m_info->setGeometry(kGap, infoTop, width, infoHeight);
    if (twoColumns) {
        m_label2->setGeometry(4, 4, half - 8, line);
        m_label3->setGeometry(4, 4 + line + 4, half - 8, line);
        m_label4->setGeometry(half, m_label2->y(), width - half - 4, line);
        m_label5->setGeometry(half, m_label3->y(), width - half - 4, line);
    } else {
        int top = 4;
        for (QLabel* label : {m_label2, m_label3, m_label4, m_label5}) {
            label->setGeometry(4, top, width - 8, line);
            top += line + 4;
        }
    }

    const int listTop = m_label1->geometry().bottom() + 1 + kGap;
    m_list->setGeometry(kGap, listTop, width, infoTop - kGap - listTop);
    setFixedSize(kClientWidth, kClientHeight);
}

void SearchResultsWindow::prepare() {
    m_outcome = SearchOutcome::None;
    FormShow();
    show();
}

SearchOutcome SearchResultsWindow::execute() {
    m_outcome = SearchOutcome::None;
    FormShow();
    exec();
    return m_outcome;
}

void SearchResultsWindow::ListBox1Click() {
    const QString path = selectedPath();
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
    QLabel* const targets[4] = {m_label2, m_label3, m_label4, m_label5};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        targets[i]->setText(QString::fromStdString(labels[i]));
    }
    m_splitFile = info.splitFile;
}

void SearchResultsWindow::showMessage(const QString& text, const QString& caption) {
    if (m_host) {
        m_host->MessageBox(text.toStdString(), caption.toStdString(), Buttons::Ok, BoxIcon::None);
    }
}

void SearchResultsWindow::Button1Click() {
    if (selectedPath().isEmpty()) {
        showMessage(Tr("SelAFile"), Tr("ErrorText"));
        return;
    }
    if (!m_splitFile) {
        showMessage(Tr("UnableRebuild"), Tr("ErrorText"));
        return;
    }
    m_outcome = SearchOutcome::Chosen;
    accept();
}

void SearchResultsWindow::Button2Click() {
    m_outcome = SearchOutcome::Cancelled;
    QDialog::reject();
}

void SearchResultsWindow::reject() {
    // Escape is Cancel.
    Button2Click();
}

}  // namespace zarnik
