// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <chrono>
#include <cstdint>
#include <functional>

#include "core/engine/host.h"
#include "ui/transfer_rate.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zarnik {

class TranslationTable;

// The two bars of the progress window: the whole job, and the portion at hand.
enum class Bar { First, Second };

// The progress window of long operations: a heading, two bars with their labels,
// the portion line, a speed line refreshed every 100 ms, and Cancel, which only raises a
// flag that the running operation reads between blocks. Lives for the whole run.
class ProgressWindow : public QDialog {
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit ProgressWindow(QWidget* parent = nullptr);
    explicit ProgressWindow(const TranslationTable& table, QWidget* parent = nullptr);

    void setHeading(const QString& text);
    void setBarLabels(const QString& first, const QString& second);
    void setBarRange(Bar bar, std::int64_t maximum);
    void setBarPosition(Bar bar, std::int64_t position);
    std::int64_t barMaximum(Bar bar) const;
    std::int64_t barPosition(Bar bar) const;
    void setPortionLine(const QString& text);
    void setCounter(std::int64_t bytes);
    // The set being worked on, named in the title while the window stands in for the main
    // window; empty for none.
    void setSetName(const QString& name);
    std::int64_t counter() const { return m_counter; }

    // Records the start time, starts the speed timer and shows the window without blocking.
    void showProgress();
    // Hides the window and stops the speed timer.
    void hideProgress();
    void stopTimer();
    bool timerActive() const;

    void setCancelEnabled(bool enabled);
    bool cancelRequested() const { return m_cancel; }
    void clearCancel() { m_cancel = false; }

    // Caption, Cancel text and hint, default bar labels; remembers the table for the speed line.
    void applyTexts(const TranslationTable& table);
    // Places the controls: labels at the left, bars to their right, Cancel under the bars.
    void layoutProgress();

    // The clock of the speed line; tests replace it to play elapsed time.
    void setClock(Clock clock) { m_clock = std::move(clock); }

public slots:
    void onCancelClicked();
    void refreshSpeed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QProgressBar* bar(Bar which) const;
    QString text(const char* key, const QString& fallback) const;
    // Percent done of the Total bar and, once a second of work has been measured, the time left.
    void refreshEstimate(std::chrono::milliseconds elapsed);
    void buildLayout();
    void showTitle();

    const TranslationTable* m_table = nullptr;
    QLabel* m_heading;
    QLabel* m_firstBarLabel;
    QProgressBar* m_firstBar;
    QLabel* m_secondBarLabel;
    QProgressBar* m_secondBar;
    QLabel* m_portionLine;
    QLabel* m_speedLine;
    QLabel* m_estimateLine;
    QPushButton* m_cancelButton;
    QTimer* m_timer;

    std::int64_t m_max[2] = {100, 100};
    std::int64_t m_pos[2] = {0, 0};
    int m_shift[2] = {0, 0};
    std::int64_t m_counter = 0;
    bool m_cancel = false;
    Clock m_clock;
    TransferRate m_rate;
    QString m_setName;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace zarnik
