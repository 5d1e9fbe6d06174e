// SPDX-License-Identifier: MIT
#include "ui/page_scroller.h"

namespace zarnik {

// Reports the contents' least size plus the frame as both minimum and preferred size, so scroll
// bars come into play only when the area is held below it.
PageScroller::PageScroller(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QSize PageScroller::minimumSizeHint() const {
    const QWidget* contents = widget();
    if (!contents) {
        return QScrollArea::minimumSizeHint();
    }
    const int frame = 2 * frameWidth();
    // An explicit minimum size may exceed the hint, so the larger counts.
    return contents->minimumSizeHint().expandedTo(contents->minimumSize()) + QSize(frame, frame);
}

QSize PageScroller::sizeHint() const {
    return minimumSizeHint();
}

}  // namespace zarnik
