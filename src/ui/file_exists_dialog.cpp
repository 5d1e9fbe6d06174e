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

constexpr int kClientWidth = 290;
constexpr int kClientHeight = 121;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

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
      m_label1(MakeLabel(this, "Label1", true)),
      m_listBox1(new ElidedPathLine(this)),
      m_label3(MakeLabel(this, "Label3", false)),
      m_label2(MakeLabel(this, "Label2", true)),
      m_button1(MakeNamed<QPushButton>(this, "Button1")),
      m_button2(MakeNamed<QPushButton>(this, "Button2")),
      m_button3(MakeNamed<QPushButton>(this, "Button3")) {
    setObjectName(QStringLiteral("TForm2"));
    setModal(true);
    m_listBox1->setObjectName(QStringLiteral("ListBox1"));
    m_label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_button2->setDefault(true);
    connect(m_button1, &QPushButton::clicked, this, [this] { answerWith(FileExistsAnswer::Overwrite); });
    connect(m_button2, &QPushButton::clicked, this, [this] {
        answerWith(m_mode == FileExistsMode::Build ? FileExistsAnswer::Rename : FileExistsAnswer::All);
    });
    connect(m_button3, &QPushButton::clicked, this, [this] { answerWith(FileExistsAnswer::Cancel); });
}

QString FileExistsDialog::Tr(const char* key) const {
    return QString::fromStdString(m_table.Translate(key));
}

QString FileExistsDialog::path() const {
    return m_listBox1->path();
}

void FileExistsDialog::prepare(const QString& path, FileExistsMode mode) {
    const bool build = mode == FileExistsMode::Build;
    m_mode = mode;
    m_answer = FileExistsAnswer::Cancel;
    setWindowTitle(Tr("fmFileExistCap"));
    m_label3->setText(Tr("fmFileExistText3"));
    m_button1->setText(Tr("fmFileExistOver"));
    m_button3->setText(Tr("fmFileExistCanc"));
    m_label1->setText(Tr(build ? "fmFileExistText1" : "fmFileExistText4"));
    m_label2->setText(Tr(build ? "fmFileExistText2" : "fmFileExistText5"));
    m_button2->setText(Tr(build ? "fmFileExistRena" : "fmFileExistAll"));
    m_listBox1->setPath(path);
    m_button2->setFocus();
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
    m_label3->setWordWrap(false);
    const int width = std::clamp(m_label3->sizeHint().width() + 2 * kSide, kClientWidth, 2 * kClientWidth);
    const int textWidth = width - 2 * kSide;
    m_label3->setWordWrap(m_label3->sizeHint().width() > textWidth);

    int top = 6;
    const int label1Height = std::max(17, m_label1->heightForWidth(textWidth));
    m_label1->setGeometry(kSide, top, textWidth, label1Height);
    top += label1Height + 2;
    const int lineHeight = std::max(17, m_listBox1->sizeHint().height() + 2);
    m_listBox1->setGeometry(0, top, width, lineHeight);
    m_listBox1->setContentsMargins(kSide - 2, 0, kSide - 2, 0);
    top += lineHeight + 6;
    const int label3Height =
        m_label3->wordWrap() ? m_label3->heightForWidth(textWidth) : m_label3->sizeHint().height();
    m_label3->setGeometry(kSide, top, textWidth, label3Height);
    top += label3Height + 8;
    const int label2Height = std::max(29, m_label2->heightForWidth(textWidth));
    m_label2->setGeometry(kSide, top, textWidth, label2Height);
    top += label2Height + 8;

    // Overwrite at the left, the middle answer centred, Cancel at the right.
    const int buttonWidth = std::max({kButtonWidth, m_button1->sizeHint().width(),
                                      m_button2->sizeHint().width(), m_button3->sizeHint().width()});
    const int buttonHeight = std::max(kButtonHeight, m_button1->sizeHint().height());
    m_button1->setGeometry(kSide, top, buttonWidth, buttonHeight);
    m_button2->setGeometry((width - buttonWidth) / 2, top, buttonWidth, buttonHeight);
    m_button3->setGeometry(width - kSide - buttonWidth, top, buttonWidth, buttonHeight);
    setFixedSize(width, std::max(kClientHeight, top + buttonHeight + kSide));
}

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
