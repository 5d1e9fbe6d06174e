// SPDX-License-Identifier: MIT
#include "ui/dest_chooser.h"

#include <QDir>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "core/drives.h"
#include "core/host.h"
#include "ui/dir_tree.h"

namespace zarnik {
namespace {

// The chooser's texts come from its own table, whose caption word is "Error"; the blank line
// between its two sentences is the detail of NoRoom.
constexpr std::array<MessageRow<ChooserMessage>, static_cast<std::size_t>(ChooserMessage::Count)>
    kChooserMessages = {{
        {ChooserMessage::NoFolderSelected, "SelFolder", "", MessageForm::Box, BoxCaption::Error,
         BoxIcon::None, DialogKind::Information, HelpTopic::None, Cue::None},
        {ChooserMessage::NoRoom, "NotEnoughSpace", "SelOtherFolder", MessageForm::Box, BoxCaption::Error,
         BoxIcon::None, DialogKind::Information, HelpTopic::None, Cue::None},
        {ChooserMessage::NoSuchFolder, "NoSuchFolder", "", MessageForm::Box, BoxCaption::Error, BoxIcon::None,
         DialogKind::Information, HelpTopic::None, Cue::None},
        {ChooserMessage::FolderNotMade, "NewFolderFailed", "", MessageForm::Box, BoxCaption::Error,
         BoxIcon::None, DialogKind::Information, HelpTopic::None, Cue::None},
    }};
// EntryOf() uses the enum value as the index, so a row out of order would show the wrong message.
static_assert(RowsInOrder(kChooserMessages), "every chooser message has its row, in the order of the enum");

// Room the rebuilt file needs beyond its own size (8,096, not 8,192).
constexpr std::int64_t kMargin = 8096;
// The chooser's width follows from the tree's: 320 plus a gap of 8 on either side makes 336.
constexpr int kTreeWidth = 320;
constexpr int kTreeHeight = 300;

}  // namespace

const MessageRow<ChooserMessage>& EntryOf(ChooserMessage id) {
    // at() checks the index: Count, one past the last row, throws std::out_of_range.
    return kChooserMessages.at(static_cast<std::size_t>(id));
}

// The chooser keeps a translation table of its own, so choosing a language here changes only its
// own member. The drives are held by reference and must outlive it.
DestChooser::DestChooser(Drives& drives, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_drives(drives),
      m_table(ChooserTableWords()),
      m_label(new QLabel(this)),
      m_tree(new DirTree(this)),
      m_pathLabel(new QLabel(this)),
      m_path(new QLineEdit(this)),
      m_newFolder(new QPushButton(this)),
      m_ok(new QPushButton(this)),
      m_cancel(new QPushButton(this)) {
    setObjectName(QStringLiteral("TfrmDest"));
    setModal(true);
    m_label->setObjectName(QStringLiteral("lbDest"));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_tree->setObjectName(QStringLiteral("dirtree1"));
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    // Push buttons in a dialog are auto-default unless told otherwise, and would take over Enter
    // while focused. Turning that off here and for New Folder leaves OK as the default button.
    m_cancel->setAutoDefault(false);
    m_pathLabel->setObjectName(QStringLiteral("lbPath"));
    // A mnemonic in the label's caption moves the focus to the field.
    m_pathLabel->setBuddy(m_path);
    m_path->setObjectName(QStringLiteral("edPath"));
    m_newFolder->setObjectName(QStringLiteral("btnNewFolder"));
    m_newFolder->setAutoDefault(false);
    // The field shows the tree's folder; a folder typed there (Enter) is shown in the tree.
    connect(m_tree, &DirTree::folderChanged, m_path, &QLineEdit::setText);
    // Enter in the field goes to that folder; it does not press OK.
    m_path->installEventFilter(this);
    connect(m_newFolder, &QPushButton::clicked, this, &DestChooser::onNewFolderClicked);
    connect(m_ok, &QPushButton::clicked, this, &DestChooser::onOkClicked);
    connect(m_cancel, &QPushButton::clicked, this, &DestChooser::onCancelClicked);
}

QString DestChooser::Tr(const char* key) const {
    return QString::fromStdString(m_table.Translate(key));
}

void DestChooser::applyTexts() {
    setWindowTitle(Tr("frmDestCap"));
    m_label->setText(Tr("lbDestCap"));
    m_ok->setText(Tr("btnOKCap"));
    m_cancel->setText(Tr("btnCancelCap"));
    m_pathLabel->setText(Tr("lbPathCap"));
    m_newFolder->setText(Tr("btnNewFolderCap"));
}

void DestChooser::layoutChooser() {
    constexpr int kGap = 8;
    // The wrapped text decides the height, with 30 pixels as the minimum; everything below is
    // placed from the label's bottom edge.
    m_label->setGeometry(kGap, kGap, kTreeWidth, std::max(30, m_label->heightForWidth(kTreeWidth)));
    const int pathTop = m_label->geometry().bottom() + 1 + kGap;
    const int pathHeight = m_path->sizeHint().height();
    const int labelWidth = m_pathLabel->sizeHint().width();
    m_pathLabel->setGeometry(kGap, pathTop, labelWidth, pathHeight);
    // Field and label together span the tree's width: a label 40 wide puts the field at 56 with
    // width 272, ending at 328 like the tree.
    m_path->setGeometry(kGap + labelWidth + kGap, pathTop, kTreeWidth - labelWidth - kGap, pathHeight);
    m_tree->setGeometry(kGap, pathTop + pathHeight + kGap, kTreeWidth, kTreeHeight);
    const int buttonWidth = std::max({75, m_ok->sizeHint().width(), m_cancel->sizeHint().width()});
    const int buttonHeight = std::max(25, m_ok->sizeHint().height());
    const int buttonTop = m_tree->geometry().bottom() + 1 + kGap;
    const int right = m_tree->geometry().right() + 1;
    // OK keeps its place at the tree's right edge; Cancel stands to its right, New Folder at
    // the left edge.
    m_cancel->setGeometry(right - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    // With buttons 75 wide and the right edge at 328, Cancel starts at 253 and OK at 170, 8 pixels
    // apart.
    m_ok->setGeometry(right - 2 * buttonWidth - kGap, buttonTop, buttonWidth, buttonHeight);
    // A long caption is held back before it reaches OK: with OK at 170 the width is at most 154,
    // so the button ends at 162.
    m_newFolder->setGeometry(kGap, buttonTop, std::min(m_newFolder->sizeHint().width(), m_ok->x() - 2 * kGap),
                             buttonHeight);
    setFixedSize(kTreeWidth + 2 * kGap, buttonTop + buttonHeight + kGap);
}

// The order matters: the language selects the texts, and the layout measures the captions, so it
// must follow applyTexts().
void DestChooser::prepare(int language) {
    m_table.SetActiveLanguage(language);
    m_accepted = false;
    applyTexts();
    layoutChooser();
    // Every showing starts at the start folder, whatever was chosen before.
    m_tree->setCurrentFolder(m_startFolder.isEmpty() ? QDir::homePath() : m_startFolder);
    // Filled directly, so the field is right even if the tree signals no change; it shows the
    // folder the tree really has, should the start folder be refused.
    m_path->setText(m_tree->currentFolder());
    m_ok->setDefault(true);
    m_tree->setFocus();
    show();
}

bool DestChooser::Execute(int language) {
    prepare(language);
    // prepare() has already shown the window; exec() adds the blocking loop. The answer comes from
    // m_accepted, which only a passed OK check sets.
    exec();
    return m_accepted;
}

QString DestChooser::GetFolder() const {
    // Reads the tree as it stands, not a copy taken at OK, so after Cancel it still names the
    // folder last selected. Use it only when Execute() returned true.
    return m_tree->currentFolder();
}

void DestChooser::showMessage(ChooserMessage message, std::string_view detail) {
    // Without a host the message is dropped, but the caller's refusal still holds.
    if (m_host) {
        ShowMessage(*m_host, m_table, message, detail);
    }
}

void DestChooser::onOkClicked() {
    const QString folder = m_tree->currentFolder();
    // The text "?" counts as no selection, even with a valid index.
    if (!m_tree->currentIndex().isValid() || folder == QStringLiteral("?")) {
        showMessage(ChooserMessage::NoFolderSelected);
        return;
    }
    // A drive that cannot be queried gives -1 and so never has room.
    const std::int64_t free = m_drives.FreeSpace(folder.toStdString());
    // Exactly enough is accepted: a file of 1,000,000 bytes needs 1,008,096 free. Without a size
    // set, 8,096 are still required. A refusal leaves the chooser open for another folder.
    if (free < m_fileSize + kMargin) {
        showMessage(ChooserMessage::NoRoom, "\n\r\n");
        return;
    }
    m_accepted = true;
    accept();
}

void DestChooser::onCancelClicked() {
    m_accepted = false;
    // Names the base class on purpose: the override of reject() calls this method, so a plain
    // reject() would recurse without end.
    QDialog::reject();
}

bool DestChooser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_path && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pathEntered();
            // Returning true consumes the key. Passed on, it would reach the dialog and press the
            // default button, OK. Key_Enter is the one on the keypad.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void DestChooser::pathEntered() {
    const QString typed = QDir::fromNativeSeparators(m_path->text().trimmed());
    // cleanPath() resolves doubled separators and dot parts, so "/home//a/../b" is looked up as
    // "/home/b". On success the tree's folderChanged signal updates the field.
    if (!m_tree->setCurrentFolder(QDir::cleanPath(typed))) {
        showMessage(ChooserMessage::NoSuchFolder);
        // Puts the tree's folder back, so the field doesn't keep a folder that isn't selected.
        m_path->setText(m_tree->currentFolder());
        return;
    }
    m_tree->setFocus();
}

// Refuses under the same condition as OK, since the new folder needs a selected parent. Leaving
// the name prompt by Cancel changes nothing.
void DestChooser::onNewFolderClicked() {
    const QString parent = m_tree->currentFolder();
    if (!m_tree->currentIndex().isValid() || parent == QStringLiteral("?")) {
        showMessage(ChooserMessage::NoFolderSelected);
        return;
    }
    QInputDialog ask(this);
    ask.setObjectName(QStringLiteral("NewFolderDialog"));
    // The caption marks its mnemonic with "&", which a window title would show as a plain
    // character.
    ask.setWindowTitle(QString(Tr("btnNewFolderCap")).remove(QLatin1Char('&')));
    ask.setLabelText(Tr("NewFolderPrompt"));
    ask.setTextValue(Tr("NewFolderName"));
    ask.setOkButtonText(Tr("btnOKCap"));
    ask.setCancelButtonText(Tr("btnCancelCap"));
    if (ask.exec() != QDialog::Accepted) {
        return;
    }
    const QString name = ask.textValue().trimmed();
    // One folder inside the current one: a name that is empty, a dot name or that holds a
    // separator would make something else.
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || !QDir(parent).mkdir(name)) {
        // mkdir() is tried last, only for a name that passed the checks. It also fails if the
        // folder already exists, which ends here too.
        showMessage(ChooserMessage::FolderNotMade);
        return;
    }
    // Plain joining works because the tree's folder ends with a separator: "/home/a/" and "b" give
    // "/home/a/b".
    m_tree->setCurrentFolder(parent + name);
    m_tree->setFocus();
}

void DestChooser::reject() {
    // Escape arrives here through QDialog, so it clears m_accepted just as the Cancel button does.
    onCancelClicked();
}

}  // namespace zarnik
