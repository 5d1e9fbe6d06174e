// SPDX-License-Identifier: MIT
#include "ui/focus_style.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QStyleOption>

namespace zarnik {
namespace {

// Replaces the toolkit's focus mark with a highlight-coloured ring, by two routes. Ordinary
// controls get it when they draw PE_FrameFocusRect; item views get it around their shaped frame
// when they have focus, and their per-row focus mark is dropped. Since a view's frame needs a
// repaint on focus changes, polish() installs this style as an event filter on item views and
// eventFilter() requests the update.
void DrawFocusRing(QPainter* painter, const QRect& rect, const QPalette& palette) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(palette.color(QPalette::Active, QPalette::Highlight), 2));
    painter->setBrush(Qt::NoBrush);
    // A 2-pixel pen is centred on its path, so insetting by 1 keeps the stroke inside rect, where
    // it is not clipped: the left edge covers pixels 0 and 1.
    painter->drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
    painter->restore();
}

bool IsItemView(const QWidget* widget) {
    return qobject_cast<const QAbstractItemView*>(widget) != nullptr;
}

}  // namespace

void FocusFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
    if (element == PE_FrameFocusRect) {
        // An item view rings the whole view instead (drawControl): a ring around each current
        // row as well would only add noise.
        if (!IsItemView(widget)) {
            DrawFocusRing(painter, option->rect, option->palette);
        }
        // Returns without the base call in both cases, so the toolkit's own focus mark is not
        // drawn.
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FocusFrameStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    // The frame is drawn first so that the ring lies on top of it.
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_ShapedFrame && widget != nullptr && widget->hasFocus() && IsItemView(widget)) {
        DrawFocusRing(painter, option->rect, option->palette);
    }
}

void FocusFrameStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    if (IsItemView(widget)) {
        widget->installEventFilter(this);
    }
}

void FocusFrameStyle::unpolish(QWidget* widget) {
    if (IsItemView(widget)) {
        // Undoes polish(), so a view that moves to another style stops sending its events here.
        widget->removeEventFilter(this);
    }
    QProxyStyle::unpolish(widget);
}

bool FocusFrameStyle::eventFilter(QObject* watched, QEvent* event) {
    // A view's frame is not repainted when only its focus changes.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            widget->update();
        }
    }
    return QProxyStyle::eventFilter(watched, event);
}

void InstallFocusFrames() {
    // QApplication takes ownership of the style, so it is not deleted here.
    QApplication::setStyle(new FocusFrameStyle);
}

}  // namespace zarnik
