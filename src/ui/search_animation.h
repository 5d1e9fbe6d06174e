// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QTimer>

namespace zarnik {

// The search animation: a magnifier going round a disk, a short looping clip played while a
// drive search runs. The search processes pending events as it walks, which keeps it moving.
class SearchAnimation : public QLabel {
    Q_OBJECT

public:
    explicit SearchAnimation(QWidget* parent = nullptr);

    void start();
    // Stops and rewinds to the first frame.
    void stop();
    bool isRunning() const { return m_timer.isActive(); }
    int frameCount() const { return static_cast<int>(m_frames.size()); }
    int currentFrame() const { return m_frame; }

    QSize sizeHint() const override;

private:
    void showFrame(int frame);

    QList<QPixmap> m_frames;
    QTimer m_timer;
    int m_frame = 0;
};

}  // namespace zarnik
