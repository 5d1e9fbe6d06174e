#pragma once

#include <QString>
#include <QWidget>

namespace zarnik {

// A new child widget carrying its design name as objectName, so tests and screenshots find it.
template <typename W>
W* MakeNamed(QWidget* parent, const char* name) {
    W* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace zarnik
