// SPDX-License-Identifier: MIT
#include "ui/password_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "core/engine/engine_context.h"
#include "lang/translation_table.h"
#include "ui/named_widget.h"

namespace zarnik {
namespace {

constexpr int kMargin = 8;
constexpr int kFieldWidth = 240;

// Overwrites the characters of `text`, which must be the only owner of its buffer.
void Wipe(QString& text) {
    // Writing through data() on a shared string would first detach it, so the zeros would land in
    // a fresh copy while the shared characters stayed. A shared string is therefore only released
    // here.
    if (!text.isEmpty() && !text.isDetached()) {
        text.clear();
        return;
    }
    if (!text.isEmpty()) {
        // The stores go through a volatile pointer because the buffer is released right
        // afterwards, and plain writes could be optimised away as dead.
        volatile char16_t* chars = reinterpret_cast<char16_t*>(text.data());
        for (qsizetype i = 0; i < text.size(); ++i) {
            chars[i] = 0;
        }
    }
    text.clear();
}

void Wipe(QByteArray& bytes) {
    // As with the string, only a buffer with no other owner is overwritten; a shared one is just
    // let go.
    if (!bytes.isEmpty() && bytes.isDetached()) {
        volatile char* data = bytes.data();
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            data[i] = 0;
        }
    }
    bytes.clear();
}

// Takes the text out of `edit`: the edit's reference is dropped first, so that the returned
// string is the only owner of the characters and can be wiped.
QString TakeText(QLineEdit* edit) {
    QString text = edit->text();
    // clear() emits textChanged, so updateState runs inside this call and sees the field already
    // empty.
    edit->clear();
    return text;
}

}  // namespace

SecretLineEdit::SecretLineEdit(QWidget* parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
    setContextMenuPolicy(Qt::NoContextMenu);
    setDragEnabled(false);
    // A shown secret can be read but never selected: the system's selection would hold it.
    connect(this, &QLineEdit::selectionChanged, this, [this] {
        // deselect() emits selectionChanged again; the nested call finds nothing selected and ends
        // there. Selecting stays possible while the text is masked, so it can still be replaced as
        // a whole.
        if (echoMode() != QLineEdit::Password && hasSelectedText()) {
            deselect();
        }
    });
}

void SecretLineEdit::keyPressEvent(QKeyEvent* event) {
    // Accepting the event keeps the shortcut from travelling on to the parent. Paste is not caught
    // and reaches QLineEdit as usual.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// Both purposes build the same widgets, and opening a set then hides the confirmation ones. The
// flags leave out the title bar's close button, so the dialog is left through its buttons or the
// keyboard.
PasswordDialog::PasswordDialog(const TranslationTable& table, Purpose purpose, const QString& setName,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_table(table),
      m_purpose(purpose) {
    setObjectName(QStringLiteral("PasswordDialog"));
    setModal(true);
    const bool newSet = purpose == Purpose::NewSet;
    setWindowTitle(QString::fromUtf8(kAppTitle) + QStringLiteral(" : ") +
                   Tr(newSet ? "PwdNewTitle" : "PwdOpenTitle"));

    m_note = MakeNamed<QLabel>(this, "lblPasswordNote");
    m_note->setWordWrap(true);
    m_note->setText(Tr(newSet ? "PwdNewNote" : "PwdOpenNote").arg(setName));
    m_passwordLabel = MakeNamed<QLabel>(this, "lblPassword");
    m_passwordLabel->setText(Tr(newSet ? "PwdNewLabel" : "PwdLabel"));
    m_password = new SecretLineEdit(this);
    m_password->setObjectName(QStringLiteral("edtPassword"));
    m_password->setMinimumWidth(kFieldWidth);
    m_passwordLabel->setBuddy(m_password);
    m_confirmLabel = MakeNamed<QLabel>(this, "lblConfirm");
    m_confirmLabel->setText(Tr("PwdConfirmLabel"));
    m_confirm = new SecretLineEdit(this);
    m_confirm->setObjectName(QStringLiteral("edtConfirm"));
    m_confirmLabel->setBuddy(m_confirm);
    m_mismatch = MakeNamed<QLabel>(this, "lblMismatch");
    m_mismatch->setText(Tr("PwdMismatch"));
    QSizePolicy keepRoom = m_mismatch->sizePolicy();
    // The hidden line keeps its room, so the fields and buttons don't shift when the mismatch text
    // comes and goes.
    keepRoom.setRetainSizeWhenHidden(true);
    m_mismatch->setSizePolicy(keepRoom);
    m_show = MakeNamed<QCheckBox>(this, "chkShowPassword");
    m_show->setText(Tr("PwdShow"));
    m_ok = MakeNamed<QPushButton>(this, "btnOK");
    m_ok->setText(QStringLiteral("OK"));
    m_ok->setDefault(true);
    m_cancel = MakeNamed<QPushButton>(this, "btnCancel");
    m_cancel->setText(Tr("btnCancelCap"));

    auto* fields = new QFormLayout;
    fields->setRowWrapPolicy(QFormLayout::WrapLongRows);
    fields->addRow(m_passwordLabel, m_password);
    fields->addRow(m_confirmLabel, m_confirm);
    fields->addRow(QString(), m_mismatch);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_show);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    page->addWidget(m_note);
    page->addLayout(fields);
    page->addLayout(buttons);
    if (!newSet) {
        m_confirmLabel->hide();
        m_confirm->hide();
        // A fresh policy drops the retain-size flag set above; otherwise the hidden line would
        // leave a gap when opening a set.
        m_mismatch->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        m_mismatch->hide();
    }

    connect(m_password, &QLineEdit::textChanged, this, &PasswordDialog::updateState);
    connect(m_confirm, &QLineEdit::textChanged, this, &PasswordDialog::updateState);
    connect(m_show, &QCheckBox::toggled, this, &PasswordDialog::showClicked);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_password->setFocus();
    // No textChanged has come yet, so this call sets the first state: both fields are empty and OK
    // is disabled.
    updateState();
}

PasswordDialog::~PasswordDialog() {
    // The fields are child widgets, deleted by the base class only after this body, so they and
    // the widgets updateState touches still exist here.
    clearFields();
}

QString PasswordDialog::Tr(const char* key) const {
    return QString::fromStdString(m_table.Translate(key));
}

void PasswordDialog::updateState() {
    // Lengths first: two texts of different lengths differ without comparing them.
    const bool filled = !m_password->text().isEmpty();
    // Opening a set never looks at the second field. For a new set, "abc" against "ab" fails on 3
    // and 2 characters and OK stays disabled; with the second field empty it is disabled too, but
    // no mismatch is shown.
    const bool agree =
        m_purpose == Purpose::OpenSet ||
        (m_password->text().size() == m_confirm->text().size() && m_password->text() == m_confirm->text());
    m_ok->setEnabled(filled && agree);
    // The difference is said once the second field holds something.
    m_mismatch->setVisible(m_purpose == Purpose::NewSet && !agree && !m_confirm->text().isEmpty());
}

void PasswordDialog::showClicked(bool shown) {
    const QLineEdit::EchoMode mode = shown ? QLineEdit::Normal : QLineEdit::Password;
    for (SecretLineEdit* field : {m_password, m_confirm}) {
        // The selection guard acts only when a selection changes, so one made while the text was
        // masked would survive the switch to plain text unless dropped first.
        field->deselect();
        field->setEchoMode(mode);
    }
}

void PasswordDialog::clearFields() {
    for (SecretLineEdit* field : {m_password, m_confirm}) {
        QString text = TakeText(field);
        Wipe(text);
    }
}

bool PasswordDialog::takePassword(sealed::Password& password) {
    // Whatever the caller's buffer held goes first, so Append starts from nothing.
    password.Clear();
    QString text = TakeText(m_password);
    // The conversion makes a second copy of the secret, which needs its own wipe. The limit below
    // counts these UTF-8 bytes, not characters: "é" is one character but two bytes.
    QByteArray bytes = text.toUtf8();
    Wipe(text);
    // The guarded buffer keeps room for a line end that readers of files drop; typed text has
    // none, so its length is checked here.
    const bool fits = static_cast<std::size_t>(bytes.size()) <= sealed::Password::kMaxBytes &&
                      password.Append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    Wipe(bytes);
    // The password field is already empty by now; this call is for the confirmation, which holds
    // the same secret.
    clearFields();
    if (!fits) {
        password.Clear();
    }
    return fits;
}

bool PasswordDialog::Ask(const TranslationTable& table, Purpose purpose, const QString& setName,
                         QWidget* parent, sealed::Password& password) {
    PasswordDialog dialog(table, purpose, setName, parent);
    // Cancelling leaves `password` as the caller passed it, whereas a password that is too long
    // clears it; both return false. On either path the dialog's destructor empties the fields.
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    return dialog.takePassword(password);
}

}  // namespace zarnik
