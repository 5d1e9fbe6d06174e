// SPDX-License-Identifier: MIT
#include "ui/pages/flashing_cue.h"

#include <QGroupBox>
#include <QTimer>
#include <QTreeWidget>

#include "ui/dir_tree.h"

namespace zarnik {
namespace {

// The blank panel that covers a control while the cue has it "off".
constexpr char kCueCoverName[] = "cueCover";

}  // namespace

FlashingCue::FlashingCue(QWidget* root, std::function<bool()> wanted)
    : QObject(root), m_root(root), m_wanted(std::move(wanted)), m_timer(new QTimer(root)) {
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &FlashingCue::tick);
}

void FlashingCue::start(const QString& target) {
    m_target = target;
    m_timer->start();
}

void FlashingCue::stop() {
    m_timer->stop();
    m_target.clear();
    for (QWidget* cover : m_root->findChildren<QWidget*>(QLatin1String(kCueCoverName))) {
        cover->hide();
    }
}

bool FlashingCue::blanked(const QWidget* target) const {
    const QWidget* cover =
        target->findChild<QWidget*>(QLatin1String(kCueCoverName), Qt::FindDirectChildrenOnly);
    return cover != nullptr && !cover->isHidden();
}

void FlashingCue::tick() {
    if (!m_wanted() || m_target.isEmpty()) {
        return;
    }
    const auto matches = m_root->findChildren<QWidget*>(m_target);
    for (QWidget* w : matches) {
        if (qobject_cast<QTreeWidget*>(w) || qobject_cast<QGroupBox*>(w) || qobject_cast<DirTree*>(w)) {
            // The control blinks by being covered, not hidden: hiding it would hand its room
            // to its neighbours, and the page would jump twice a second.
            auto* cover = w->findChild<QWidget*>(QLatin1String(kCueCoverName), Qt::FindDirectChildrenOnly);
            if (cover == nullptr) {
                cover = new QWidget(w);
                cover->setObjectName(QLatin1String(kCueCoverName));
                cover->setAutoFillBackground(true);
                cover->setBackgroundRole(QPalette::Window);
                cover->hide();
            }
            cover->setGeometry(w->rect());
            cover->setVisible(cover->isHidden());
            cover->raise();
            w->repaint();
        }
    }
}

}  // namespace zarnik
