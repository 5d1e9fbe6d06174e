// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <string_view>

#include "lang/translation_table.h"
#include "ui/window_messages.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zarnik {

class Host;

class DirTree;
class Drives;

// The destination folder chooser of a rebuild, with its own small translation
// table. A folder is accepted only when its drive has room for the file plus 8,096 bytes.
// It has a Cancel button, so that a user whose drives are all full can leave it; Execute then
// returns false.
class DestChooser : public QDialog {
    Q_OBJECT

public:
    explicit DestChooser(Drives& drives, QWidget* parent = nullptr);

    void SetFileName(const QString& name) { m_fileName = name; }
    void SetFileSize(std::int64_t size) { m_fileSize = size; }
    // Shows the chooser modally in the language given (0 English, 1 French), starting at the
    // home folder every time; true when a folder was accepted, false on Cancel.
    bool Execute(int language);
    // The chosen folder, ending with a separator.
    QString GetFolder() const;

    // What Execute does before it blocks: language, texts, layout, start folder; shows the
    // chooser without blocking (tests).
    void prepare(int language);
    // The folder every showing starts at; the home folder unless a test says otherwise.
    void setStartFolder(const QString& folder) { m_startFolder = folder; }
    // Where its refusals (a plain box with OK) are shown.
    void setHost(Host* host) { m_host = host; }
    const TranslationTable& table() const { return m_table; }
    bool accepted() const { return m_accepted; }

public slots:
    void onOkClicked();
    void onCancelClicked();
    // Asks for a name and makes that folder inside the current one, which it then becomes.
    void onNewFolderClicked();
    // The folder typed in the path field becomes the current one.
    void pathEntered();

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTexts();
    void layoutChooser();
    QString Tr(const char* key) const;
    void showMessage(ChooserMessage message, std::string_view detail = {});

    Drives& m_drives;
    TranslationTable m_table;
    QLabel* m_label;
    DirTree* m_tree;
    QLabel* m_pathLabel;
    QLineEdit* m_path;
    QPushButton* m_newFolder;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QString m_fileName;
    std::int64_t m_fileSize = 0;
    QString m_startFolder;
    Host* m_host = nullptr;
    bool m_accepted = false;
};

}  // namespace zarnik
