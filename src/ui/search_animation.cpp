// SPDX-License-Identifier: MIT
#include "ui/search_animation.h"

#include "ui/resources.h"

namespace zarnik {
namespace {
// Plays a looping clip in a label: the constructor loads the frames, a repeating timer steps
// through them modulo the frame count, and stopping rewinds to the first.
constexpr int kFrames = 12;
constexpr int kFrameMilliseconds = 90;
}  // namespace

SearchAnimation::SearchAnimation(QWidget* parent) : QLabel(parent) {
    // Loading the tool-bar pictures registers the resources the frames come from.
    (void)ToolBarPicture(0, false);
    for (int i = 0; i < kFrames; ++i) {
        // The number is zero-padded to two digits, so the names run from frame_00 to frame_11.
        m_frames.append(QPixmap(QStringLiteral(":/search/frame_%1.png").arg(i, 2, 10, QLatin1Char('0'))));
    }
    m_timer.setInterval(kFrameMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] { showFrame((m_frame + 1) % frameCount()); });
    // Needs the frames loaded first, since sizeHint takes the size of the first one.
    setFixedSize(sizeHint());
    showFrame(0);
}

void SearchAnimation::start() {
    m_timer.start();
}

void SearchAnimation::stop() {
    m_timer.stop();
    showFrame(0);
}

QSize SearchAnimation::sizeHint() const {
    return m_frames.isEmpty() ? QSize(64, 48) : m_frames.front().size();
}

void SearchAnimation::showFrame(int frame) {
    m_frame = frame;
    if (frame < frameCount()) {
        setPixmap(m_frames.at(frame));
    }
}

}  // namespace zarnik
