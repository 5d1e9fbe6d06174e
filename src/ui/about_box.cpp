// SPDX-License-Identifier: MIT
#include "ui/about_box.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>
#include <iterator>

#include "ui/resources.h"
#include "zarnik_version.h"

namespace zarnik {
namespace {

constexpr int kClientWidth = 304;
constexpr int kClientHeight = 221;
constexpr int kLabelTop = 100;
constexpr int kLabelGap = 4;
constexpr int kLabelPixels = 11;
constexpr int kSmallestLabelPixels = 8;

// A memory line must fit the 300-pixel label whole: large figures (terabytes of address space)
// and the longer French captions get a smaller font rather than losing their ends.
void FitToWidth(QLabel* label, int width) {
    QFont font = label->font();
    font.setPixelSize(kLabelPixels);
    while (font.pixelSize() > kSmallestLabelPixels &&
           QFontMetrics(font).horizontalAdvance(label->text()) > width) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    label->setFont(font);
}

QString Tr(const TranslationTable& table, const char* key) {
    return QString::fromStdString(table.Translate(key));
}

}  // namespace

QString FormatMemorySize(std::int64_t bytes, const TranslationTable& table) {
    if (bytes <= 1024) {
        return QString::number(bytes) + QLatin1Char(' ') + Tr(table, "BytesText");
    }
    // Whole units, the next one up once a figure would pass 1024 of them: an address space of
    // terabytes reads as such, not as a hundred million megabytes.
    static const char* const kUnits[] = {"K", "M", "G", "T", "P"};
    std::int64_t value = bytes / 1024;
    std::size_t unit = 0;
    while (value > 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    return QString::number(value) + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

AboutBox::AboutBox(const TranslationTable& table, QWidget* parent)
    : QDialog(parent), m_table(table), m_query(QueryMemoryStatus), m_logoFolder(ProgramFolder()) {
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("About"));
    // A dialog frame with only the close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setGeometry(2, 2, 80, 95);
    m_image->setScaledContents(true);

    auto* product = new QLabel(QStringLiteral("Zarnik"), this);
    product->setObjectName(QStringLiteral("ProductName"));
    QFont productFont(QStringLiteral("Arial"));
    productFont.setBold(true);
    productFont.setPixelSize(16);
    product->setFont(productFont);
    // As tall as the font the system gives for Arial needs (its stand-in may be taller).
    product->setGeometry(96, 22, 200, std::max(22, QFontMetrics(productFont).height()));

    auto* version = new QLabel(QStringLiteral("Version " ZARNIK_VERSION), this);
    version->setObjectName(QStringLiteral("Version"));
    version->setGeometry(96, 50, 200, 18);

    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new QLabel(this);
        m_labels[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        m_labels[i]->setAlignment(Qt::AlignCenter);
    }

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setDefault(true);
    // At least the usual 75 x 25, wider where the style or the font wants it.
    const QSize okSize = m_ok->sizeHint().expandedTo(QSize(75, 25));
    m_ok->setGeometry((kClientWidth - okSize.width()) / 2, kClientHeight - 8 - okSize.height(),
                      okSize.width(), okSize.height());
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &AboutBox::refresh);
    layoutLabels();
}

void AboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    // The picture is read again at every showing: the file may have come or gone meanwhile.
    loadLogo();
    m_timer->start();
    refresh();
}

void AboutBox::hideEvent(QHideEvent* event) {
    // Whatever closed the box (OK, Escape, the close box), nothing is queried while it is closed.
    if (!event->spontaneous()) {
        m_timer->stop();
    }
    QDialog::hideEvent(event);
}

void AboutBox::loadLogo() {
    const QString path = LogoPath(m_logoFolder);
    m_image->setPixmap(QFile::exists(path) ? QPixmap(path) : QPixmap());
}

void AboutBox::layoutLabels() {
    int top = kLabelTop;
    for (QLabel* label : m_labels) {
        const int height = label->fontMetrics().height();
        label->setGeometry(2, top, kClientWidth - 4, height);
        top += height + kLabelGap;
    }
}

void AboutBox::refresh() {
    setWindowTitle(Tr(m_table, "AboutCaption"));
    const MemoryStatus memory = m_query();
    const auto pair = [this](std::int64_t total, std::int64_t available) {
        return FormatMemorySize(total, m_table) + QStringLiteral(" / ") +
               FormatMemorySize(total - available, m_table);
    };
    m_labels[0]->setText(Tr(m_table, "AbtLb1Cap") + QString::number(memory.loadPercent) +
                         QStringLiteral(" %"));
    m_labels[1]->setText(Tr(m_table, "AbtLb2Cap") + pair(memory.totalPhysical, memory.availablePhysical));
    m_labels[2]->setText(Tr(m_table, "AbtLb3Cap") + pair(memory.totalPageFile, memory.availablePageFile));
    m_labels[3]->setText(Tr(m_table, "AbtLb4Cap") + pair(memory.totalVirtual, memory.availableVirtual));
    for (QLabel* label : m_labels) {
        FitToWidth(label, kClientWidth - 4);
    }
    layoutLabels();
}

}  // namespace zarnik
