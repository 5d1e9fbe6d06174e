// SPDX-License-Identifier: MIT
#include "ui/dest_chooser.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "core/drives.h"
#include "core/host.h"
#include "ui/dir_tree.h"

namespace zarnik {
namespace {

// Room the rebuilt file needs beyond its own size (8,096, not 8,192).
constexpr std::int64_t kMargin = 8096;
constexpr int kTreeWidth = 320;
constexpr int kTreeHeight = 300;

}  // namespace

DestChooser::DestChooser(Drives& drives, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_drives(drives),
      m_table(ChooserTableWords()),
      m_label(new QLabel(this)),
      m_tree(new DirTree(this)),
      m_ok(new QPushButton(this)),
      m_cancel(new QPushButton(this)),
      m_startFolder(QDir::rootPath()) {
    setObjectName(QStringLiteral("TfrmDest"));
    setModal(true);
    m_label->setObjectName(QStringLiteral("lbDest"));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_tree->setObjectName(QStringLiteral("dirtree1"));
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setAutoDefault(false);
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
}

void DestChooser::layoutChooser() {
    constexpr int kGap = 8;
    m_label->setGeometry(kGap, kGap, kTreeWidth, std::max(30, m_label->heightForWidth(kTreeWidth)));
    m_tree->setGeometry(kGap, m_label->geometry().bottom() + 1 + kGap, kTreeWidth, kTreeHeight);
    const int buttonWidth = std::max({75, m_ok->sizeHint().width(), m_cancel->sizeHint().width()});
    const int buttonHeight = std::max(25, m_ok->sizeHint().height());
    const int buttonTop = m_tree->geometry().bottom() + 1 + kGap;
    const int right = m_tree->geometry().right() + 1;
    // OK keeps its place at the tree's right edge; Cancel stands to its right.
    m_cancel->setGeometry(right - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    m_ok->setGeometry(right - 2 * buttonWidth - kGap, buttonTop, buttonWidth, buttonHeight);
    setFixedSize(kTreeWidth + 2 * kGap, buttonTop + buttonHeight + kGap);
}

void DestChooser::prepare(int language) {
    m_table.SetActiveLanguage(language);
    m_accepted = false;
    applyTexts();
    layoutChooser();
    // Every showing starts at the start folder, whatever was chosen before.
    m_tree->setCurrentFolder(m_startFolder);
    m_ok->setDefault(true);
    m_tree->setFocus();
    show();
}

bool DestChooser::Execute(int language) {
    prepare(language);
    exec();
    return m_accepted;
}

QString DestChooser::GetFileName() const {
    return GetFolder() + m_fileName;
}

QString DestChooser::GetFolder() const {
    return m_tree->currentFolder();
}

void DestChooser::showMessage(const QString& text, const QString& caption) {
    if (m_host) {
        m_host->MessageBox(text.toStdString(), caption.toStdString(), Buttons::Ok, BoxIcon::None);
    }
}

void DestChooser::onOkClicked() {
    const QString folder = m_tree->currentFolder();
    if (!m_tree->currentIndex().isValid() || folder == QStringLiteral("?")) {
        showMessage(Tr("SelFolder"), Tr("Error"));
        return;
    }
    // A drive that cannot be queried gives -1 and so never has room.
    const std::int64_t free = m_drives.FreeSpace(folder.toStdString());
    if (free < m_fileSize + kMargin) {
        showMessage(Tr("NotEnoughSpace") + QStringLiteral("\n\r\n") + Tr("SelOtherFolder"), Tr("Error"));
        return;
    }
    m_accepted = true;
    accept();
}

void DestChooser::onCancelClicked() {
    m_accepted = false;
    QDialog::reject();
}

void DestChooser::reject() {
    onCancelClicked();
}

}  // namespace zarnik
