// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

namespace zarnik {

// The padlock beside a password-protected set in the lists: drawn, so that it follows the
// style's text colour and any scale.
QIcon LockIcon();

}  // namespace zarnik
