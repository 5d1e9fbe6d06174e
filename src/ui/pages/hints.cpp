// SPDX-License-Identifier: MIT
#include "ui/pages/hints.h"

#include <QToolButton>
#include <QVariant>

namespace zarnik {
namespace {

// Keeps each widget's whole hint in a dynamic property and cuts hints at their first bar only, so
// "Split|Cut a|b" gives "Split" and "Cut a|b".
const char* const kHintProperty = "zarnikHint";

}  // namespace

QString ShortHint(const QString& hint) {
    const auto bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? QString() : hint.left(bar);
}

QString LongHint(const QString& hint) {
    const auto bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void SetHint(QWidget* widget, const QString& hint) {
    widget->setProperty(kHintProperty, hint);
    // A hint without a bar gives a tool button an empty tool tip.
    if (qobject_cast<QToolButton*>(widget)) {
        widget->setToolTip(ShortHint(hint));
    }
}

QString HintOf(const QWidget* widget) {
    return widget->property(kHintProperty).toString();
}

}  // namespace zarnik
