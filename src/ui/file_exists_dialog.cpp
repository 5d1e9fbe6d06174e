// SPDX-License-Identifier: MIT
#include "ui/file_exists_dialog.h"
#include "ui/named_widget.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "lang/translation_table.h"
#include "ui/elided_path_line.h"

namespace zarnik {
namespace {

// Asks what to do about an existing file, with the texts and the middle button depending on the
// mode. ask() calls prepare(), which stores the mode, resets the answer, fills the widgets and
// runs layoutDialog(), then blocks in exec(). Clicks end in answerWith() and Escape in reject();
// both set m_answer before the dialog closes, and ask() returns it. The layout must run after the
// texts and path are set, since it measures them.
constexpr int kClientWidth = 290;
constexpr int kClientHeight = 121;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

// Centred labels also wrap, which makes their heightForWidth() usable in the layout. Label3 is
// created plain because layoutDialog() decides its wrapping anew for each text.
QLabel* MakeLabel(QWidget* parent, const char* name, bool centred) {
    auto* label = MakeNamed<QLabel>(parent, name);
    if (centred) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
    }
    return label;
}

}  // namespace

FileExistsDialog::FileExistsDialog(const TranslationTable& table, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_table(table),
      m_introLabel(MakeLabel(this, "Label1", true)),
      m_pathLine(new ElidedPathLine(this)),
      m_existsLabel(MakeLabel(this, "Label3", false)),
      m_questionLabel(MakeLabel(this, "Label2", true)),
      m_overwriteButton(MakeNamed<QPushButton>(this, "Button1")),
      m_renameOrAllButton(MakeNamed<QPushButton>(this, "Button2")),
      m_cancelButton(MakeNamed<QPushButton>(this, "Button3")) {
    setObjectName(QStringLiteral("TForm2"));
    setModal(true);
    m_pathLine->setObjectName(QStringLiteral("ListBox1"));
    m_existsLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_renameOrAllButton->setDefault(true);
    connect(m_overwriteButton, &QPushButton::clicked, this, [this] { answerWith(FileExistsAnswer::Overwrite); });
    connect(m_renameOrAllButton, &QPushButton::clicked, this, [this] {
        // The mode is read at the click, not at connection time, so one connection serves both
        // modes as long as prepare() has set m_mode.
        answerWith(m_mode == FileExistsMode::Build ? FileExistsAnswer::Rename : FileExistsAnswer::All);
    });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { answerWith(FileExistsAnswer::Cancel); });
}

QString FileExistsDialog::Tr(const char* key) const {
    return QString::fromStdString(m_table.Translate(key));
}

QString FileExistsDialog::path() const {
    return m_pathLine->path();
}

void FileExistsDialog::prepare(const QString& path, FileExistsMode mode) {
    const bool build = mode == FileExistsMode::Build;
    m_mode = mode;
    // Clears the answer of an earlier showing, so answer() reads Cancel until a button is pressed.
    m_answer = FileExistsAnswer::Cancel;
    setWindowTitle(Tr("fmFileExistCap"));
    m_existsLabel->setText(Tr("fmFileExistText3"));
    m_overwriteButton->setText(Tr("fmFileExistOver"));
    m_cancelButton->setText(Tr("fmFileExistCanc"));
    m_introLabel->setText(Tr(build ? "fmFileExistText1" : "fmFileExistText4"));
    m_questionLabel->setText(Tr(build ? "fmFileExistText2" : "fmFileExistText5"));
    m_renameOrAllButton->setText(Tr(build ? "fmFileExistRena" : "fmFileExistAll"));
    m_pathLine->setPath(path);
    m_renameOrAllButton->setFocus();
    layoutDialog();
}

FileExistsAnswer FileExistsDialog::ask(const QString& path, FileExistsMode mode) {
    prepare(path, mode);
    exec();
    return m_answer;
}

void FileExistsDialog::layoutDialog() {
    // Statement, path, question and buttons from top to bottom, on a client area of at least
    // 290 x 121. The texts keep a small
    // margin, the area widens until the one-line statement fits, and a text that needs more
    // lines pushes what lies below it down instead of being cut.
    constexpr int kSide = 8;
    // Wrapping must be off before measuring: an earlier layout may have left it on, and the size
    // hint would then describe wrapped text instead of one line.
    m_existsLabel->setWordWrap(false);
    // The width follows the statement between 290 and 580. A 400-pixel text gives 416, a 200-pixel
    // one stays at 290, and a 700-pixel one is capped at 580.
    const int width = std::clamp(m_existsLabel->sizeHint().width() + 2 * kSide, kClientWidth, 2 * kClientWidth);
    const int textWidth = width - 2 * kSide;
    // True once the cap has cut the width short: 700 pixels of text against 564 available wraps,
    // 400 against 400 does not.
    m_existsLabel->setWordWrap(m_existsLabel->sizeHint().width() > textWidth);

    // Running y position: each block is placed at top, then top moves past its height and a gap.
    // With the minimum heights and a 17-pixel statement, the blocks start at 6, 25, 48 and 73, and
    // the buttons at 110.
    int top = 6;
    const int introHeight = std::max(17, m_introLabel->heightForWidth(textWidth));
    m_introLabel->setGeometry(kSide, top, textWidth, introHeight);
    top += introHeight + 2;
    const int lineHeight = std::max(17, m_pathLine->sizeHint().height() + 2);
    m_pathLine->setGeometry(0, top, width, lineHeight);
    // The line spans the whole width so its background reaches both edges. Its margin of 6 plus
    // the 2 pixels ElidedPathLine insets when painting aligns the path with the other texts at 8.
    m_pathLine->setContentsMargins(kSide - 2, 0, kSide - 2, 0);
    top += lineHeight + 6;
    const int existsHeight =
        m_existsLabel->wordWrap() ? m_existsLabel->heightForWidth(textWidth) : m_existsLabel->sizeHint().height();
    m_existsLabel->setGeometry(kSide, top, textWidth, existsHeight);
    top += existsHeight + 8;
    const int questionHeight = std::max(29, m_questionLabel->heightForWidth(textWidth));
    m_questionLabel->setGeometry(kSide, top, textWidth, questionHeight);
    top += questionHeight + 8;

    // Overwrite at the left, the middle answer centred, Cancel at the right.
    const int buttonWidth = std::max({kButtonWidth, m_overwriteButton->sizeHint().width(),
                                      m_renameOrAllButton->sizeHint().width(), m_cancelButton->sizeHint().width()});
    const int buttonHeight = std::max(kButtonHeight, m_overwriteButton->sizeHint().height());
    m_overwriteButton->setGeometry(kSide, top, buttonWidth, buttonHeight);
    m_renameOrAllButton->setGeometry((width - buttonWidth) / 2, top, buttonWidth, buttonHeight);
    m_cancelButton->setGeometry(width - kSide - buttonWidth, top, buttonWidth, buttonHeight);
    setFixedSize(width, std::max(kClientHeight, top + buttonHeight + kSide));
}

void FileExistsDialog::answerWith(FileExistsAnswer answer) {
    // Must be stored before done(), which ends exec() and lets ask() read it.
    m_answer = answer;
    done(answer == FileExistsAnswer::Cancel ? QDialog::Rejected : QDialog::Accepted);
}

void FileExistsDialog::reject() {
    // Escape is Cancel, the one answer that changes nothing.
    m_answer = FileExistsAnswer::Cancel;
    QDialog::reject();
}

}  // namespace zarnik
