// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

namespace zarnik {

// The toolkit's own look with a focus frame that can be seen: the control that has the
// keyboard (a button, a check box, a tab, a folder tree or a list, even before it has a
// current row) is ringed in the highlight colour, two pixels wide.
class FocusFrameStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Gives the whole program the focus frame.
void InstallFocusFrames();

}  // namespace zarnik
