// SPDX-License-Identifier: MIT
#include "core/io/system_drives.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "core/io/drive_utils.h"

namespace zarnik {
namespace {

// mountinfo escapes blanks and a few other bytes as a backslash and three octal digits.
std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // All three digits must lie inside the text, so a backslash too near the end is copied as
        // it is.
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string digits = text.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                // "\040" is octal 40, that is 32, a blank. The three digits are skipped here and
                // the backslash by the loop's own step.
                out.push_back(static_cast<char>(std::stoi(digits, nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// An unreadable file gives an empty string, in which FindMount finds no mount and RemovableDevice
// no flag.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool UnderMount(const std::filesystem::path& path, const std::filesystem::path& point) {
    const std::string& p = path.native();
    const std::string& m = point.native();
    // The root needs its own case: in "/home" the character after "/" is "h", so the test below
    // would refuse it.
    if (m == "/") {
        return true;
    }
    // The prefix must end at a folder boundary: "/mnt/a" holds "/mnt/a" and "/mnt/a/x" but not
    // "/mnt/ab".
    return p.compare(0, m.size(), m) == 0 && (p.size() == m.size() || p[m.size()] == '/');
}

// Mount points are compared as text, so symbolic links and ".." must be resolved first. A path
// that does not exist comes back empty, which callers treat as having no drive.
std::filesystem::path Resolve(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::canonical(path, ec);
    return ec ? std::filesystem::path() : p;
}

}  // namespace

bool SystemDrives::FindMount(const std::string& mountinfo, const std::filesystem::path& path, Mount& mount) {
    std::istringstream lines(mountinfo);
    std::string line;
    bool found = false;
    std::size_t bestLength = 0;
    while (std::getline(lines, line)) {
        // id parent major:minor root mount-point options [optional fields] - type source super
        std::istringstream fields(line);
        std::string id, parent, device, root, point, options, word;
        // A line with fewer than these six fields is skipped rather than ending the search.
        if (!(fields >> id >> parent >> device >> root >> point >> options)) {
            continue;
        }
        // The number of optional fields varies, so the type and source can only be found by
        // reading up to the lone "-".
        while (fields >> word && word != "-") {
        }
        std::string type, source;
        fields >> type >> source;
        const std::filesystem::path mountPoint = Unescape(point);
        // A later mount over the same point hides the earlier one, hence ">=".
        if (UnderMount(path, mountPoint) && mountPoint.native().size() >= bestLength) {
            // For "/home/u/x" with mounts at "/", "/home" and "/home/u", the lengths 1, 5 and 7
            // make the last one win in whatever order they are listed.
            bestLength = mountPoint.native().size();
            mount = Mount{mountPoint, type, Unescape(source), device};
            found = true;
        }
    }
    return found;
}

DriveType SystemDrives::TypeOf(const Mount& mount, bool removable) {
    static constexpr std::array<std::string_view, 13> kNetwork = {
        "nfs", "nfs4", "cifs",      "smb3",           "smbfs", "fuse.sshfs", "sshfs",
        "9p",  "ceph", "glusterfs", "fuse.glusterfs", "afs",   "ncpfs"};
    static constexpr std::array<std::string_view, 2> kRam = {"tmpfs", "ramfs"};
    static constexpr std::array<std::string_view, 2> kCdRom = {"iso9660", "udf"};
    const auto in = [&](const auto& list) {
        return std::find(list.begin(), list.end(), mount.fsType) != list.end();
    };
    // The file system's type is judged before the removable flag, which only decides between
    // Removable and Fixed when nothing else matched.
    if (in(kNetwork)) {
        return DriveType::Remote;
    }
    if (in(kRam)) {
        return DriveType::Ram;
    }
    // The source is checked as well, so that a disc in an optical drive counts as CdRom even with
    // a file system not listed above.
    if (in(kCdRom) || mount.source.rfind("/dev/sr", 0) == 0) {
        return DriveType::CdRom;
    }
    return removable ? DriveType::Removable : DriveType::Fixed;
}

bool SystemDrives::RemovableDevice(const std::string& device) {
    // The entry, such as "8:1", is a symbolic link into the device tree. It must be resolved, or
    // the parent taken below would be /sys/dev/block instead of the disk. A mount without a block
    // device has no entry and counts as not removable.
    const std::filesystem::path node = Resolve(std::filesystem::path("/sys/dev/block") / device);
    if (node.empty()) {
        return false;
    }
    // A partition's flag lives on its whole disk, the folder above it.
    std::error_code ec;
    // A partition's folder ".../sdb/sdb1" leads to ".../sdb"; a whole disk is used as it is.
    const std::filesystem::path disk =
        std::filesystem::exists(node / "partition", ec) ? node.parent_path() : node;
    // Only the disk's own flag counts: a hard disk on USB reports itself as fixed, and it is
    // one (erasing it would destroy a real disk's data).
    return ReadText(disk / "removable").rfind('1', 0) == 0;
}

DriveType SystemDrives::Type(const std::filesystem::path& path) {
    const std::filesystem::path p = Resolve(path);
    Mount mount;
    if (p.empty() || !FindMount(ReadText("/proc/self/mountinfo"), p, mount)) {
        return DriveType::Missing;
    }
    return TypeOf(mount, RemovableDevice(mount.device));
}

std::int64_t SystemDrives::FreeSpace(const std::filesystem::path& path) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) {
        // -1 keeps a failed query apart from a full drive, which gives 0.
        return -1;
    }
    // f_bavail leaves out the blocks reserved for root and counts in units of f_frsize: 1000
    // blocks of 4096 give 4096000 bytes.
    return static_cast<std::int64_t>(st.f_bavail) * static_cast<std::int64_t>(st.f_frsize);
}

std::filesystem::path SystemDrives::Root(const std::filesystem::path& path) {
    const std::filesystem::path p = Resolve(path);
    Mount mount;
    if (p.empty() || !FindMount(ReadText("/proc/self/mountinfo"), p, mount)) {
        return {};
    }
    return mount.point;
}

void SystemDrives::Erase(const std::filesystem::path& path) {
    // The path is widened to the mount point of the file system that holds it, so EraseDrive gets
    // the whole drive's root even when the caller names a folder deep inside. An empty root means
    // no mount was found, and nothing is erased.
    const std::filesystem::path root = Root(path);
    if (!root.empty()) {
        EraseDrive(root);
    }
}

}  // namespace zarnik
