// SPDX-License-Identifier: MIT
#include "ui/compare_window.h"
#include "ui/named_widget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "core/format.h"
#include "core/temp_file.h"
#include "lang/translation_table.h"
#include "ui/bar_scale.h"

namespace zarnik {
namespace {

constexpr int kGap = 8;
constexpr int kMinPanelWidth = 360;
constexpr auto kPumpInterval = std::chrono::milliseconds(30);

QFrame* MakePanel(QWidget* parent, const char* name) {
    auto* panel = MakeNamed<QFrame>(parent, name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return panel;
}

std::filesystem::path ToPath(const QString& path) {
    return std::filesystem::path(path.toStdString());
}

}  // namespace

CompareWindow::CompareWindow(const TranslationTable& table, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_table(table),
      m_firstPanel(MakePanel(this, "Panel1")),
      m_comparingLabel(MakeNamed<QLabel>(m_firstPanel, "lbComparing")),
      m_firstFileLabel(MakeNamed<QLabel>(m_firstPanel, "lbFile1")),
      m_secondPanel(MakePanel(this, "Panel2")),
      m_with(MakeNamed<QLabel>(m_secondPanel, "lbWith")),
      m_secondFileLabel(MakeNamed<QLabel>(m_secondPanel, "lbFile2")),
      m_progress(new QProgressBar(this)),
      m_button(new QPushButton(this)),
      m_resultBox(new QGroupBox(this)),
      m_resultLabel(MakeNamed<QLabel>(m_resultBox, "lbResult")),
      m_closeButton(new QPushButton(this)),
      m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("TfrmCompare"));
    setModal(true);
    m_progress->setObjectName(QStringLiteral("pbProgress"));
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_button->setObjectName(QStringLiteral("btnCancel"));
    m_resultBox->setObjectName(QStringLiteral("gbResult"));
    m_closeButton->setObjectName(QStringLiteral("hiddenbtn"));
    m_closeButton->hide();
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &CompareWindow::onStartTimeout);
    connect(m_button, &QPushButton::clicked, this, &CompareWindow::onButton);
    connect(m_closeButton, &QPushButton::clicked, this, &CompareWindow::closeFinished);
}

QString CompareWindow::Tr(const char* key) const {
    return QString::fromStdString(m_table.Translate(key));
}

void CompareWindow::setPaths(const QString& first, const QString& second) {
    setPaths(ToPath(first), ToPath(second));
}

void CompareWindow::setPaths(const std::filesystem::path& first, const std::filesystem::path& second) {
    m_firstPath = first;
    m_secondPath = second;
    // A rebuilt copy without a name is read through its descriptor and shown by the name the
    // system gives it in the temporary folder.
    m_first = QString::fromStdString(DisplayText(ShownPath(first)));
    m_second = QString::fromStdString(DisplayText(ShownPath(second)));
}

void CompareWindow::setStartInterval(int milliseconds) {
    m_timer->setInterval(milliseconds);
}

void CompareWindow::prepareRun() {
    setWindowTitle(Tr("frmCompareCap"));
    m_comparingLabel->setText(Tr("lbComparingCap"));
    m_with->setText(Tr("lbWithCap"));
    m_resultBox->setTitle(Tr("gbResultCap"));
    m_resultLabel->setText(Tr("CompareWorking"));
    m_button->setText(Tr("btnCancelCap"));
    m_firstFileLabel->setText(m_first);
    m_secondFileLabel->setText(m_second);
    m_firstFileLabel->setToolTip(m_first);
    m_secondFileLabel->setToolTip(m_second);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    // A new showing cancels before it closes, whatever the last one ended with.
    m_finished = false;
    m_cancelled = false;
    m_result = CompareResult::Cancelled;
    layoutWindow();
    m_timer->start();
}

void CompareWindow::layoutWindow() {
    for (QLabel* label : {m_comparingLabel, m_with, m_firstFileLabel, m_secondFileLabel, m_resultLabel}) {
        label->adjustSize();
    }
    // Both captions end on one line, and both paths start 4 pixels right of it.
    const int captionRight = 2 + std::max(m_comparingLabel->width(), m_with->width());
    m_comparingLabel->move(captionRight - m_comparingLabel->width(), 2);
    m_with->move(captionRight - m_with->width(), 2);
    const int rowHeight = std::max(m_comparingLabel->height(), m_firstFileLabel->height());
    const int fileLeft = captionRight + 4;

    // Wide enough for the longer path on one line; never wider than the screen, where a
    // path then loses its middle (its full text stays in the tool tip).
    int panelWidth = std::max({kMinPanelWidth, fileLeft + m_firstFileLabel->width() + 8,
                               fileLeft + m_secondFileLabel->width() + 8});
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        panelWidth = std::min(panelWidth, screen->availableGeometry().width() - 2 * kGap - 40);
    }
    const int fileWidth = panelWidth - fileLeft - 8;
    for (auto [label, path] :
         {std::pair{m_firstFileLabel, m_first}, std::pair{m_secondFileLabel, m_second}}) {
        label->setText(label->fontMetrics().elidedText(path, Qt::ElideMiddle, fileWidth));
        label->setGeometry(fileLeft, 2, fileWidth, rowHeight);
    }
    m_firstPanel->setGeometry(kGap, kGap, panelWidth, rowHeight + 4);
    m_secondPanel->setGeometry(kGap, m_firstPanel->geometry().bottom() + 1 + kGap, panelWidth, rowHeight + 4);

    const int barHeight = m_progress->sizeHint().height();
    m_progress->setGeometry(kGap, m_secondPanel->geometry().bottom() + 1 + kGap, panelWidth, barHeight);
    const QSize button(std::max(75, m_button->sizeHint().width()),
                       std::max(25, m_button->sizeHint().height()));
    m_button->setGeometry(m_progress->geometry().right() + 1 - button.width(),
                          m_progress->geometry().bottom() + 1 + kGap, button.width(), button.height());
    const int boxHeight = std::max(50, 16 + m_resultLabel->height() + 12);
    m_resultBox->setGeometry(kGap, m_button->geometry().bottom() + 1 + kGap, panelWidth, boxHeight);
    m_resultLabel->setGeometry(8, 16 + 4, panelWidth - 16, m_resultLabel->height());
    setFixedSize(panelWidth + 2 * kGap, m_resultBox->geometry().bottom() + 1 + 16);
}

int CompareWindow::CompareFiles() {
    prepareRun();
    return exec();
}

void CompareWindow::startNonModal() {
    prepareRun();
    show();
}

void CompareWindow::onStartTimeout() {
    m_timer->stop();
    DoCompare();
}

void CompareWindow::DoCompare() {
    if (m_running || m_finished) {
        return;
    }
    m_running = true;
    m_cancelled = false;
    m_shift = 0;
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    auto lastPump = std::chrono::steady_clock::time_point{};
    CompareCallbacks callbacks;
    callbacks.setMaximum = [this](std::int64_t maximum) {
        m_shift = BarShift(maximum);
        m_progress->setRange(0, BarValue(maximum, m_shift));
    };
    callbacks.progress = [this, &lastPump](std::int64_t position) {
        m_progress->setValue(BarValue(position, m_shift));
        // Events only every 30 ms: often enough for Cancel and painting, rare enough
        // that they never slow the comparison of 4,097-byte blocks.
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPump >= kPumpInterval) {
            lastPump = now;
            QCoreApplication::processEvents();
        }
    };
    callbacks.cancelled = [this] { return m_cancelled; };
    const CompareResult result = zarnik::CompareFiles(m_firstPath, m_secondPath, callbacks);
    if (result == CompareResult::Same || result == CompareResult::Cancelled) {
        m_progress->setValue(0);
    }
    presentVerdict({result, -1});
    m_running = false;
}

void CompareWindow::presentVerdict(const CompareVerdict& verdict) {
    m_result = verdict.result;
    QString text = Tr(CompareResultKey(m_result));
    if (m_result == CompareResult::Different && verdict.firstDifference >= 0) {
        text +=
            QLatin1Char('\n') + QString::fromStdString(FirstDifferenceText(m_table, verdict.firstDifference));
    }
    m_resultLabel->setText(text);
    m_resultLabel->adjustSize();
    m_button->setText(Tr("btnCancelClose"));
    m_finished = true;
}

int CompareWindow::ShowVerdict(const CompareVerdict& verdict) {
    showVerdictNonModal(verdict);
    return exec();
}

void CompareWindow::showVerdictNonModal(const CompareVerdict& verdict) {
    prepareRun();
    // Nothing is left to compare: the start timer that would begin a comparison stays off.
    m_timer->stop();
    m_progress->setValue(0);
    presentVerdict(verdict);
    // The result box grows to the verdict's lines.
    layoutWindow();
    show();
}

void CompareWindow::onButton() {
    // The button's handler changes with the state: cancel while comparing, close afterwards.
    if (m_finished) {
        closeFinished();
    } else {
        cancelComparison();
    }
}

void CompareWindow::cancelComparison() {
    m_cancelled = true;
}

void CompareWindow::closeFinished() {
    m_timer->stop();
    accept();
}

void CompareWindow::reject() {
    // Escape acts as the button does: it cancels while comparing and closes afterwards.
    onButton();
}

void CompareWindow::closeEvent(QCloseEvent* event) {
    if (!m_finished) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace zarnik
