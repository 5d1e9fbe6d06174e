// SPDX-License-Identifier: MIT
#include "ui/file_exists_dialog.h"
#include "ui/named_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "lang/translation_table.h"
#include "ui/elided_path_line.h"

namespace zarnik {
namespace {

// Asks what to do when a file about to be created already exists, with one set of widgets serving
// both build and split mode. The mode given to prepare picks the texts and decides whether the
// middle button answers Rename or All. ask prepares, blocks in exec and returns m_answer, which
// answerWith or reject has stored before closing. Sizes are worked out again on each prepare,
// because they depend on the translated texts.
constexpr int kClientWidth = 290;
constexpr int kClientHeight = 121;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

// A centred label also wraps. Label3 is made without either: the constructor centres it, and
// layoutDialog decides on its wrapping from the measured text.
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
    connect(m_overwriteButton, &QPushButton::clicked, this,
            [this] { answerWith(FileExistsAnswer::Overwrite); });
    // The mode is read at the moment of the click, so this one connection stays right when prepare
    // switches modes between showings.
    connect(m_renameOrAllButton, &QPushButton::clicked, this, [this] {
        answerWith(m_mode == FileExistsMode::Build ? FileExistsAnswer::Rename : FileExistsAnswer::All);
    });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { answerWith(FileExistsAnswer::Cancel); });

    // Statement, path, question and buttons from top to bottom; the texts keep a small margin
    // at each side, the path line runs from edge to edge.
    constexpr int kSide = 8;
    for (QLabel* label : {m_introLabel, m_existsLabel, m_questionLabel}) {
        label->setContentsMargins(kSide, 0, kSide, 0);
    }
    m_introLabel->setMinimumHeight(17);
    m_questionLabel->setMinimumHeight(29);
    // The path line insets its text by 2 more when painting, so 6 here lines it up with the
    // labels' 8.
    m_pathLine->setContentsMargins(kSide - 2, 0, kSide - 2, 0);
    m_pathLine->setMinimumHeight(17);
    // The line's size hint grows with the path. Ignoring it sideways lets a long path be elided
    // instead of having a say in the dialog's width.
    m_pathLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Overwrite at the left, the middle answer centred, Cancel at the right.
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(kSide, 0, kSide, 0);
    for (QPushButton* button : {m_overwriteButton, m_renameOrAllButton, m_cancelButton}) {
        button->setMinimumHeight(kButtonHeight);
    }
    buttons->addWidget(m_overwriteButton);
    // Two equal stretches centre the middle button exactly only because layoutDialog gives all
    // three buttons the same width.
    buttons->addStretch(1);
    buttons->addWidget(m_renameOrAllButton);
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, kSide);
    column->setSpacing(0);
    column->addWidget(m_introLabel);
    column->addSpacing(2);
    column->addWidget(m_pathLine);
    column->addSpacing(6);
    column->addWidget(m_existsLabel);
    column->addSpacing(8);
    column->addWidget(m_questionLabel);
    // The stretch takes spare height and shrinks to nothing when the texts fill the dialog; the
    // fixed 8 below it then still keeps the buttons off the question.
    column->addStretch(1);
    column->addSpacing(8);
    column->addLayout(buttons);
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
    // Clears the answer of an earlier showing, as the dialog can be asked again.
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
    // Overwrite, Rename and All all end exec as Accepted, so the stored answer is returned instead
    // of its result.
    return m_answer;
}

void FileExistsDialog::layoutDialog() {
    // The dialog widens until the one-line statement fits (up to twice its least width); a text
    // that needs more lines pushes what lies below it down instead of being cut.
    constexpr int kSide = 8;
    // Wrapping may still be on from an earlier prepare, and a wrapped label does not report its
    // one-line width.
    m_existsLabel->setWordWrap(false);
    // A statement 400 wide gives 416. One of 200 gives 216, raised to 290; one of 700 gives 716,
    // cut to 580, and as 700 exceeds the 564 left between the sides, it wraps.
    const int width =
        std::clamp(m_existsLabel->sizeHint().width() + 2 * kSide, kClientWidth, 2 * kClientWidth);
    m_existsLabel->setWordWrap(m_existsLabel->sizeHint().width() > width - 2 * kSide);
    const int buttonWidth =
        std::max({kButtonWidth, m_overwriteButton->sizeHint().width(),
                  m_renameOrAllButton->sizeHint().width(), m_cancelButton->sizeHint().width()});
    for (QPushButton* button : {m_overwriteButton, m_renameOrAllButton, m_cancelButton}) {
        button->setFixedWidth(buttonWidth);
    }
    // Drops the sizes the layout has cached, so that the new texts, wrapping and button widths
    // count in the measurements below.
    layout()->invalidate();
    // The buttons may need more than the 580 limit: three of 200 with their side margins take at
    // least 616, and the dialog then grows to hold them.
    const int wide = std::max(width, layout()->totalMinimumSize().width());
    setFixedSize(wide, std::max({kClientHeight, layout()->totalHeightForWidth(wide),
                                 layout()->totalMinimumSize().height()}));
}

// The answer must be stored before done, which ends the exec that ask is waiting in.
void FileExistsDialog::answerWith(FileExistsAnswer answer) {
    m_answer = answer;
    done(answer == FileExistsAnswer::Cancel ? QDialog::Rejected : QDialog::Accepted);
}

void FileExistsDialog::reject() {
    // Escape is Cancel, the one answer that changes nothing.
    m_answer = FileExistsAnswer::Cancel;
    QDialog::reject();
}

}  // namespace zarnik
