// The self-rebuilder: started as NAME.exe (the first portion of a split set with this program
// in front), it rebuilds the original file beside the portions. The data file of this program
// is padded to exactly STUB_SIZE bytes, so the header starts at that offset of its own file.
// Plain stdio keeps the program small: its size is paid for out of the first portion's room.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#if STUB_COMPRESSED
#include <zlib.h>
#endif

#ifndef STUB_SIZE
#error "STUB_SIZE must be the padded size of the stub data file"
#endif

namespace {

#if STUB_FRENCH
const char* const kRebuilding = "Reconstruction de %s ...\n";
const char* const kDone = "Fichier reconstruit : %s (%lld octets).\n";
const char* const kNoSelf = "Erreur : impossible de lire ce programme (%s).\n";
const char* const kNotSet = "Erreur : ce programme ne contient pas de morceau Zarnik.\n";
const char* const kBadHeader = "Erreur : en-tête du morceau endommagé.\n";
const char* const kMissing = "Erreur : impossible d'ouvrir le morceau %s.\n";
const char* const kReadFail = "Erreur : lecture impossible dans %s.\n";
const char* const kWriteFail = "Erreur : impossible d'écrire dans %s (disque plein ?).\n";
const char* const kShort = "Erreur : fin inattendue des morceaux ; le fichier est incomplet.\n";
const char* const kDamaged = "Erreur : données endommagées ; ce n'est pas le fichier d'origine.\n";
const char* const kExists = "Le fichier %s existe déjà. Le remplacer ? (o/N) ";
const char* const kRefused = "Le fichier %s existe déjà ; rien n'a été modifié.\n";
const char* const kCreateFail = "Erreur : impossible de créer %s.\n";
const char kYes = 'o';
#else
const char* const kRebuilding = "Rebuilding %s ...\n";
const char* const kDone = "Rebuilt file: %s (%lld bytes).\n";
const char* const kNoSelf = "Error: cannot read this program (%s).\n";
const char* const kNotSet = "Error: this program holds no Zarnik portion.\n";
const char* const kBadHeader = "Error: the portion's header is damaged.\n";
const char* const kMissing = "Error: cannot open portion %s.\n";
const char* const kReadFail = "Error: cannot read %s.\n";
const char* const kWriteFail = "Error: cannot write %s (disk full?).\n";
const char* const kShort = "Error: the portions end too early; the file is incomplete.\n";
const char* const kDamaged = "Error: the data is damaged; this is not the original file.\n";
const char* const kExists = "The file %s already exists. Replace it? (y/N) ";
const char* const kRefused = "The file %s already exists; nothing was changed.\n";
const char* const kCreateFail = "Error: cannot create %s.\n";
const char kYes = 'y';
#endif

const char kMarker[] = "Zarnik, End of File";
constexpr size_t kMarkerSize = 19;
constexpr size_t kBlock = 1 << 20;
constexpr size_t kPathMax = 4096;

struct State {
    char folder[kPathMax];
    char base[kPathMax];  // portion base name, final dot included
    char outPath[kPathMax];
    // The data goes to a temporary file beside the output, renamed over it only once the
    // whole file is verified: a failed rebuild never costs the user an existing file.
    char partPath[kPathMax + 16];
    FILE* out = nullptr;
    long long expected = 0;
    long long written = 0;
    bool compressed = false;
    bool damaged = false;  // the data would grow past the header's size
#if STUB_COMPRESSED
    z_stream z{};
    bool zEnded = false;
    bool zFailed = false;
    unsigned char zOut[1 << 16];
#endif
};

bool Emit(State& s, const unsigned char* data, size_t size);

// The temporary file as the signal handler sees it: set once the file exists.
char g_partPath[kPathMax + 16];
volatile std::sig_atomic_t g_partReady = 0;

// Ctrl+C, SIGTERM or a closed terminal: the partial file goes, and nothing else is touched.
extern "C" void OnSignal(int signal) {
    if (g_partReady != 0) {
        ::unlink(g_partPath);
    }
    ::_exit(128 + signal);
}

// Opens a portion for reading: only a regular file, and never a wait in the open (a FIFO
// would wait for a writer).
FILE* OpenPortion(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    FILE* f = nullptr;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 &&
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
        f = ::fdopen(fd, "rb");
    }
    if (f == nullptr) {
        ::close(fd);
    }
    return f;
}

// Writes the data stream: stored bytes straight out, compressed bytes through inflate.
bool Emit(State& s, const unsigned char* data, size_t size) {
    if (size == 0) {
        return true;
    }
#if STUB_COMPRESSED
    if (s.compressed) {
        if (s.zEnded) {
            s.zFailed = true;  // bytes after the end of the stream
            return true;
        }
        s.z.next_in = const_cast<unsigned char*>(data);
        s.z.avail_in = static_cast<uInt>(size);
        while (s.z.avail_in > 0 && !s.zEnded) {
            s.z.next_out = s.zOut;
            s.z.avail_out = sizeof s.zOut;
            const int rc = inflate(&s.z, Z_NO_FLUSH);
            const size_t produced = sizeof s.zOut - s.z.avail_out;
            if (s.written + static_cast<long long>(produced) > s.expected) {
                // Never more than the header's size: a stream that inflates further is damaged.
                s.damaged = true;
                return false;
            }
            if (produced > 0 && std::fwrite(s.zOut, 1, produced, s.out) != produced) {
                return false;
            }
            s.written += static_cast<long long>(produced);
            if (rc == Z_STREAM_END) {
                s.zEnded = true;
                if (s.z.avail_in > 0) {
                    s.zFailed = true;
                }
            } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                s.zFailed = true;
                return true;
            }
        }
        return true;
    }
#endif
    if (std::fwrite(data, 1, size, s.out) != size) {
        return false;
    }
    s.written += static_cast<long long>(size);
    return true;
}

int Fail(State& s, const char* format, const char* arg) {
    std::fprintf(stderr, format, arg);
    if (s.out != nullptr) {
        std::fclose(s.out);
        s.out = nullptr;
        g_partReady = 0;
        std::remove(s.partPath);
    }
    return 1;
}

// The file's name as rebuilt: the stored path's last component, unless it is unsafe.
void OutputName(const char* stored, const char* base, char* name, size_t room) {
    const char* last = stored;
    for (const char* p = stored; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\' || *p == ':') {
            last = p + 1;
        }
    }
    if (*last != '\0' && std::strcmp(last, ".") != 0 && std::strcmp(last, "..") != 0) {
        std::snprintf(name, room, "%s", last);
        return;
    }
    std::snprintf(name, room, "%s", base);
    const size_t n = std::strlen(name);
    if (n > 0 && name[n - 1] == '.') {
        name[n - 1] = '\0';
    }
    if (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        std::snprintf(name, room, "rebuilt");
    }
}

bool ReadField(FILE* f, char* field, size_t room) {
    size_t n = 0;
    for (;;) {
        const int c = std::fgetc(f);
        if (c == EOF) {
            return false;
        }
        if (c == 0x1A) {
            field[n] = '\0';
            return true;
        }
        if (n + 1 >= room || c == 0) {
            return false;
        }
        field[n++] = static_cast<char>(c);
    }
}

}  // namespace

int main() {
    static State s;
    static unsigned char buffer[kBlock + kMarkerSize];
    static char self[kPathMax];
    const ssize_t len = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) {
        std::fprintf(stderr, kNoSelf, "/proc/self/exe");
        return 1;
    }
    self[len] = '\0';
    const char* slash = std::strrchr(self, '/');
    std::snprintf(s.folder, sizeof s.folder, "%.*s", static_cast<int>(slash - self + 1), self);
    const char* dot = std::strrchr(slash + 1, '.');
    std::snprintf(s.base, sizeof s.base, "%.*s", static_cast<int>(dot ? dot - slash : std::strlen(slash + 1)),
                  slash + 1);

    FILE* in = OpenPortion(self);
    if (in == nullptr) {
        std::fprintf(stderr, kNoSelf, self);
        return 1;
    }
    if (std::fseek(in, STUB_SIZE, SEEK_SET) != 0 || std::fgetc(in) != 0xED) {
        std::fclose(in);
        std::fputs(kNotSet, stderr);
        return 1;
    }
    static char stored[kPathMax];
    char sizeText[32];
    if (!ReadField(in, stored, sizeof stored) || !ReadField(in, sizeText, sizeof sizeText)) {
        std::fclose(in);
        std::fputs(kBadHeader, stderr);
        return 1;
    }
    const int flag = std::fgetc(in);
    char* end = nullptr;
    errno = 0;
    s.expected = std::strtoll(sizeText, &end, 10);
    if (flag == EOF || sizeText[0] < '0' || sizeText[0] > '9' || *end != '\0' || errno != 0) {
        std::fclose(in);
        std::fputs(kBadHeader, stderr);
        return 1;
    }
    s.compressed = flag != 0;
#if STUB_COMPRESSED
    if (!s.compressed || inflateInit(&s.z) != Z_OK) {
        std::fclose(in);
        std::fputs(kBadHeader, stderr);
        return 1;
    }
#else
    if (s.compressed) {
        std::fclose(in);
        std::fputs(kBadHeader, stderr);
        return 1;
    }
#endif

    static char name[kPathMax];
    OutputName(stored, s.base, name, sizeof name);
    const int outLength = std::snprintf(s.outPath, sizeof s.outPath, "%s%s", s.folder, name);
    if (outLength < 0 || static_cast<size_t>(outLength) >= sizeof s.outPath) {
        std::fclose(in);
        std::fprintf(stderr, kCreateFail, name);
        return 1;
    }
    struct stat st {};
    struct stat me {};
    if (::stat(s.outPath, &st) == 0) {
        // Never replace a portion of this set: this very file, or base + a number.
        const size_t baseLength = std::strlen(s.base);
        const bool numbered = std::strncmp(name, s.base, baseLength) == 0 && name[baseLength] != '\0' &&
                              std::strspn(name + baseLength, "0123456789") == std::strlen(name + baseLength);
        if (numbered || (::stat(self, &me) == 0 && me.st_ino == st.st_ino && me.st_dev == st.st_dev)) {
            std::fclose(in);
            std::fprintf(stderr, kRefused, s.outPath);
            return 1;
        }
        if (!::isatty(STDIN_FILENO)) {
            std::fclose(in);
            std::fprintf(stderr, kRefused, s.outPath);
            return 1;
        }
        std::fprintf(stderr, kExists, s.outPath);
        char answer[16] = {};
        if (std::fgets(answer, sizeof answer, stdin) == nullptr || (answer[0] | 0x20) != kYes) {
            std::fclose(in);
            std::fprintf(stderr, kRefused, s.outPath);
            return 1;
        }
    }
    std::printf(kRebuilding, s.outPath);
    std::fflush(stdout);
    std::snprintf(s.partPath, sizeof s.partPath, "%s.partXXXXXX", s.outPath);
    std::memcpy(g_partPath, s.partPath, sizeof g_partPath);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // Blocked while the file is made, so that the handler knows whether it exists.
        sigaddset(&action.sa_mask, signal);
    }
    sigset_t blocked;
    sigset_t previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGHUP);
    ::sigprocmask(SIG_BLOCK, &blocked, &previous);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
    const int partFd = ::mkstemp(g_partPath);
    std::memcpy(s.partPath, g_partPath, sizeof s.partPath);
    g_partReady = partFd >= 0 ? 1 : 0;
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    s.out = partFd >= 0 ? ::fdopen(partFd, "wb") : nullptr;
    if (s.out == nullptr) {
        std::fclose(in);
        std::fprintf(stderr, kCreateFail, s.outPath);
        return 1;
    }

    static char portionName[kPathMax];
    std::snprintf(portionName, sizeof portionName, "%s", self);
    for (long long number = 1;; ++number) {
        if (number > 1) {
            const int n =
                std::snprintf(portionName, sizeof portionName, "%s%s%lld", s.folder, s.base, number);
            in = n > 0 && static_cast<size_t>(n) < sizeof portionName ? OpenPortion(portionName) : nullptr;
            if (in == nullptr) {
                return Fail(s, kMissing, portionName);
            }
        }
        // The last 19 bytes are held back: only at the very end of a portion file do they
        // show whether they are the end marker.
        size_t held = 0;
        for (;;) {
            // A stored set holds its size and the marker, no more: one byte beyond is enough
            // to know that it is damaged, and a portion that never ends is not read to its end.
            size_t want = kBlock;
            if (!s.compressed) {
                const long long room = s.expected + static_cast<long long>(kMarkerSize) - s.written -
                                       static_cast<long long>(held) + 1;
                want = room < static_cast<long long>(kBlock) ? static_cast<size_t>(room) : kBlock;
            }
            const size_t n = std::fread(buffer + held, 1, want, in);
            if (n == 0) {
                break;
            }
            const size_t total = held + n;
            if (!s.compressed && s.written + static_cast<long long>(total) >
                                     s.expected + static_cast<long long>(kMarkerSize)) {
                std::fclose(in);
                return Fail(s, kDamaged, "");
            }
            const size_t keep = total < kMarkerSize ? total : kMarkerSize;
            if (!Emit(s, buffer, total - keep)) {
                std::fclose(in);
                return s.damaged ? Fail(s, kDamaged, "") : Fail(s, kWriteFail, s.outPath);
            }
            std::memmove(buffer, buffer + total - keep, keep);
            held = keep;
        }
        const bool readError = std::ferror(in) != 0;
        std::fclose(in);
        if (readError) {
            return Fail(s, kReadFail, portionName);
        }
        const bool marker = held == kMarkerSize && std::memcmp(buffer, kMarker, kMarkerSize) == 0;
        if (marker && (s.compressed || s.written >= s.expected)) {
            break;
        }
        if (!s.compressed && s.written + static_cast<long long>(held) > s.expected) {
            // The data is complete and the marker is not: the last portion was cut short.
            return Fail(s, kShort, "");
        }
        if (!Emit(s, buffer, held)) {
            return s.damaged ? Fail(s, kDamaged, "") : Fail(s, kWriteFail, s.outPath);
        }
    }
#if STUB_COMPRESSED
    const bool ended = s.zEnded;
    const bool damaged = s.zFailed;
    inflateEnd(&s.z);
    if (damaged) {
        return Fail(s, kDamaged, "");
    }
    if (!ended) {
        return Fail(s, kShort, "");
    }
#endif
    if (s.written != s.expected) {
        return Fail(s, s.written < s.expected ? kShort : kDamaged, "");
    }
    // The permissions a newly created file would get, not mkstemp's owner-only ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(::fileno(s.out), 0666 & ~mask);
    if (std::fclose(s.out) != 0 || std::rename(s.partPath, s.outPath) != 0) {
        s.out = nullptr;
        g_partReady = 0;
        std::remove(s.partPath);
        std::fprintf(stderr, kWriteFail, s.outPath);
        return 1;
    }
    s.out = nullptr;
    g_partReady = 0;
    std::printf(kDone, s.outPath, s.written);
    return 0;
}
