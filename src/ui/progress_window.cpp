// SPDX-License-Identifier: MIT
#include "ui/progress_window.h"
#include "ui/named_widget.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "lang/translation_table.h"
#include "ui/bar_scale.h"

namespace zarnik {
namespace {

constexpr int kClientWidth = 380;
constexpr int kTimerInterval = 100;

QProgressBar* MakeBar(QWidget* parent, const char* name) {
    auto* bar = MakeNamed<QProgressBar>(parent, name);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

}  // namespace

ProgressWindow::ProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_heading(MakeNamed<QLabel>(this, "Label6")),
      m_firstBarLabel(MakeNamed<QLabel>(this, "Label4")),
      m_firstBar(MakeBar(this, "ProgressBar1")),
      m_secondBarLabel(MakeNamed<QLabel>(this, "Label5")),
      m_secondBar(MakeBar(this, "ProgressBar2")),
      m_portionLine(MakeNamed<QLabel>(this, "Label1")),
      m_speedLine(MakeNamed<QLabel>(this, "Label3")),
      m_estimateLine(MakeNamed<QLabel>(this, "LabelEstimate")),
      m_cancelButton(new QPushButton(this)),
      m_timer(new QTimer(this)),
      m_clock([] { return std::chrono::steady_clock::now(); }) {
    setObjectName(QStringLiteral("TForm5"));
    setModal(false);
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    m_cancelButton->setObjectName(QStringLiteral("Button1"));
    m_cancelButton->setAutoDefault(false);
    m_cancelButton->setText(QStringLiteral("Cancel"));
    m_firstBarLabel->setText(QStringLiteral("Total"));
    m_secondBarLabel->setText(QStringLiteral("File"));
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(kTimerInterval);
    connect(m_timer, &QTimer::timeout, this, &ProgressWindow::refreshSpeed);
    connect(m_cancelButton, &QPushButton::clicked, this, &ProgressWindow::onCancelClicked);
    m_start = m_clock();
    buildLayout();
    layoutProgress();
}

ProgressWindow::ProgressWindow(const TranslationTable& table, QWidget* parent) : ProgressWindow(parent) {
    applyTexts(table);
}

QProgressBar* ProgressWindow::bar(Bar which) const {
    return which == Bar::First ? m_firstBar : m_secondBar;
}

void ProgressWindow::setHeading(const QString& text) {
    m_heading->setText(text);
}

void ProgressWindow::setBarLabels(const QString& first, const QString& second) {
    m_firstBarLabel->setText(first);
    m_secondBarLabel->setText(second);
}

void ProgressWindow::setBarRange(Bar which, std::int64_t maximum) {
    const int i = which == Bar::First ? 0 : 1;
    m_max[i] = std::max<std::int64_t>(maximum, 0);
    m_shift[i] = BarShift(m_max[i]);
    bar(which)->setRange(0, BarValue(m_max[i], m_shift[i]));
    setBarPosition(which, std::min(m_pos[i], m_max[i]));
}

void ProgressWindow::setBarPosition(Bar which, std::int64_t position) {
    const int i = which == Bar::First ? 0 : 1;
    m_pos[i] = std::clamp<std::int64_t>(position, 0, m_max[i]);
    bar(which)->setValue(BarValue(m_pos[i], m_shift[i]));
}

std::int64_t ProgressWindow::barMaximum(Bar which) const {
    return m_max[which == Bar::First ? 0 : 1];
}

std::int64_t ProgressWindow::barPosition(Bar which) const {
    return m_pos[which == Bar::First ? 0 : 1];
}

void ProgressWindow::setPortionLine(const QString& text) {
    m_portionLine->setText(text);
}

void ProgressWindow::setCounter(std::int64_t bytes) {
    m_counter = bytes;
}

void ProgressWindow::setSetName(const QString& name) {
    m_setName = name;
    showTitle();
}

void ProgressWindow::showTitle() {
    // While it stands in for the main window, the window says which set it is working on.
    const QString busy = text("InProgress", {});
    setWindowTitle(m_setName.isEmpty() ? busy : m_setName + QStringLiteral(" \u2013 ") + busy);
}

void ProgressWindow::showProgress() {
    // Each run measures from its own start, and its lines start in the language in force,
    // however short the run.
    m_start = m_clock();
    m_rate.restart(m_start, m_counter);
    refreshSpeed();
    m_timer->start();
    if (!isVisible()) {
        const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    show();
    raise();
}

void ProgressWindow::hideProgress() {
    m_timer->stop();
    hide();
    // The next run counts its bytes from nothing.
    m_counter = 0;
}

void ProgressWindow::stopTimer() {
    // The lines follow the bars one last time: a box shown over the window (success, error)
    // never has a stale percentage or rate behind it.
    if (m_timer->isActive()) {
        m_timer->stop();
        refreshSpeed();
    }
}

bool ProgressWindow::timerActive() const {
    return m_timer->isActive();
}

void ProgressWindow::setCancelEnabled(bool enabled) {
    m_cancelButton->setEnabled(enabled);
}

QString ProgressWindow::text(const char* key, const QString& fallback) const {
    return m_table ? QString::fromStdString(m_table->Translate(key)) : fallback;
}

void ProgressWindow::applyTexts(const TranslationTable& table) {
    m_table = &table;
    showTitle();
    m_cancelButton->setText(text("Button3Text", {}));
    // Hints are "short|long": the short part is the tool tip.
    const QString hint = text("Button3Hint", {});
    m_cancelButton->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
    m_cancelButton->setStatusTip(hint.section(QLatin1Char('|'), 1));
    setBarLabels(text("F5L4Cap", {}), text("F5L5Cap", {}));
    layoutProgress();
}

void ProgressWindow::buildLayout() {
    // The heading; both bars right of their labels, lined up; under them the speed, portion
    // and estimate lines at the left and Cancel at the right, under the bars' right end.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 4, 8);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    grid->addWidget(m_heading, 0, 0, 1, 2);
    grid->addWidget(m_firstBarLabel, 1, 0);
    grid->addWidget(m_firstBar, 1, 1);
    grid->addWidget(m_secondBarLabel, 2, 0);
    grid->addWidget(m_secondBar, 2, 1);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    lines->addWidget(m_speedLine);
    lines->addWidget(m_portionLine);
    lines->addWidget(m_estimateLine);
    auto* foot = new QHBoxLayout;
    foot->setSpacing(8);
    foot->addLayout(lines, 1);
    m_cancelButton->setMinimumWidth(75);
    foot->addWidget(m_cancelButton, 0, Qt::AlignTop);
    grid->addLayout(foot, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 146);
    // The estimate line changes every tenth of a second: it does not size the window, whose
    // width keeps the room of its longest text (a time of hours) from the start.
    m_estimateLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ProgressWindow::layoutProgress() {
    const QString longest = text("ProgressLeft", QStringLiteral("%1% done, about %2 left"))
                                .arg(100)
                                .arg(QStringLiteral("99 h 59 min"));
    const int estimate = m_estimateLine->fontMetrics().horizontalAdvance(longest) + 4;
    layout()->invalidate();
    const int width = std::max({kClientWidth, layout()->totalMinimumSize().width(),
                                estimate + 8 + m_cancelButton->sizeHint().width() + 14});
    // Never wider than the screen: the lines then wrap at their ends rather than leave it.
    setFixedSize(width,
                 std::max(layout()->totalHeightForWidth(width), layout()->totalMinimumSize().height()));
}

void ProgressWindow::onCancelClicked() {
    m_cancel = true;
    m_timer->stop();
}

void ProgressWindow::refreshSpeed() {
    // Milliseconds on a steady clock: a fast run still shows its rate, and a run that passes
    // midnight or a clock change never gives a negative elapsed time.
    const auto now = m_clock();
    const auto elapsed = std::max(std::chrono::milliseconds(0),
                                  std::chrono::duration_cast<std::chrono::milliseconds>(now - m_start));
    m_rate.sample(now, m_counter);
    m_speedLine->setText(text("BytesSec1", {}) + QString::number(m_rate.kibPerSecond()) +
                         text("BytesSec2", {}));
    refreshEstimate(elapsed);
}

void ProgressWindow::refreshEstimate(std::chrono::milliseconds elapsed) {
    const std::int64_t total = m_max[0];
    const std::int64_t done = std::clamp<std::int64_t>(m_pos[0], 0, total);
    if (total <= 0 || m_table == nullptr) {
        m_estimateLine->clear();
        return;
    }
    const int percent = static_cast<int>(done * 100 / total);
    // An estimate from less than a second or less than one percent of the work jumps about
    // too much to be worth showing.
    if (elapsed < std::chrono::seconds(1) || done * 100 < total || done >= total) {
        m_estimateLine->setText(text("ProgressDone", {}).arg(percent));
    } else {
        const double fraction = static_cast<double>(done) / static_cast<double>(total);
        const auto left = static_cast<std::int64_t>(
            static_cast<double>(elapsed.count()) * (1.0 - fraction) / fraction / 1000.0 + 0.5);
        QString span;
        if (left >= 3600) {
            span =
                QStringLiteral("%1 h %2 min").arg(left / 3600).arg(left % 3600 / 60, 2, 10, QLatin1Char('0'));
        } else if (left >= 60) {
            span = QStringLiteral("%1 min %2 s").arg(left / 60).arg(left % 60, 2, 10, QLatin1Char('0'));
        } else {
            span = QStringLiteral("%1 s").arg(std::max<std::int64_t>(left, 1));
        }
        m_estimateLine->setText(text("ProgressLeft", {}).arg(percent).arg(span));
    }
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    // No title-bar buttons: the operation decides when the window goes (Alt+F4 included).
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ProgressWindow::reject() {
    // Escape must not hide the window under a running operation.
}

}  // namespace zarnik
