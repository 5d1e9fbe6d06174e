// SPDX-License-Identifier: MIT
#pragma once

#include "core/split/split_job.h"

namespace zarnik {

class SplitWriter;

// The plain writer on several threads: the portions of a split into portions of a fixed size
// are copied side by side, through the writer's portion sequence.
class PlainParallelSplit {
public:
    explicit PlainParallelSplit(SplitWriter& writer);

    // The workers that copy the portions of a plain split (or seal those of a stored sealed
    // one): 1 where they go one after another.
    static int Workers(const SplitJob& job);
    // Copies the portions side by side on `workers` threads and ends the split as the writer
    // in order does; false (and nothing done) when no worker could be started.
    bool Write(int workers);

private:
    SplitWriter& m_writer;
    SplitJob& m_job;
};

}  // namespace zarnik
