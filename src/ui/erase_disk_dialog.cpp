// SPDX-License-Identifier: MIT
#include "ui/erase_disk_dialog.h"
#include "ui/named_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/engine/engine_context.h"
#include "lang/translation_table.h"

namespace zarnik {
namespace {

// Asks what to do about a full destination disk and hands back one of three answers. The widgets
// are built once; each ask runs prepare, which resets the answer, sets texts and buttons and fits
// the size, and then blocks in exec. A click goes through answerWith and Escape through reject;
// both store m_answer before the dialog closes, and ask returns it. Nothing is wiped here, since
// acting on the answer is the caller's part.
constexpr int kClientWidth = 320;
constexpr int kClientHeight = 150;
constexpr int kMargin = 8;

}  // namespace

// The table is held by reference and read on every prepare, so it must outlive the dialog.
EraseDiskDialog::EraseDiskDialog(const TranslationTable& table, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_table(table),
      m_description(new QLabel(this)),
      m_erase(MakeNamed<QPushButton>(this, "btnErase")),
      m_continue(MakeNamed<QPushButton>(this, "btnContinue")),
      m_cancel(MakeNamed<QPushButton>(this, "btnCancel")) {
    setObjectName(QStringLiteral("TfrmEraseDisk"));
    setModal(true);
    m_description->setObjectName(QStringLiteral("lbDescription"));
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(m_erase, &QPushButton::clicked, this, [this] { answerWith(EraseAnswer::Erase); });
    connect(m_continue, &QPushButton::clicked, this, [this] { answerWith(EraseAnswer::Continue); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { answerWith(EraseAnswer::Cancel); });
    // Buttons in a column at the right edge in the order Erase Disk, Continue, Cancel, each
    // hidden one leaving no gap; the description fills the rest.
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(kMargin);
    for (QPushButton* button : {m_erase, m_continue, m_cancel}) {
        button->setMinimumHeight(25);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    row->setSpacing(16);
    row->addWidget(m_description, 1);
    row->addLayout(buttons);
}

QString EraseDiskDialog::Tr(const char* key) const {
    return QString::fromStdString(m_table.Translate(key));
}

void EraseDiskDialog::prepare(const QString& text, bool continueVisible, bool eraseOffered) {
    m_answer = EraseAnswer::Cancel;
    setWindowTitle(QString::fromUtf8(kAppTitle) + QStringLiteral(" : ") + Tr("btnEraseCap"));
    m_erase->setText(Tr("btnEraseCap"));
    m_continue->setText(Tr("btnContinueCap"));
    m_cancel->setText(Tr("btnCancelCap"));
    m_description->setText(text);
    m_erase->setVisible(eraseOffered);
    m_continue->setVisible(continueVisible);
    // Enter never wipes a disk: the default is Continue when offered, otherwise Cancel.
    for (QPushButton* button : {m_erase, m_continue, m_cancel}) {
        button->setDefault(false);
        // Push buttons in a dialog are auto-default, so moving the focus to Erase Disk would
        // otherwise make Enter press it.
        button->setAutoDefault(false);
    }
    QPushButton* safe = continueVisible ? m_continue : m_cancel;
    safe->setDefault(true);
    safe->setFocus();
    layoutDialog();
}

EraseAnswer EraseDiskDialog::ask(const QString& text, bool continueVisible, bool eraseOffered) {
    prepare(text, continueVisible, eraseOffered);
    exec();
    // The result of exec is ignored because Erase and Continue both end as Accepted; only m_answer
    // tells them apart.
    return m_answer;
}

void EraseDiskDialog::layoutDialog() {
    // The buttons share the width of the widest caption; the description takes what is left of
    // the dialog's width and as many lines as its text needs.
    int buttonWidth = 75;
    // Hidden buttons are measured too, so the column is equally wide whichever of them are
    // offered.
    for (QPushButton* button : {m_erase, m_continue, m_cancel}) {
        buttonWidth = std::max(buttonWidth, button->sizeHint().width());
    }
    for (QPushButton* button : {m_erase, m_continue, m_cancel}) {
        button->setFixedWidth(buttonWidth);
    }
    layout()->invalidate();
    // With buttons 120 wide, a width of 320 leaves the description 320 - 16 (margins) - 16
    // (spacing) - 120 = 168. The wrapped text's height depends on that, so the width is settled
    // first.
    const int width = std::max(kClientWidth, layout()->totalMinimumSize().width());
    const int wanted = layout()->totalHeightForWidth(width);
    setFixedSize(width, std::max({kClientHeight, wanted, layout()->totalMinimumSize().height()}));
}

void EraseDiskDialog::answerWith(EraseAnswer answer) {
    m_answer = answer;
    done(answer == EraseAnswer::Cancel ? QDialog::Rejected : QDialog::Accepted);
}

// Escape comes here without passing answerWith, so the answer is set here as well.
void EraseDiskDialog::reject() {
    m_answer = EraseAnswer::Cancel;
    QDialog::reject();
}

}  // namespace zarnik
