// SPDX-License-Identifier: MIT
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace zarnik::test {

// Why this program cannot have a mount namespace of its own; empty once it has one. Mounts
// made from then on are seen only by this program and the programs it runs, and go with them.
inline const std::string& MountNamespaceRefusal() {
    static const std::string refusal = []() -> std::string {
        if (::geteuid() != 0) {
            return "a private mount namespace needs root";
        }
        if (::unshare(CLONE_NEWNS) != 0) {
            return std::string("unshare(CLONE_NEWNS) refused: ") + std::strerror(errno);
        }
        // Mounts made from here on stay in this namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return std::string("cannot make the mounts private: ") + std::strerror(errno);
        }
        return {};
    }();
    return refusal;
}

}  // namespace zarnik::test
