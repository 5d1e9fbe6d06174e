// SPDX-License-Identifier: MIT
#include "ui/elided_path_line.h"

#include <QPainter>

namespace zarnik {

ElidedPathLine::ElidedPathLine(QWidget* parent) : QFrame(parent) {
    // The button-face colour: the line reads as part of the dialog, not as an input field.
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setFrameShape(QFrame::NoFrame);
}

void ElidedPathLine::setPath(const QString& path) {
    m_path = path;
    setToolTip(path);
    update();
}

QString ElidedPathLine::displayedText() const {
    const QFontMetrics metrics = fontMetrics();
    const int width = contentsRect().width() - 4;
    if (metrics.horizontalAdvance(m_path) <= width) {
        return m_path;
    }
    // Path ellipsis: the file name stays whole and the folders lose their end, so the line
    // shows where the path starts and which file it names.
    const qsizetype cut = m_path.lastIndexOf(QLatin1Char('/')) + 1;
    const QString name = m_path.mid(cut);
    const int folderWidth = width - metrics.horizontalAdvance(name);
    if (cut > 0 && folderWidth > 3 * metrics.horizontalAdvance(QChar(0x2026))) {
        return metrics.elidedText(m_path.left(cut), Qt::ElideRight, folderWidth) + name;
    }
    return metrics.elidedText(m_path, Qt::ElideMiddle, width);
}

QSize ElidedPathLine::sizeHint() const {
    return {fontMetrics().horizontalAdvance(m_path) + 4, fontMetrics().height() + 2};
}

void ElidedPathLine::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(contentsRect().adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, displayedText());
}

}  // namespace zarnik
