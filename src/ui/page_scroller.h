// SPDX-License-Identifier: MIT
#pragma once

#include <QScrollArea>

namespace zarnik {

// A scroll area that asks for the whole of what it shows: a window laid out around it is as
// large as its contents need wherever the screen allows, and only a window held smaller (by
// its screen) scrolls them. The contents grow with the area beyond their own least size.
class PageScroller : public QScrollArea {
    Q_OBJECT

public:
    explicit PageScroller(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
};

}  // namespace zarnik
