// SPDX-License-Identifier: MIT
#pragma once

#include "core/split/split_job.h"

namespace zarnik {

// Starts the sealing of a split with a password (job.request.password): derives the key and
// makes the first portion's first bytes, before anything is written. The set stores no path:
// job.storedPath becomes the file name, which only the sealed contents hold. False, with the
// message shown, when the key derivation could not run.
bool BeginSealing(SplitJob& job);
// The first portion's first bytes read back as the sealing made them.
bool SealedHeaderReadsBack(const SplitJob& job);

}  // namespace zarnik
