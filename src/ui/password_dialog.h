// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QString>

#include "core/sealed/secret.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace zarnik {

class TranslationTable;

// A line edit for a secret: no context menu, no drag, and, while the secret is shown, no
// selection at all, so that its text never reaches the clipboard or the system's selection.
class SecretLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit SecretLineEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Asks for the password of a split: twice for a new set (OK only once both fields agree and are
// not empty), once to open a set. A check box shows what was typed. The typed text is taken
// out into guarded memory by takePassword, which empties the fields.
class PasswordDialog : public QDialog {
    Q_OBJECT

public:
    enum class Purpose { NewSet, OpenSet };

    // `setName`: the portion the password is asked for (OpenSet) or the file being split.
    PasswordDialog(const TranslationTable& table, Purpose purpose, const QString& setName,
                   QWidget* parent = nullptr);
    ~PasswordDialog() override;

    // Moves the typed password into `password` and empties the fields (the dialog's own copies
    // are overwritten); false when it is longer than a password may be.
    bool takePassword(sealed::Password& password);

    // Shows the dialog; true, with `password` filled, when it was left with OK.
    static bool Ask(const TranslationTable& table, Purpose purpose, const QString& setName, QWidget* parent,
                    sealed::Password& password);

private:
    QString Tr(const char* key) const;
    void updateState();
    void showClicked(bool shown);
    void clearFields();

    const TranslationTable& m_table;
    Purpose m_purpose;
    QLabel* m_note = nullptr;
    QLabel* m_passwordLabel = nullptr;
    SecretLineEdit* m_password = nullptr;
    QLabel* m_confirmLabel = nullptr;
    SecretLineEdit* m_confirm = nullptr;
    QLabel* m_mismatch = nullptr;
    QCheckBox* m_show = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace zarnik
