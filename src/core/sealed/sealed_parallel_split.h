// SPDX-License-Identifier: MIT
#pragma once

#include "core/split/split_job.h"

namespace zarnik {

class SplitWriter;

// The sealed writer of a stored split into portions of a fixed size, on several threads: the
// portions of the writer's portion sequence are sealed side by side.
class SealedParallelSplit {
public:
    explicit SealedParallelSplit(SplitWriter& writer);

    // Seals the portions side by side on `workers` threads; false (and nothing done) when no
    // worker could be started.
    bool Write(int workers);

private:
    SplitWriter& m_writer;
    SplitJob& m_job;
};

}  // namespace zarnik
