// SPDX-License-Identifier: MIT
#include "ui/search_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "catalog/drive_search.h"
#include "lang/translation_table.h"
#include "ui/elided_path_line.h"
#include "ui/named_widget.h"

namespace zarnik {
namespace {

// How often the walk lets the window paint and hear Cancel: often enough to feel immediate,
// seldom enough that event processing does not slow the walk down.
constexpr qint64 kPumpMilliseconds = 30;

}  // namespace

// The table is kept by reference and must outlive the dialog. Captions are not set here but by
// applyTexts, which execute and prepare call on each showing, so they follow the table's current
// language.
SearchDialog::SearchDialog(const TranslationTable& table, QWidget* parent)
    : QDialog(parent),
      m_table(table),
      m_folderLabel(MakeNamed<QLabel>(this, "lblSearchFolder")),
      m_folderBox(MakeNamed<QComboBox>(this, "cmbSearchFolder")),
      m_browse(MakeNamed<QPushButton>(this, "btnSearchBrowse")),
      m_progress(MakeNamed<QLabel>(this, "lblSearchProgress")),
      m_current(MakeNamed<ElidedPathLine>(this, "SearchFolderLine")),
      m_search(MakeNamed<QPushButton>(this, "btnSearchStart")),
      m_cancel(MakeNamed<QPushButton>(this, "btnSearchCancel")) {
    setObjectName(QStringLiteral("SearchDialog"));
    setModal(true);
    m_folderBox->setEditable(true);
    // Pressing Enter in the edit field must not add the typed text to the folders offered.
    m_folderBox->setInsertPolicy(QComboBox::NoInsert);
    m_folderBox->setMinimumContentsLength(36);
    m_folderBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_folderLabel->setBuddy(m_folderBox);
    m_search->setDefault(true);
    // An auto-default button takes over Enter while it has the focus; with this off, Enter starts
    // the search from Cancel and Browse too.
    m_cancel->setAutoDefault(false);
    m_browse->setAutoDefault(false);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folderLabel);
    folderRow->addWidget(m_folderBox, 1);
    folderRow->addWidget(m_browse);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_search);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(folderRow);
    layout->addWidget(m_progress);
    layout->addWidget(m_current);
    layout->addLayout(buttons);

    connect(m_search, &QPushButton::clicked, this, &SearchDialog::startSearch);
    connect(m_cancel, &QPushButton::clicked, this, &SearchDialog::cancelClicked);
    connect(m_browse, &QPushButton::clicked, this, &SearchDialog::browseClicked);
}

QString SearchDialog::Tr(const char* key) const {
    return QString::fromStdString(m_table.Translate(key));
}

void SearchDialog::offerFolders(const QString& pageFolder) {
    m_folderBox->clear();
    QString page = pageFolder;
    // The tree spells its folders with a closing separator; the search shows them without.
    while (page.size() > 1 && page.endsWith(QLatin1Char('/'))) {
        // The size test keeps a lone "/" whole, while "/home/a//" is cut to "/home/a".
        page.chop(1);
    }
    // For an empty page or "?" only the root is offered, and it becomes the chosen entry.
    if (!page.isEmpty() && page != QStringLiteral("?")) {
        m_folderBox->addItem(page);
    }
    // Skipped when the page is itself the root, so that the root is not listed twice.
    if (page != QDir::rootPath()) {
        m_folderBox->addItem(QDir::rootPath());
    }
    m_folderBox->setCurrentIndex(0);
}

QString SearchDialog::folder() const {
    return m_folderBox->currentText();
}

void SearchDialog::setFolder(const QString& folder) {
    m_folderBox->setEditText(folder);
}

void SearchDialog::applyTexts() {
    setWindowTitle(Tr("SearchCaption"));
    m_folderLabel->setText(Tr("SearchFolder"));
    m_browse->setText(Tr("SearchBrowse"));
    m_search->setText(Tr("SearchStart"));
    m_cancel->setText(Tr("Button3Text"));
    m_progress->setText(Tr("SearchProgress").arg(0).arg(0));
}

// Clears what the last run left, so a dialog closed without a search reports no sets. The outcome
// is written by startSearch or cancelClicked just before they end the modal loop.
SearchDialog::Outcome SearchDialog::execute() {
    m_outcome = Outcome::None;
    m_found.clear();
    m_folders = 0;
    m_current->setPath(QString());
    applyTexts();
    m_folderBox->setFocus();
    exec();
    return m_outcome;
}

void SearchDialog::prepare() {
    m_outcome = Outcome::None;
    applyTexts();
    show();
}

void SearchDialog::browseClicked() {
    const QString chosen = QFileDialog::getExistingDirectory(this, Tr("SearchCaption"), folder());
    // Empty when the folder chooser was cancelled; the folder already entered then stays.
    if (!chosen.isEmpty()) {
        setFolder(chosen);
    }
}

void SearchDialog::showProgress(const QString& folder) {
    m_progress->setText(Tr("SearchProgress").arg(m_folders).arg(m_found.size()));
    m_current->setPath(folder);
}

// Returns only when the walk has ended. The events processed on the way can call back into this
// dialog, so m_running turns away a second start and makes cancelClicked raise a flag instead of
// closing the window in mid-walk.
void SearchDialog::startSearch() {
    if (m_running) {
        return;
    }
    m_running = true;
    m_cancelRequested = false;
    m_found.clear();
    m_folders = 0;
    for (QWidget* w : {static_cast<QWidget*>(m_folderBox), static_cast<QWidget*>(m_browse),
                       static_cast<QWidget*>(m_search)}) {
        w->setEnabled(false);
    }
    // Lets the keyboard stop the walk, now that the other controls are disabled.
    m_cancel->setFocus();
    QApplication::setOverrideCursor(Qt::BusyCursor);

    // The folder as the file system spells it: typed text goes through the locale's encoding.
    const std::filesystem::path root(QFile::encodeName(folder()).toStdString());
    QString lastFolder;
    QElapsedTimer sincePump;
    // Guards sincePump, whose elapsed time is undefined until it is first started.
    bool pumped = false;
    const SearchEnd end = SearchForSplitSets(
        root, m_stubSizes,
        [this](const std::filesystem::path& path) { m_found << QFile::decodeName(path.c_str()); },
        [&](const std::filesystem::path& entered) {
            // An empty path is not counted as a folder, but the step still processes events and
            // hears Cancel.
            if (!entered.empty()) {
                ++m_folders;
                lastFolder = QFile::decodeName(entered.c_str());
            }
            // Always at the first step, so that a Cancel already on its way stops the walk
            // before it reads anything.
            if (!pumped || sincePump.elapsed() >= kPumpMilliseconds) {
                pumped = true;
                showProgress(lastFolder);
                QApplication::processEvents();
                // Started again after the events are handled, so their own time does not count: if
                // painting takes 50 ms, the walk still gets its full 30 ms before the next pause.
                sincePump.start();
            }
            // Read after the events, so a Cancel click handled just above stops the walk at this
            // same step.
            return !m_cancelRequested;
        });

    QApplication::restoreOverrideCursor();
    for (QWidget* w : {static_cast<QWidget*>(m_folderBox), static_cast<QWidget*>(m_browse),
                       static_cast<QWidget*>(m_search)}) {
        w->setEnabled(true);
    }
    m_running = false;
    // Folders and sets met since the last timed update are not on screen yet; this shows the final
    // counts and clears the path line.
    showProgress(QString());
    if (end == SearchEnd::Stopped) {
        m_outcome = Outcome::Stopped;
        // The base class's version: the override goes through cancelClicked, which, with m_running
        // already false, would replace Stopped with Closed. Sets found before the stop stay in
        // m_found.
        QDialog::reject();
    } else {
        m_outcome = Outcome::Finished;
        accept();
    }
}

void SearchDialog::cancelClicked() {
    if (m_running) {
        // The walk sees it at its next step and ends the dialog itself.
        m_cancelRequested = true;
        return;
    }
    m_outcome = Outcome::Closed;
    // Calls the base directly, because the override leads back here and would recurse without end.
    QDialog::reject();
}

void SearchDialog::reject() {
    // Escape and the close box are Cancel.
    cancelClicked();
}

}  // namespace zarnik
