// SPDX-License-Identifier: MIT
#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

namespace zarnik {

// The frame moved as little as it takes to lie inside the area. A frame wider or taller than the
// area keeps its top-left corner in it: the title bar, with the window's move and close, stays
// within reach.
QRect FitFrameInto(const QRect& frame, const QRect& area);

// Where a top-level window may stand: the available part (the desktop less panels and docks) of
// the screen that holds the most of its frame, or of the primary screen when none holds any.
// Empty when there is no screen at all.
QRect AvailableAreaFor(const QRect& frame);

// Sent to a top-level window once its frame is known, to bring it fully onto a screen. A window
// that fits itself (its smallest size depends on the room it has) accepts it; otherwise the
// keeper only moves the window.
class FitOnScreenEvent : public QEvent {
public:
    explicit FitOnScreenEvent(const QRect& area);
    static QEvent::Type eventType();
    const QRect& area() const { return m_area; }

private:
    QRect m_area;
};

// Brings a top-level window whose frame is not fully on a screen onto the screen it is mostly on
// (or the primary screen). A window that is fully on a screen is left exactly where it is.
void KeepOnScreen(QWidget* window);

// Watches every top-level window and dialog of the program: each time one is shown, once the window
// manager has framed it and the frame's size is known, it is kept on screen. The window's own
// placing (centred, over its owner, at a stored place) comes first and is kept wherever it is on
// a screen.
class ScreenKeeper : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Keeps a shown, exposed window on screen; done with it once its frame is known.
    void check(QWidget* widget);

    // Shown, and not yet checked with their frames known.
    QList<QPointer<QWidget>> m_pending;
};

// Installs one keeper on the application; a second call does nothing.
void InstallScreenKeeper();

}  // namespace zarnik
