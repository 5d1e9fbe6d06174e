// SPDX-License-Identifier: MIT
#include "ui/transfer_rate.h"

#include <algorithm>
#include <limits>

namespace zarnik {

void TransferRate::restart(TimePoint now, std::int64_t counter) {
    m_samples.clear();
    m_lastCounter = std::max<std::int64_t>(counter, 0);
    m_moved = 0;
    m_idleSince = now;
}

void TransferRate::sample(TimePoint now, std::int64_t counter) {
    counter = std::max<std::int64_t>(counter, 0);
    // A counter lower than before belongs to a new phase that counts from nothing.
    const std::int64_t moved = counter >= m_lastCounter ? counter - m_lastCounter : counter;
    m_lastCounter = counter;
    if (m_samples.empty()) {
        if (moved == 0) {
            // Nothing has moved yet: the time spent waiting (a question, a disk) is no part
            // of the transfer.
            m_idleSince = now;
            return;
        }
        m_samples.emplace_back(m_idleSince, 0);
    }
    if (moved > std::numeric_limits<std::int64_t>::max() - m_moved) {
        return;
    }
    m_moved += moved;
    if (m_samples.size() > 1 && now <= m_samples.back().first) {
        m_samples.back().second = m_moved;
    } else {
        m_samples.emplace_back(now, m_moved);
    }
    // The oldest sample kept is the newest one at least the span old, so that the rate is
    // always taken over the whole span once the transfer has run that long.
    while (m_samples.size() > 2 && now - m_samples[1].first >= kSpan) {
        m_samples.pop_front();
    }
}

std::int64_t TransferRate::bytesPerSecond() const {
    if (m_samples.size() < 2) {
        return 0;
    }
    const auto& [firstTime, firstMoved] = m_samples.front();
    const auto& [lastTime, lastMoved] = m_samples.back();
    if (lastTime <= firstTime) {
        return 0;
    }
    const std::int64_t bytes = lastMoved - firstMoved;
    const std::int64_t ms = std::max<std::int64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(lastTime - firstTime).count(),
        kShortest.count());
    // Whole seconds and the rest apart: no overflow for any file size.
    return bytes / ms * 1000 + bytes % ms * 1000 / ms;
}

std::int64_t TransferRate::kibPerSecond() const {
    const std::int64_t rate = bytesPerSecond();
    // Nothing measured yet (no time has passed since the first bytes moved) reads as 0.
    const bool measured = m_samples.size() >= 2 && m_samples.back().first > m_samples.front().first;
    return m_moved > 0 && measured ? std::max<std::int64_t>(rate / 1024, 1) : 0;
}

}  // namespace zarnik
