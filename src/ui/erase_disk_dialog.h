// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include "core/engine/host.h"

class QLabel;
class QPushButton;

namespace zarnik {

class TranslationTable;

// The erase-disk question of a destination too full for the next portion:
// Erase Disk, Continue (when offered) or Cancel. Erase Disk is offered only on removable
// drives: a fixed disk is never proposed for wiping.
class EraseDiskDialog : public QDialog {
    Q_OBJECT

public:
    explicit EraseDiskDialog(const TranslationTable& table, QWidget* parent = nullptr);

    // Texts, button visibility and layout; no showing.
    void prepare(const QString& text, bool continueVisible, bool eraseOffered);
    // Prepares, shows modally and returns the button pressed.
    EraseAnswer ask(const QString& text, bool continueVisible, bool eraseOffered);
    EraseAnswer answer() const { return m_answer; }

protected:
    void reject() override;

private:
    void answerWith(EraseAnswer answer);
    void layoutDialog();
    QString Tr(const char* key) const;

    const TranslationTable& m_table;
    QLabel* m_description;
    QPushButton* m_erase;
    QPushButton* m_continue;
    QPushButton* m_cancel;
    EraseAnswer m_answer = EraseAnswer::Cancel;
};

}  // namespace zarnik
