// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include "core/engine/host.h"

class QLabel;
class QPushButton;

namespace zarnik {

class ElidedPathLine;
class TranslationTable;

// The file-exists question: a file about to be created already exists. In build
// mode the answers are Overwrite, Rename and Cancel; in split mode Overwrite, All and Cancel.
// The dialog only asks; the caller acts on the answer.
class FileExistsDialog : public QDialog {
    Q_OBJECT

public:
    explicit FileExistsDialog(const TranslationTable& table, QWidget* parent = nullptr);

    // Texts for the mode in the active language, the path, and the layout; no showing.
    void prepare(const QString& path, FileExistsMode mode);
    // Prepares, shows modally and returns the button pressed.
    FileExistsAnswer ask(const QString& path, FileExistsMode mode);
    // The answer of the last showing (Cancel until a button is pressed).
    FileExistsAnswer answer() const { return m_answer; }

    QString path() const;
    FileExistsMode mode() const { return m_mode; }

protected:
    void reject() override;

private:
    void answerWith(FileExistsAnswer answer);
    void layoutDialog();
    QString Tr(const char* key) const;

    const TranslationTable& m_table;
    QLabel* m_introLabel;
    ElidedPathLine* m_pathLine;
    QLabel* m_existsLabel;
    QLabel* m_questionLabel;
    QPushButton* m_overwriteButton;
    QPushButton* m_renameOrAllButton;
    QPushButton* m_cancelButton;
    FileExistsMode m_mode = FileExistsMode::Build;
    FileExistsAnswer m_answer = FileExistsAnswer::Cancel;
};

}  // namespace zarnik
