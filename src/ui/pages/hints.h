// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

namespace zarnik {

// A control's hint is "short|long": the short part is a tool button's tool tip, the long part
// is shown in the status bar while the mouse is over the control. A hint without a bar is
// all long part.
QString ShortHint(const QString& hint);
QString LongHint(const QString& hint);
// Gives `widget` its hint (and, for a tool button, its tool tip).
void SetHint(QWidget* widget, const QString& hint);
// The hint `widget` was given, or empty.
QString HintOf(const QWidget* widget);

}  // namespace zarnik
