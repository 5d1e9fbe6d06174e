// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QTimer;
class QWidget;

namespace zarnik {

// The flashing cue: while a message is about a control, the control named by the cue blinks
// twice a second (it is covered and uncovered, so that its neighbours never move).
class FlashingCue : public QObject {
    Q_OBJECT

public:
    // Controls are looked up under `root`. The cue blinks only while `wanted` says so (the
    // option is on and no progress bars are shown).
    FlashingCue(QWidget* root, std::function<bool()> wanted);

    void start(const QString& target);
    // Stops blinking and uncovers every control.
    void stop();
    const QString& target() const { return m_target; }
    // True while `target` is covered.
    bool blanked(const QWidget* target) const;
    // One blink: every control of the target's name is covered, or uncovered.
    void tick();

private:
    QWidget* m_root;
    std::function<bool()> m_wanted;
    QTimer* m_timer;
    QString m_target;
};

}  // namespace zarnik
