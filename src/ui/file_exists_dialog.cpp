#include "ui/file_exists_dialog.h"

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
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    if (centred) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
    }
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

FileExistsDialog::FileExistsDialog(const TranslationTable& table, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_table(table),
      m_label1(MakeLabel(this, "Label1", true)),
      m_listBox1(new ElidedPathLine(this)),
      m_label3(MakeLabel(this, "Label3", false)),
      m_label2(MakeLabel(this, "Label2", true)),
      m_button1(MakeButton(this, "Button1")),
      m_button2(MakeButton(this, "Button2")),
      m_button3(MakeButton(this, "Button3")) {
    setObjectName(QStringLiteral("TForm2"));
    setModal(true);
    m_listBox1->setObjectName(QStringLiteral("ListBox1"));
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
    // The designed places on a 290 x 121 client area; a text that needs more lines in the
    // current font pushes what lies below it down instead of being cut.
    const int width = kClientWidth;
    const int textWidth = width - 1;
    const int label1Height = std::max(17, m_label1->heightForWidth(textWidth));
    m_label1->setGeometry(0, 0, textWidth, label1Height);
    const int lineHeight = std::max(17, m_listBox1->sizeHint().height());
    const int listTop = std::max(16, label1Height);
    m_listBox1->setGeometry(0, listTop, width, lineHeight);
    m_label3->setWordWrap(false);
    m_label3->adjustSize();
    if (m_label3->width() > width) {
        m_label3->setWordWrap(true);
    }
    const int label3Top = std::max(40, listTop + lineHeight + 6);
    const int label3Height = m_label3->wordWrap() ? m_label3->heightForWidth(width) : m_label3->height();
    m_label3->setGeometry(0, label3Top, width, label3Height);
    const int label2Top = std::max(60, label3Top + label3Height + 4);
    const int label2Height = std::max(29, m_label2->heightForWidth(textWidth));
    m_label2->setGeometry(0, label2Top, textWidth, label2Height);
    const int buttonTop = std::max(92, label2Top + label2Height + 3);
    const int buttonHeight = std::max(kButtonHeight, m_button1->sizeHint().height());
    int left = 8;
    for (QPushButton* button : {m_button1, m_button2, m_button3}) {
        button->setGeometry(left, buttonTop, kButtonWidth, buttonHeight);
        left += 100;
    }
    setFixedSize(width, std::max(kClientHeight, buttonTop + buttonHeight + 4));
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
