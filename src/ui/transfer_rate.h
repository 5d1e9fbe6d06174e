// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <utility>

namespace zarnik {

// The rate of a transfer from the bytes it has moved over the time they took. Fed the byte
// counter at each refresh, it counts only what moved (a counter that starts again from
// nothing, as a new phase does, adds to what came before), measures from the moment before the
// first bytes moved rather than from the window's showing, and takes the bytes over the
// whole time they took, up to the last half minute, so that the figure neither jumps with each
// refresh nor remembers a slow start for ever. While bytes move it is never 0; it is never worked out from
// less time than one refresh takes, so a burst of buffered bytes does not read as an absurd speed.
class TransferRate {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // A new transfer, `counter` bytes counted already (not moved by it).
    void restart(TimePoint now, std::int64_t counter);
    // The counter as it stands at `now`.
    void sample(TimePoint now, std::int64_t counter);
    // Bytes per second, and the same in whole KiB (at least 1 once any byte has moved).
    std::int64_t bytesPerSecond() const;
    std::int64_t kibPerSecond() const;

    // The shortest time a rate is worked out from, and the span it is smoothed over.
    static constexpr std::chrono::milliseconds kShortest{100};
    static constexpr std::chrono::milliseconds kSpan{30000};

private:
    // (time, bytes moved so far); the first is the moment before the first bytes moved.
    std::deque<std::pair<TimePoint, std::int64_t>> m_samples;
    std::int64_t m_lastCounter = 0;
    std::int64_t m_moved = 0;
    TimePoint m_idleSince{};
};

}  // namespace zarnik
