// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

#include "core/format/format.h"
#include "ui/window_messages.h"

class QLabel;
class QListWidget;
class QPushButton;
class QFrame;

namespace zarnik {

class Host;

class TranslationTable;

enum class SearchOutcome { None, Chosen, Cancelled };

// The results of a drive search: the paths found, what the selected file's header
// says, OK (only for a split file) and Cancel. It has no close box.
class SearchResultsWindow : public QDialog {
    Q_OBJECT

public:
    explicit SearchResultsWindow(const TranslationTable& table, QWidget* parent = nullptr);

    // Fills the list (in the order found) and leaves no line selected.
    void setResults(const QStringList& paths);
    SearchOutcome outcome() const { return m_outcome; }
    void setOutcome(SearchOutcome outcome) { m_outcome = outcome; }
    // The selected line's path, or empty.
    QString selectedPath() const;
    // Outcome none, texts, layout, then modal; returns the outcome.
    SearchOutcome execute();
    // Outcome none, texts and layout, shown without blocking (tests).
    void prepare();
    bool isSplitFile() const { return m_splitFile; }
    // Where its refusals (a plain box with OK) are shown.
    void setHost(Host* host) { m_host = host; }
    // The stub sizes behind which a self-rebuilding first portion ("*.exe") holds its header.
    void setStubSizes(const StubSizeList& sizes) { m_stubSizes = sizes; }

public slots:
    void onRowSelected();
    void onOkClicked();
    void onCancelClicked();

protected:
    void reject() override;

private:
    void applyTexts();
    void layoutWindow();
    void showHeader(const QString& path);
    QString Tr(const char* key) const;
    void showMessage(WindowMessage message);

    const TranslationTable& m_table;
    QLabel* m_introLabel;
    QListWidget* m_list;
    QFrame* m_info;
    QLabel* m_fileNameLabel;
    QLabel* m_splitFileLabel;
    QLabel* m_originalNameLabel;
    QLabel* m_originalSizeLabel;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    Host* m_host = nullptr;
    SearchOutcome m_outcome = SearchOutcome::None;
    bool m_splitFile = false;
    std::optional<StubSizeList> m_stubSizes;
};

}  // namespace zarnik
