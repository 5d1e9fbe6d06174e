// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

namespace zarnik {

// A new child widget with `name` as its objectName, the name tests and screenshots find it by.
template <typename W>
W* MakeNamed(QWidget* parent, const char* name) {
    W* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace zarnik
