// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include "core/format/format.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace zarnik {

class ElidedPathLine;
class TranslationTable;

// Asks where a search for split sets looks (the page's folder, "/", or any folder typed or
// browsed to) and runs it there, showing the folders walked and the sets found, with a Cancel
// button that stops the walk. The walk runs on the window thread and processes pending events
// as it goes, so the window keeps painting and Cancel is heard.
class SearchDialog : public QDialog {
    Q_OBJECT

public:
    enum class Outcome { None, Finished, Stopped, Closed };

    explicit SearchDialog(const TranslationTable& table, QWidget* parent = nullptr);

    // The folders offered: `pageFolder` first (chosen), then "/".
    void offerFolders(const QString& pageFolder);
    // The stub sizes behind which self-rebuilding first portions are recognised.
    void setStubSizes(const StubSizeList& sizes) { m_stubSizes = sizes; }
    QString folder() const;
    void setFolder(const QString& folder);

    // Texts, then modal until the search ends or the dialog is closed; the outcome.
    Outcome execute();
    // Texts, shown without blocking (pictures).
    void prepare();
    Outcome outcome() const { return m_outcome; }
    // The first portions found, in the order the walk met them.
    const QStringList& found() const { return m_found; }
    bool running() const { return m_running; }

public slots:
    void startSearch();
    void cancelClicked();
    void browseClicked();

protected:
    void reject() override;

private:
    void applyTexts();
    void showProgress(const QString& folder);
    QString Tr(const char* key) const;

    const TranslationTable& m_table;
    QLabel* m_folderLabel;
    QComboBox* m_folderBox;
    QPushButton* m_browse;
    QLabel* m_progress;
    ElidedPathLine* m_current;
    QPushButton* m_search;
    QPushButton* m_cancel;
    StubSizeList m_stubSizes{};
    QStringList m_found;
    qint64 m_folders = 0;
    Outcome m_outcome = Outcome::None;
    bool m_running = false;
    bool m_cancelRequested = false;
};

}  // namespace zarnik
