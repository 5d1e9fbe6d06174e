// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <filesystem>

#include "core/rebuild/compare_engine.h"

class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zarnik {

class TranslationTable;

// The compare window: shows both paths in full, starts the byte-for-byte
// comparison about a second after it appears, shows its progress and the verdict. Its one
// button cancels while comparing and closes once the verdict is in; nothing else closes it.
class CompareWindow : public QDialog {
    Q_OBJECT

public:
    explicit CompareWindow(const TranslationTable& table, QWidget* parent = nullptr);

    void setPaths(const QString& first, const QString& second);
    // The files as the file system names them; the window shows them as text.
    void setPaths(const std::filesystem::path& first, const std::filesystem::path& second);
    // The names shown for the files set by setPaths, when they are not those files' own
    // names: the original and the set the person picked, for a copy rebuilt without a name.
    void setNames(const std::filesystem::path& first, const std::filesystem::path& second);
    // The names shown, whole (a label cuts a name longer than the window).
    const QString& firstName() const { return m_first; }
    const QString& secondName() const { return m_second; }
    // Shows the window modally; returns when the user closes it after the verdict.
    int CompareFiles();
    // Shows the window modally with a verdict reached elsewhere (a set held against its
    // original as it was rebuilt): finished at once, its button closes it.
    int ShowVerdict(const CompareVerdict& verdict);
    // The same, shown without blocking (tests).
    void showVerdictNonModal(const CompareVerdict& verdict);
    // Texts, layout and the start timer, shown without blocking (tests).
    void startNonModal();

    // The delay between showing and comparing (1,000 ms); tests shorten it.
    void setStartInterval(int milliseconds);
    bool finished() const { return m_finished; }
    CompareResult result() const { return m_result; }

public slots:
    void onStartTimeout();
    void DoCompare();
    void cancelComparison();
    void closeFinished();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void prepareRun();
    void buildLayout();
    // The verdict in the result box, and the button turned into Close.
    void presentVerdict(const CompareVerdict& verdict);
    void layoutWindow();
    // The files' names, cut in their middle where the labels are too narrow.
    void showFiles();
    void onButton();
    QString Tr(const char* key) const;

    const TranslationTable& m_table;
    QFrame* m_firstPanel;
    QLabel* m_comparingLabel;
    QLabel* m_firstFileLabel;
    QFrame* m_secondPanel;
    QLabel* m_with;
    QLabel* m_secondFileLabel;
    QProgressBar* m_progress;
    QPushButton* m_button;
    QGroupBox* m_resultBox;
    QLabel* m_resultLabel;
    QPushButton* m_closeButton;
    QTimer* m_timer;

    QString m_first;
    QString m_second;
    std::filesystem::path m_firstPath;
    std::filesystem::path m_secondPath;
    int m_shift = 0;
    bool m_finished = false;
    bool m_cancelled = false;
    bool m_running = false;
    CompareResult m_result = CompareResult::Cancelled;
};

}  // namespace zarnik
