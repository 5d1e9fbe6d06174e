// SPDX-License-Identifier: MIT
#pragma once

#include "core/split/split_job.h"

namespace zarnik {

class SplitWriter;

// The compressed writer: deflates the source (on one thread or several) straight into the
// portions of the writer's portion sequence, cutting the stream as it comes; nothing goes to
// the temporary folder.
class CompressedSplit {
public:
    explicit CompressedSplit(SplitWriter& writer);

    void Write();

private:
    SplitWriter& m_writer;
    SplitJob& m_job;
};

}  // namespace zarnik
