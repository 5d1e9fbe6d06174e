// SPDX-License-Identifier: MIT
#include "ui/compare_window.h"
#include "ui/named_widget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <tuple>

#include "core/format/format.h"
#include "core/io/temp_file.h"
#include "lang/translation_table.h"
#include "ui/bar_scale.h"

namespace zarnik {
namespace {

// Runs a file comparison inside a dialog, on the GUI thread. Both entry points, blocking and
// non-blocking, go through prepareRun(), which resets the state, fills and lays out the labels and
// starts a one-shot timer. When the timer fires, DoCompare() hands the two stored paths to the
// engine with callbacks that move the bar, pump events and report the cancel flag. m_running and
// m_finished decide what a click, Escape or a close request does, so m_finished may turn true only
// once the verdict is shown. Paths must be set before a run is started.
constexpr int kGap = 8;
constexpr int kMinPanelWidth = 360;
constexpr auto kPumpInterval = std::chrono::milliseconds(30);

QFrame* MakePanel(QWidget* parent, const char* name) {
    auto* panel = MakeNamed<QFrame>(parent, name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return panel;
}

// toStdString() yields UTF-8; on POSIX systems those bytes go into the path unchanged.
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
    buildLayout();
}

QString CompareWindow::Tr(const char* key) const {
    return QString::fromStdString(m_table.Translate(key));
}

void CompareWindow::setPaths(const QString& first, const QString& second) {
    setPaths(ToPath(first), ToPath(second));
}

// Only stores the values; the labels get them in prepareRun(). The paths go to the comparison as
// given, while the texts serve the labels and tool tips.
void CompareWindow::setPaths(const std::filesystem::path& first, const std::filesystem::path& second) {
    m_firstPath = first;
    m_secondPath = second;
    // A rebuilt copy without a name is read through its descriptor and shown by the name the
    // system gives it in the temporary folder.
    m_first = QString::fromStdString(DisplayText(ShownPath(first)));
    m_second = QString::fromStdString(DisplayText(ShownPath(second)));
}

void CompareWindow::setNames(const std::filesystem::path& first, const std::filesystem::path& second) {
    m_first = QString::fromStdString(DisplayText(first.string()));
    m_second = QString::fromStdString(DisplayText(second.string()));
}

void CompareWindow::setStartInterval(int milliseconds) {
    m_timer->setInterval(milliseconds);
}

// Repeats the whole setup for every showing, so one window can serve several runs and picks up the
// table's current language.
void CompareWindow::prepareRun() {
    setWindowTitle(Tr("frmCompareCap"));
    m_comparingLabel->setText(Tr("lbComparingCap"));
    m_with->setText(Tr("lbWithCap"));
    m_resultBox->setTitle(Tr("gbResultCap"));
    m_resultLabel->setText(Tr("CompareWorking"));
    m_button->setText(Tr("btnCancelCap"));
    // The labels need the full paths again before layoutWindow() measures them, since an earlier
    // layout may have left shortened text there.
    m_firstFileLabel->setText(m_first);
    m_secondFileLabel->setText(m_second);
    m_firstFileLabel->setToolTip(m_first);
    m_secondFileLabel->setToolTip(m_second);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    // A new showing cancels before it closes, whatever the last one ended with.
    m_finished = false;
    m_cancelled = false;
    // Until a verdict replaces it, result() reports Cancelled.
    m_result = CompareResult::Cancelled;
    layoutWindow();
    // The timer can fire only when an event loop runs, which is after the caller has shown the
    // window.
    m_timer->start();
}

void CompareWindow::buildLayout() {
    // Each panel: its caption, then the file; the two captions share one width so that both
    // files start at the same place.
    for (auto [panel, caption, file] : {std::tuple{m_firstPanel, m_comparingLabel, m_firstFileLabel},
                                        std::tuple{m_secondPanel, m_with, m_secondFileLabel}}) {
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(4);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(caption);
        // The file is data: a path longer than the window loses its middle (its whole text in
        // the tooltip) rather than widening the window past its screen.
        file->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(file, 1);
    }
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    m_button->setMinimumWidth(75);
    buttonRow->addWidget(m_button);
    auto* result = new QVBoxLayout(m_resultBox);
    result->setContentsMargins(8, 4, 8, 8);
    result->addWidget(m_resultLabel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kGap, kGap, kGap, kGap);
    column->setSpacing(kGap);
    column->addWidget(m_firstPanel);
    column->addWidget(m_secondPanel);
    column->addWidget(m_progress);
    column->addLayout(buttonRow);
    column->addWidget(m_resultBox);
    column->addStretch(1);
}

void CompareWindow::layoutWindow() {
    const int caption = std::max(m_comparingLabel->sizeHint().width(), m_with->sizeHint().width());
    m_comparingLabel->setMinimumWidth(caption);
    m_with->setMinimumWidth(caption);
    // The result box's own layout keeps the size of the text it showed before a verdict of
    // more lines: asked again, it gives the verdict's.
    m_resultBox->layout()->invalidate();
    m_resultBox->updateGeometry();
    layout()->invalidate();
    layout()->activate();
    // Wide enough for the longer file on one line; never wider than the screen.
    const QFontMetrics metrics = m_firstFileLabel->fontMetrics();
    const int fileWidth = std::max(metrics.horizontalAdvance(m_first), metrics.horizontalAdvance(m_second));
    int width = std::max({kMinPanelWidth, caption + 4 + fileWidth + 8}) + 2 * kGap;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        width = std::min(width, screen->availableGeometry().width() - 40);
    }
    width = std::max(width, minimumSizeHint().width());
    setFixedSize(width, layout()->totalSizeHint().height());
    // Placed now, shown or not, so that the files are cut to their labels' real width.
    layout()->setGeometry(rect());
    for (QFrame* panel : {m_firstPanel, m_secondPanel}) {
        panel->layout()->setGeometry(panel->rect());
    }
    showFiles();
}

void CompareWindow::showFiles() {
    for (auto [label, text] :
         {std::pair{m_firstFileLabel, m_first}, std::pair{m_secondFileLabel, m_second}}) {
        const int room = label->contentsRect().width();
        label->setText(room > 0 ? label->fontMetrics().elidedText(text, Qt::ElideMiddle, room) : text);
    }
}

void CompareWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    showFiles();
}

int CompareWindow::CompareFiles() {
    prepareRun();
    // closeFinished() accepts whatever the verdict, so the return value says nothing about the
    // files; callers read result().
    return exec();
}

void CompareWindow::startNonModal() {
    prepareRun();
    show();
}

void CompareWindow::onStartTimeout() {
    // The timer is single-shot, but this slot is public: called early, it also disarms the pending
    // shot.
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

// An unfinished run swallows the close request without cancelling. Afterwards the base class calls
// reject() on the visible dialog, which ends in closeFinished().
void CompareWindow::closeEvent(QCloseEvent* event) {
    if (!m_finished) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace zarnik
