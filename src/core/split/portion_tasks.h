// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "core/split/portion_task_pool.h"
#include "core/split/split_io.h"
#include "core/split/split_job.h"

namespace zarnik {

class SplitWriter;

// The driver of a split whose portions are independent files, written side by side: the plain
// copy of a split into portions of a fixed size, and its sealed form.
class PortionTasks {
public:
    struct PortionTake {
        std::int64_t count = 0;  // bytes of the source
        bool last = false;       // the set's last portion
    };
    struct PortionTasksEnd {
        enum class Ending { Written, Cancelled, Prompt };
        Ending ending = Ending::Written;
        CopyStatus failure = CopyStatus::Ok;
    };

    explicit PortionTasks(SplitWriter& writer);

    // Creates the portions in order on this thread (every prompt and clash check stays on it)
    // and hands each to one of `workers` threads, which writes it with `work`. `take` says what
    // the next portion takes of the `remaining` source bytes; `begin` writes a later portion's
    // first bytes once it is created. Shows the progress and serves the window meanwhile; the
    // workers have ended when it returns. Nothing (and nothing done) when no worker started.
    std::optional<PortionTasksEnd> Run(
        int workers, PortionTaskPool::Work work,
        const std::function<PortionTake(std::int64_t remaining, bool first)>& take,
        const std::function<CopyStatus()>& begin);
    // Ends the split as Run left it: the message is said once, and whatever stops the split
    // removes every file it wrote.
    void Finish(const PortionTasksEnd& end);

private:
    SplitWriter& m_writer;
    SplitJob& m_job;
};

}  // namespace zarnik
