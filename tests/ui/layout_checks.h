// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>
#include <algorithm>

namespace zarnik::test {

// Widgets the program made and named, as opposed to the toolkit's own parts of a widget
// (scroll bars, viewports, a spin box's editor) and the flashing cue's cover.
inline bool Named(const QWidget* widget) {
    const QString name = widget->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && name != QLatin1String("cueCover");
}

// A caption is a text the program gives a control: a label's (unless it wraps, or shows data
// it may cut, such as a folder), a button's, a group's title or a list's chosen item.
inline bool HasCaption(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return !label->text().isEmpty() && !label->wordWrap() &&
               label->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return !button->text().isEmpty();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        return !group->title().isEmpty();
    }
    // A list's chosen item is a caption too, unless the user types it (a folder, say).
    if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
        return !list->isEditable() && !list->currentText().isEmpty();
    }
    return false;
}

inline QString CaptionOf(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
        return list->currentText();
    }
    return static_cast<const QGroupBox*>(widget)->title();
}

// What a closed list needs to show its chosen item whole: the text as the font measures it,
// with the frame and arrow the style puts around it. Measured here rather than taken from the
// list's size hint, which a list may keep from texts it showed before.
inline QSize ComboBoxNeeds(const QComboBox* list) {
    // The fields the list itself fills in before asking its style (its own filling is not
    // open to callers).
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    option.frame = list->hasFrame();
    option.currentText = list->currentText();
    option.currentIcon = list->itemIcon(list->currentIndex());
    option.iconSize = list->iconSize();
    const QFontMetrics metrics = list->fontMetrics();
    QSize text(metrics.boundingRect(list->currentText()).width(), std::max(metrics.height(), 14) + 2);
    if (!list->itemIcon(list->currentIndex()).isNull()) {
        text.rwidth() += list->iconSize().width() + 4;
    }
    return list->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, list);
}

// The visible controls under `root` whose caption is cut: the control is narrower or lower
// than its text needs, reaches outside its parent, or shows its text elided.
inline QStringList CutCaptions(const QWidget* root) {
    QStringList cut;
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !Named(widget) || !HasCaption(widget)) {
            continue;
        }
        // A group's own size hint is its contents' wish; its title needs its least size.
        QSize needed = widget->sizeHint();
        if (qobject_cast<const QGroupBox*>(widget)) {
            needed = widget->minimumSizeHint();
        } else if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
            needed = ComboBoxNeeds(list);
        }
        const bool cutShort = widget->width() < needed.width() || widget->height() < needed.height();
        const bool outside = !widget->parentWidget()->rect().contains(widget->geometry());
        const bool elided = CaptionOf(widget).contains(QChar(0x2026));
        if (cutShort || outside || elided) {
            cut << QStringLiteral("%1 (%2x%3, needs %4x%5)")
                       .arg(widget->objectName())
                       .arg(widget->width())
                       .arg(widget->height())
                       .arg(needed.width())
                       .arg(needed.height());
        }
    }
    return cut;
}

// Pairs of visible named controls under `root` that share a parent and cover each other.
inline QStringList Overlaps(const QWidget* root) {
    QStringList overlaps;
    QList<const QWidget*> parents{root};
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        parents << widget;
    }
    for (const QWidget* parent : parents) {
        QList<const QWidget*> children;
        for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && Named(child)) {
                children << child;
            }
        }
        for (qsizetype i = 0; i < children.size(); ++i) {
            for (qsizetype j = i + 1; j < children.size(); ++j) {
                if (children[i]->geometry().intersects(children[j]->geometry())) {
                    overlaps << children[i]->objectName() + QLatin1Char('/') + children[j]->objectName();
                }
            }
        }
    }
    return overlaps;
}

// The visible named controls under `root` that reach outside it: a window cuts them off.
inline QStringList OutsideWindow(const QWidget* root) {
    QStringList outside;
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !Named(widget)) {
            continue;
        }
        const QRect place(widget->mapTo(root, QPoint(0, 0)), widget->size());
        if (!root->rect().contains(place)) {
            outside << widget->objectName();
        }
    }
    return outside;
}

// Every check at once, each problem named: a caption cut, two controls covering each other, a
// control outside the window.
inline QStringList LayoutProblems(const QWidget* root) {
    return CutCaptions(root) + Overlaps(root) + OutsideWindow(root);
}

}  // namespace zarnik::test
