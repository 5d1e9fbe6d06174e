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
    return fontMetrics().elidedText(m_path, Qt::ElideMiddle, contentsRect().width() - 4);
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
