// SPDX-License-Identifier: MIT
#pragma once

#include "core/split/split_job.h"

namespace zarnik {

class SplitWriter;

// The sealed writer: seals the data stream (the source, or its zlib stream when compressed)
// into chunks on the request's threads and gives each portion of the writer's portion
// sequence whole chunks.
class SealedSplit {
public:
    explicit SealedSplit(SplitWriter& writer);

    void Write();

private:
    SplitWriter& m_writer;
    SplitJob& m_job;
};

}  // namespace zarnik
