#include "commands/pending_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zarnik {

PendingOutput::~PendingOutput() {
    Discard();
}

bool PendingOutput::Create(const std::filesystem::path& finalPath, File& file) {
    Discard();
    const std::filesystem::path folder = finalPath.parent_path().empty() ? "." : finalPath.parent_path();
    // A short hidden name: the final name may already be as long as the system allows, and a
    // dot keeps the file out of the program's own lists.
    const std::string pattern = (folder / ".ZAR").string() + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        return false;
    }
    file.Adopt(fd);
    m_final = finalPath;
    m_temp = name.data();
    return true;
}

bool PendingOutput::Commit() {
    if (m_temp.empty()) {
        return false;
    }
    // mkstemp makes the file private; the rebuilt file gets what a newly created file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(m_temp.c_str(), 0666 & ~mask);
    if (::rename(m_temp.c_str(), m_final.c_str()) != 0) {
        return false;
    }
    m_temp.clear();
    struct stat info {};
    return ::lstat(m_final.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void PendingOutput::Discard() {
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

}  // namespace zarnik
