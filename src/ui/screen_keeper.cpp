// SPDX-License-Identifier: MIT
#include "ui/screen_keeper.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace zarnik {
namespace {

// Windows the keeper looks after: main windows, dialogs and messages, not menus, tool tips or
// the splash, which the toolkit or their owner place.
bool IsKept(const QWidget* widget) {
    if (!widget->isWindow()) {
        return false;
    }
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

int Clamp(int first, int size, int areaFirst, int areaSize) {
    // The far edge first, then the near one: the near edge wins when the frame is larger.
    return std::max(areaFirst, std::min(first, areaFirst + areaSize - size));
}

}  // namespace

QRect FitFrameInto(const QRect& frame, const QRect& area) {
    if (area.isEmpty()) {
        return frame;
    }
    QRect fitted = frame;
    fitted.moveLeft(Clamp(frame.left(), frame.width(), area.left(), area.width()));
    fitted.moveTop(Clamp(frame.top(), frame.height(), area.top(), area.height()));
    return fitted;
}

QRect AvailableAreaFor(const QRect& frame) {
    const QScreen* best = nullptr;
    qint64 bestShare = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(frame);
        const qint64 share = common.isEmpty() ? 0 : qint64{common.width()} * common.height();
        if (share > bestShare) {
            best = screen;
            bestShare = share;
        }
    }
    if (best == nullptr) {
        best = QGuiApplication::primaryScreen();
    }
    return best != nullptr ? best->availableGeometry() : QRect();
}

FitOnScreenEvent::FitOnScreenEvent(const QRect& area) : QEvent(eventType()), m_area(area) {
    setAccepted(false);
}

QEvent::Type FitOnScreenEvent::eventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void KeepOnScreen(QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect area = AvailableAreaFor(frame);
    if (area.isEmpty()) {
        return;
    }
    FitOnScreenEvent fit(area);
    QCoreApplication::sendEvent(window, &fit);
    if (fit.isAccepted()) {
        return;
    }
    const QRect fitted = FitFrameInto(frame, area);
    // Moved only when it has to be: a window on the screen keeps its place to the pixel.
    if (fitted.topLeft() != frame.topLeft()) {
        window->move(fitted.topLeft());
    }
}

bool ScreenKeeper::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
            // The window's frame is not known yet (a window manager adds it as the window is
            // mapped): the check waits for the window's exposure, and for the frame.
            if (auto* widget = qobject_cast<QWidget*>(watched);
                widget != nullptr && !event->spontaneous() && IsKept(widget) && !m_pending.contains(widget)) {
                m_pending.append(widget);
                // A window shown again may be exposed already, with no new exposure to come (a
                // platform without a window manager): it is checked once its own placing is done.
                QMetaObject::invokeMethod(
                    this, [this, shown = QPointer<QWidget>(widget)] { check(shown); }, Qt::QueuedConnection);
            }
            break;
        case QEvent::Hide:
            if (!event->spontaneous()) {
                m_pending.removeAll(qobject_cast<QWidget*>(watched));
            }
            break;
        case QEvent::Move:
            // The window manager framing the window moves it; the frame is known from then on.
            if (auto* widget = qobject_cast<QWidget*>(watched);
                widget != nullptr && m_pending.contains(widget)) {
                check(widget);
            }
            break;
        case QEvent::Expose:
            if (auto* handle = qobject_cast<QWindow*>(watched); handle != nullptr && handle->isExposed()) {
                m_pending.removeAll(nullptr);
                for (QWidget* widget : std::as_const(m_pending)) {
                    if (widget->windowHandle() == handle) {
                        check(widget);
                        break;
                    }
                }
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void ScreenKeeper::check(QWidget* widget) {
    if (widget == nullptr || !m_pending.contains(widget)) {
        return;
    }
    const QWindow* handle = widget->windowHandle();
    if (!widget->isVisible() || handle == nullptr || !handle->isExposed()) {
        return;
    }
    KeepOnScreen(widget);
    // Until the frame is known, what looks like the frame is the window alone: it is checked
    // again when the window manager has framed it.
    const bool framed = widget->frameGeometry().size() != widget->size();
    if (framed || widget->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        m_pending.removeOne(widget);
    }
}

void InstallScreenKeeper() {
    if (qApp->findChild<ScreenKeeper*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
        qApp->installEventFilter(new ScreenKeeper(qApp));
    }
}

}  // namespace zarnik
