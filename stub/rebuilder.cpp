// SPDX-License-Identifier: MIT
// The self-rebuilder: started as NAME.exe (the first portion of a split set with this program
// in front), it rebuilds the original file beside the portions. The data file of this program
// is padded to exactly STUB_SIZE bytes, so the header starts at that offset of its own file.
// Plain stdio keeps the program small: its size is paid for out of the first portion's room.
// The same source builds for Linux and, with a MinGW-w64 cross compiler, for Windows; what
// differs between the two lives in the small functions under "The system's side".

#ifdef _WIN32
// The system's own printf family, included before any C++ header asks for MinGW's larger one:
// nothing here prints a floating-point number or needs more than the system's printf offers.
#define __USE_MINGW_ANSI_STDIO 0
#include <io.h>
#include <stdio.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if !defined(_WIN32) && !defined(RENAME_NOREPLACE)
// A C library without the renameat2 wrapper (musl before 1.2.5, which the static build may
// link): the system call itself, which Linux has had since 3.15.
#include <sys/syscall.h>
#define RENAME_NOREPLACE (1 << 0)
#define RENAME_EXCHANGE (1 << 1)
static int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    return static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}
#endif

#include "core/format/portion_name_rule.h"

#if STUB_COMPRESSED
#include <zlib.h>
#endif

#if STUB_SEALED
#include <sodium.h>
#include <termios.h>
#endif

#if STUB_COMPRESSED && defined(_WIN32)
// zlib's inflate refers to crc32 for gzip streams, which this program never reads (it asks for
// a zlib stream). Linked statically, zlib's table-driven crc32 would bring some 12 KB of code
// and tables into every copy of the program; this plain bitwise one keeps the result correct.
extern "C" uLong ZEXPORT crc32(uLong crc, const Bytef* buf, uInt len) {
    if (buf == nullptr) {
        return 0;
    }
    crc = ~crc & 0xFFFFFFFFul;
    while (len-- > 0) {
        crc ^= *buf++;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320ul & (0ul - (crc & 1)));
        }
    }
    return ~crc & 0xFFFFFFFFul;
}
#endif

#ifndef STUB_SEALED
#define STUB_SEALED 0
#endif
#if STUB_SEALED && (defined(_WIN32) || !STUB_COMPRESSED)
#error "the sealed self-rebuilder is for Linux, and inflates"
#endif

#ifndef STUB_SIZE
#error "STUB_SIZE must be the padded size of the stub data file"
#endif

namespace {

#if STUB_FRENCH
const char* const kRebuilding = "Reconstruction de %s ...\n";
const char* const kDone = "Fichier reconstruit : %s (%lld octets).\n";
const char* const kNoSelf = "Erreur : impossible de lire ce programme (%s).\n";
const char* const kNotSet = "Erreur : aucun morceau Zarnik dans ce programme.\n";
const char* const kBadHeader = "Erreur : en-tête du morceau endommagé.\n";
const char* const kMissing = "Erreur : impossible d'ouvrir le morceau %s.\n";
const char* const kReadFail = "Erreur : lecture impossible dans %s.\n";
const char* const kWriteFail = "Erreur : impossible d'écrire dans %s (disque plein ?).\n";
const char* const kShort = "Erreur : morceaux trop courts ; fichier incomplet.\n";
const char* const kDamaged = "Erreur : données endommagées, ce n'est pas l'original.\n";
const char* const kExists = "Le fichier %s existe déjà. Le remplacer ? (o/N) ";
const char* const kRefused = "Le fichier %s existe déjà ; rien n'est modifié.\n";
const char* const kCreateFail = "Erreur : impossible de créer %s.\n";
const char kYes = 'o';
[[maybe_unused]] const char* const kPause = "Appuyez sur Entrée pour fermer cette fenêtre.";
const char* const kUsage =
    "Utilisation : %s [--help | --version]\n"
    "Reconstruit le fichier scindé dont ce programme est le premier morceau, à partir des autres\n"
    "morceaux (NOM.2, NOM.3 ...) à côté de lui, sans Zarnik : le fichier reconstruit va dans\n"
    "leur dossier. Un fichier existant n'est remplacé qu'après confirmation.\n";
const char* const kVersion = "Programme d'auto-reconstruction de Zarnik (fichiers scindés au format 1.5)\n";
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
[[maybe_unused]] const char* const kPause = "Press Enter to close this window.";
const char* const kUsage =
    "Usage: %s [--help | --version]\n"
    "Rebuilds the split file whose first portion this program is from the other portions\n"
    "(NAME.2, NAME.3 ...) beside it, without Zarnik: the rebuilt file goes into their folder.\n"
    "An existing file is replaced only when you agree.\n";
const char* const kVersion = "Zarnik self-rebuilder (split files of format 1.5)\n";
#endif

const char kMarker[] = "Zarnik, End of File";
constexpr size_t kMarkerSize = 19;
constexpr size_t kBlock = 1 << 20;
constexpr size_t kPathMax = 4096;

struct State {
    char folder[kPathMax];
    char base[kPathMax];  // portion base name, final dot included
    char outPath[kPathMax];
    // The data goes to a temporary file beside the output, put under its name only once the
    // whole file is verified: a failed rebuild never costs the user an existing file. Its
    // name; empty while it has none (Linux, where the file system allows it).
    char partPath[kPathMax + 32];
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

// The length of the UTF-8 sequence at `p` (1 to 4), or 0 where the bytes are no UTF-8: a lead
// byte C2 to F4 and its continuation bytes, as Zarnik itself reads them.
size_t Utf8Length(const unsigned char* p) {
    const unsigned c = p[0];
    const size_t n = c < 0x80                 ? 1
                     : c >= 0xC2 && c <= 0xDF ? 2
                     : c >= 0xE0 && c <= 0xEF ? 3
                     : c >= 0xF0 && c <= 0xF4 ? 4
                                              : 0;
    for (size_t k = 1; k < n; ++k) {
        if ((p[k] & 0xC0) != 0x80) {
            return 0;
        }
    }
    return n;
}

// Whether the whole text is UTF-8 (the Windows program asks its own system instead).
[[maybe_unused]] bool ValidUtf8(const char* text) {
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
        const size_t n = Utf8Length(p);
        if (n == 0) {
            return false;
        }
        p += n;
    }
    return true;
}

// A name as the terminal is given it: its control characters written out (\n, \r, \t, other
// C0 controls and DEL as \xHH, the C1 controls of UTF-8 as \u00HH) and every byte that is no
// UTF-8 as \xHH, so that a name taken from a header or a folder cannot move the cursor, clear
// the screen or fake a line. The text goes to one buffer: one name per message.
const char* Shown(const char* text) {
    static char out[kPathMax * 4 + 8];
    static const char kHex[] = "0123456789ABCDEF";
    size_t n = 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0 && n + 8 < sizeof out;) {
        const size_t length = Utf8Length(p);
        const unsigned c = *p;
        if (length == 2 && c == 0xC2 && p[1] < 0xA0) {
            std::memcpy(out + n, "\\u00", 4);
            out[n + 4] = kHex[p[1] >> 4];
            out[n + 5] = kHex[p[1] & 15];
            n += 6;
            p += 2;
        } else if (length == 0 || c < 0x20 || c == 0x7F) {
            out[n++] = '\\';
            if (c == '\n' || c == '\r' || c == '\t') {
                out[n++] = c == '\n' ? 'n' : c == '\r' ? 'r' : 't';
            } else {
                out[n++] = 'x';
                out[n++] = kHex[c >> 4];
                out[n++] = kHex[c & 15];
            }
            ++p;
        } else {
            std::memcpy(out + n, p, length);
            n += length;
            p += length;
        }
    }
    out[n] = '\0';
    return out;
}
// How the rebuilt file came to its name: Taken when the name is no longer what it was when
// the rebuild began (another file came, or the one agreed to was replaced).
enum class Placing { Placed, Taken, Failed };

// ---- The system's side: finding this program, naming, opening and replacing files. ----

#ifdef _WIN32
// Paths are kept in UTF-8 and handed to the wide-character file functions.
constexpr size_t kWidePathMax = 32768;

bool ToWide(const char* path, wchar_t* wide, size_t room) {
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, static_cast<int>(room)) > 0;
}

bool ToUtf8(const wchar_t* wide, char* path, size_t room) {
    return WideCharToMultiByte(CP_UTF8, 0, wide, -1, path, static_cast<int>(room), nullptr, nullptr) > 0;
}

// A stored name that is no UTF-8 came from a system that used its own code page: read it
// in this system's one. Whatever system stored it, the file functions here take UTF-8.
void NameToUtf8(char* name, size_t room, bool) {
    static wchar_t wide[kPathMax];
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0) > 0) {
        return;
    }
    if (MultiByteToWideChar(CP_ACP, 0, name, -1, wide, static_cast<int>(kPathMax)) <= 0 ||
        !ToUtf8(wide, name, room)) {
        name[0] = '\0';
    }
}

// Names Windows refuses or gives another meaning: reserved characters, a trailing dot or
// space, and the device names (CON, NUL, COM1 ...), with any extension.
bool UsableName(const char* name) {
    const size_t n = std::strlen(name);
    if (n == 0 || name[n - 1] == '.' || name[n - 1] == ' ') {
        return false;
    }
    for (const char* p = name; *p != '\0'; ++p) {
        // A name made on Linux may hold a backslash or a colon: here they name a folder or a stream.
        if (static_cast<unsigned char>(*p) < 32 || std::strchr("<>\"|?*\\/:", *p) != nullptr) {
            return false;
        }
    }
    char stem[8] = {};
    size_t i = 0;
    for (; name[i] != '\0' && name[i] != '.' && name[i] != ' '; ++i) {
        if (i + 1 >= sizeof stem) {
            return true;
        }
        stem[i] = static_cast<char>(name[i] & ~0x20);
    }
    static const char* const kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                           "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                           "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    for (const char* device : kDevices) {
        if (std::strcmp(stem, device) == 0) {
            return false;
        }
    }
    return true;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

const char* const kSelfSource = "GetModuleFileNameW";

bool SelfPath(char* path, size_t room) {
    static wchar_t wide[kWidePathMax];
    const DWORD n = GetModuleFileNameW(nullptr, wide, kWidePathMax);
    return n > 0 && n < kWidePathMax && ToUtf8(wide, path, room);
}

FILE* OpenForReading(const char* path) {
    static wchar_t wide[kWidePathMax];
    return ToWide(path, wide, kWidePathMax) ? _wfopen(wide, L"rb") : nullptr;
}

void RemoveFile(const char* path) {
    static wchar_t wide[kWidePathMax];
    if (ToWide(path, wide, kWidePathMax)) {
        DeleteFileW(wide);
    }
}

// The volume and file index of an existing file: two names of one file (letter case, short
// names, links) give the same pair.
bool FileIdentity(const char* path, BY_HANDLE_FILE_INFORMATION& info) {
    static wchar_t wide[kWidePathMax];
    if (!ToWide(path, wide, kWidePathMax)) {
        return false;
    }
    const HANDLE h = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
}

bool Exists(const char* path) {
    static wchar_t wide[kWidePathMax];
    return ToWide(path, wide, kWidePathMax) && GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES;
}

bool SameFile(const char* a, const char* b) {
    BY_HANDLE_FILE_INFORMATION x{};
    BY_HANDLE_FILE_INFORMATION y{};
    return FileIdentity(a, x) && FileIdentity(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

// File names on Windows are compared without regard to case.
bool SameNamePrefix(const char* name, const char* prefix, size_t length) {
    static wchar_t a[kPathMax];
    static wchar_t b[kPathMax];
    if (std::strlen(name) < length) {
        return false;
    }
    const int na =
        MultiByteToWideChar(CP_UTF8, 0, name, static_cast<int>(length), a, static_cast<int>(kPathMax));
    const int nb =
        MultiByteToWideChar(CP_UTF8, 0, prefix, static_cast<int>(length), b, static_cast<int>(kPathMax));
    return na > 0 && nb > 0 && CompareStringOrdinal(a, na, b, nb, TRUE) == CSTR_EQUAL;
}

// Someone at a console who can answer the question.
bool Interactive() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

FILE* CreateTemporary(char* path, size_t room, const char*, const char* outPath) {
    static wchar_t wide[kWidePathMax];
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const unsigned tag = (GetCurrentProcessId() * 7919u + GetTickCount() + attempt * 104729u) % 1000000u;
        const int n = std::snprintf(path, room, "%s.part%06u", outPath, tag);
        if (n < 0 || static_cast<size_t>(n) >= room || !ToWide(path, wide, kWidePathMax)) {
            return nullptr;
        }
        const HANDLE h =
            CreateFileW(wide, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) {
                continue;
            }
            return nullptr;
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
        if (fd < 0) {
            CloseHandle(h);
            DeleteFileW(wide);
            return nullptr;
        }
        FILE* f = _fdopen(fd, "wb");
        if (f == nullptr) {
            _close(fd);
            DeleteFileW(wide);
        }
        return f;
    }
    return nullptr;
}

Placing ReplaceWith(FILE* part, char* partPath, const char*, const char* outPath) {
    static wchar_t from[kWidePathMax];
    static wchar_t to[kWidePathMax];
    return std::fclose(part) == 0 && ToWide(partPath, from, kWidePathMax) &&
                   ToWide(outPath, to, kWidePathMax) &&
                   MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0
               ? Placing::Placed
               : Placing::Failed;
}

// Started by a double-click, the program has a console window of its own that closes the
// moment it ends: keep it open until what it said has been read.
struct ConsoleWindow {
    ConsoleWindow() {
        SetConsoleOutputCP(CP_UTF8);
        std::atexit(PauseIfOwn);
    }
    static void PauseIfOwn() {
        DWORD ids[2];
        if (GetConsoleProcessList(ids, 2) == 1 && Interactive()) {
            std::fflush(stdout);
            std::fprintf(stderr, "\n%s", kPause);
            char line[16];
            std::fgets(line, sizeof line, stdin);
        }
    }
};
const ConsoleWindow g_consoleWindow;
#else
bool IsSeparator(char c) {
    return c == '/';
}

// Any name the conversion left (a name too long once converted is left empty).
bool UsableName(const char* name) {
    return name[0] != '\0';
}

// A name that Windows stored and that is no UTF-8 is in its ANSI code page: read as
// Windows-1252, as Zarnik itself reads it. A name made here keeps its bytes.
void NameToUtf8(char* name, size_t room, bool native) {
    if (native || ValidUtf8(name)) {
        return;
    }
    static const unsigned short kHigh[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                             0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    static char converted[kPathMax * 3];
    size_t n = 0;
    for (const char* p = name; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        const unsigned cp = c >= 0x80 && c <= 0x9F ? kHigh[c - 0x80] : c;
        if (cp < 0x80) {
            converted[n++] = static_cast<char>(cp);
        } else if (cp < 0x800) {
            converted[n++] = static_cast<char>(0xC0 | (cp >> 6));
            converted[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            converted[n++] = static_cast<char>(0xE0 | (cp >> 12));
            converted[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            converted[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    converted[n] = '\0';
    if (n >= room) {
        name[0] = '\0';  // too long for a name: the portions' base name is taken instead
        return;
    }
    std::memcpy(name, converted, n + 1);
}

const char* const kSelfSource = "/proc/self/exe";

bool SelfPath(char* path, size_t room) {
    const ssize_t len = ::readlink("/proc/self/exe", path, room - 1);
    if (len <= 0) {
        return false;
    }
    path[len] = '\0';
    return true;
}

// Opens a portion for reading: only a regular file, and never a wait in the open (a FIFO
// would wait for a writer).
FILE* OpenForReading(const char* path) {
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

// The temporary file's hidden name as the signal handler sees it: set once the file has one.
// A file without a name (O_TMPFILE) needs nothing: the system drops it with the process,
// however the process ends.
char g_partPath[kPathMax + 32];
volatile std::sig_atomic_t g_partReady = 0;

// Ctrl+C, SIGTERM or a closed terminal: the partial file goes, and nothing else is touched.
extern "C" void OnSignal(int signal) {
    if (g_partReady != 0) {
        ::unlink(g_partPath);
    }
    ::_exit(128 + signal);
}

void RemoveFile(const char* path) {
    g_partReady = 0;
    std::remove(path);
}

// What was under the output's name when the person was asked about it (a link is itself):
// a replaced file is replaced only if it is still that one.
struct stat g_existing;
bool g_exists = false;

bool Exists(const char* path) {
    g_exists = ::lstat(path, &g_existing) == 0;
    return g_exists;
}

bool SameFile(const char* a, const char* b) {
    struct stat x {};
    struct stat y {};
    return ::stat(a, &x) == 0 && ::stat(b, &y) == 0 && x.st_ino == y.st_ino && x.st_dev == y.st_dev;
}

bool SameNamePrefix(const char* name, const char* prefix, size_t length) {
    return std::strncmp(name, prefix, length) == 0;
}

bool Interactive() {
    return ::isatty(STDIN_FILENO) != 0;
}

int LinkDescriptor(const char* path, int fd) {
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW);
}

// The file is written without a name where the file system allows it: nothing of it is left,
// whatever ends this program. Elsewhere it gets a hidden name.
FILE* CreateTemporary(char* path, size_t room, const char* folder, const char*) {
    path[0] = '\0';
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&action.sa_mask, signal);
        sigaddset(&blocked, signal);
    }
    // Blocked while the file is made, so that the handler knows whether it has a name.
    sigset_t previous;
    ::sigprocmask(SIG_BLOCK, &blocked, &previous);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
    int fd = ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            std::snprintf(g_partPath, sizeof g_partPath, "%s.ZAR%d-%06d", folder,
                          static_cast<int>(::getpid()), attempt);
            fd = ::open(g_partPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST) {
                break;
            }
        }
        if (fd >= 0) {
            std::snprintf(path, room, "%s", g_partPath);
            g_partReady = 1;
        }
    }
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    return fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
}

bool Same(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Puts the file open as `fd` under `outPath`: a free name only while it is free, a file the
// person agreed to replace only while it is still that file.
Placing Place(int fd, char* partPath, const char* folder, const char* outPath) {
    struct stat st {};
    if (!g_exists) {
        if (partPath[0] == '\0') {
            // A link fails on a taken name.
            return LinkDescriptor(outPath, fd) == 0 ? Placing::Placed
                   : errno == EEXIST                ? Placing::Taken
                                                    : Placing::Failed;
        }
        if (::renameat2(AT_FDCWD, partPath, AT_FDCWD, outPath, RENAME_NOREPLACE) == 0) {
            return Placing::Placed;
        }
        if (errno == EEXIST) {
            return Placing::Taken;
        }
        // No such flag on this file system: a link takes only a free name; without links,
        // the name is looked at just before the rename.
        if (::link(partPath, outPath) == 0) {
            ::unlink(partPath);
            return Placing::Placed;
        }
        if (errno == EEXIST || ::lstat(outPath, &st) == 0) {
            return Placing::Taken;
        }
        return std::rename(partPath, outPath) == 0 ? Placing::Placed : Placing::Failed;
    }
    // The exchange needs the file under a hidden name of its own.
    if (partPath[0] == '\0') {
        for (int attempt = 0; partPath[0] == '\0'; ++attempt) {
            std::snprintf(g_partPath, sizeof g_partPath, "%s.ZAR%d-%06d", folder,
                          static_cast<int>(::getpid()), 100 + attempt);
            if (LinkDescriptor(g_partPath, fd) == 0) {
                std::strcpy(partPath, g_partPath);
                g_partReady = 1;
            } else if (errno != EEXIST || attempt == 100) {
                return Placing::Failed;
            }
        }
    }
    if (::renameat2(AT_FDCWD, partPath, AT_FDCWD, outPath, RENAME_EXCHANGE) != 0) {
        // No exchange on this file system: the file is checked just before the rename.
        if (::lstat(outPath, &st) != 0 || !Same(st, g_existing)) {
            return Placing::Taken;
        }
        return std::rename(partPath, outPath) == 0 ? Placing::Placed : Placing::Failed;
    }
    // The hidden name now holds what was under the output's name.
    if (::lstat(partPath, &st) == 0 && Same(st, g_existing)) {
        ::unlink(partPath);
        return Placing::Placed;
    }
    // Another file came meanwhile: it goes back under its name, untouched. Should that fail,
    // the hidden name is no longer ours to remove.
    if (::renameat2(AT_FDCWD, partPath, AT_FDCWD, outPath, RENAME_EXCHANGE) != 0) {
        partPath[0] = '\0';
        g_partReady = 0;
    }
    return Placing::Taken;
}

Placing ReplaceWith(FILE* part, char* partPath, const char* folder, const char* outPath) {
    // The bits of the first portion (this program's file) without its execute bits, under the
    // umask, and never wider than those of a file it replaces, whose owner it keeps.
    struct stat st {};
    mode_t mode = ::stat("/proc/self/exe", &st) == 0 ? st.st_mode & 0666 : 0666;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
    const int fd = ::dup(::fileno(part));
    bool owned = true;
    if (g_exists && ::stat(outPath, &st) == 0 && S_ISREG(st.st_mode)) {
        mode &= st.st_mode;
        owned = ::geteuid() != 0 || ::fchown(fd, st.st_uid, st.st_gid) == 0;
    }
    // Closed first, so that a failed close never leaves a placed file.
    const Placing placed = std::fclose(part) == 0 && fd >= 0 && owned && ::fchmod(fd, mode) == 0
                               ? Place(fd, partPath, folder, outPath)
                               : Placing::Failed;
    if (placed == Placing::Placed) {
        g_partReady = 0;
    }
    ::close(fd);
    return placed;
}
#endif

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
    std::fprintf(stderr, format, Shown(arg));
    if (s.out != nullptr) {
        std::fclose(s.out);
        s.out = nullptr;
        RemoveFile(s.partPath);
    }
    return 1;
}

bool HasDrive(const char* path) {
    const int letter = path[0] | 0x20;
    return letter >= 'a' && letter <= 'z' && path[1] == ':';
}

// The file's name as rebuilt: the stored path's last component, unless it is unsafe. The same
// rule as Zarnik's own: a path Windows stored (a drive "X:", or a leading '\\') is cut at its
// last '\\' or '/' or its drive's colon; any other path (one made on Linux starts with '/')
// only at its last '/', so a name made there keeps its '\\' and ':'.
void OutputName(const char* stored, const char* base, char* name, size_t room) {
    const bool windows = HasDrive(stored) || stored[0] == '\\';
    const char* last = HasDrive(stored) ? stored + 2 : stored;
    for (const char* p = last; *p != '\0'; ++p) {
        if (*p == '/' || (windows && *p == '\\')) {
            last = p + 1;
        }
    }
    if (*last != '\0' && std::strcmp(last, ".") != 0 && std::strcmp(last, "..") != 0) {
        std::snprintf(name, room, "%s", last);
        NameToUtf8(name, room, stored[0] == '/');
        if (UsableName(name)) {
            return;
        }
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

// The number `name` has as a portion of the set named after `base`, 0 when it is none, by the
// rule Zarnik uses (core/portion_name_rule.h); only the base is compared the system's way.
long long PortionNumberIn(const char* name, const char* base) {
    const size_t baseLength = std::strlen(base);
    if (std::strlen(name) <= baseLength || !SameNamePrefix(name, base, baseLength)) {
        return 0;
    }
    const char* tail = name + baseLength;
    return zarnik::PortionSuffixNumber(tail, std::strlen(tail));
}

// The path of the numbered portion `number` of the set named after `base` in `folder` (which
// ends with a separator), by the same rule. False when it does not fit in `room`.
bool PortionPathIn(const char* folder, const char* base, long long number, char* path, size_t room) {
    char suffix[zarnik::kPortionSuffixRoom];
    zarnik::WritePortionSuffix(number, false, suffix);
    const int n = std::snprintf(path, room, "%s%s%s", folder, base, suffix);
    return n > 0 && static_cast<size_t>(n) < room;
}

#if !STUB_SEALED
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
#endif

#if STUB_SEALED
#include "sealed_portions.inc"
#endif

}  // namespace

int main(int argc, char** argv) {
    static State s;
#if !STUB_SEALED
    static unsigned char buffer[kBlock + kMarkerSize];
#endif
    static char self[kPathMax];
    // --help and --version are answered, never taken for a rebuild; anything else given (a
    // file dropped on the program) is left alone, as it always was.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0)) {
        if (argv[1][2] == 'h') {
            const char* name = argv[0];
            for (const char* p = argv[0]; *p != '\0'; ++p) {
                if (IsSeparator(*p)) {
                    name = p + 1;
                }
            }
            std::printf(kUsage, Shown(name));
#if STUB_SEALED
            std::fputs(kPasswordUsage, stdout);
#endif
        } else {
            std::fputs(kVersion, stdout);
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!SelfPath(self, sizeof self)) {
        std::fprintf(stderr, kNoSelf, kSelfSource);
        return 1;
    }
    const char* slash = self;
    for (const char* p = self; *p != '\0'; ++p) {
        if (IsSeparator(*p)) {
            slash = p;
        }
    }
    std::snprintf(s.folder, sizeof s.folder, "%.*s", static_cast<int>(slash - self + 1), self);
    std::snprintf(s.base, sizeof s.base, "%.*s",
                  static_cast<int>(zarnik::PortionBaseLength(slash + 1, std::strlen(slash + 1))), slash + 1);

    FILE* in = OpenForReading(self);
    if (in == nullptr) {
        std::fprintf(stderr, kNoSelf, Shown(self));
        return 1;
    }
#if STUB_SEALED
    static Sealed set;
    if (std::fseek(in, STUB_SIZE, SEEK_SET) != 0 || std::fgetc(in) != kSealedMarker ||
        std::fseek(in, STUB_SIZE, SEEK_SET) != 0) {
        std::fclose(in);
        std::fputs(kNotSet, stderr);
        return 1;
    }
    static char stored[kPathMax];
    if (const char* fault = OpenSealedSet(in, set, s, stored, sizeof stored)) {
        std::fclose(in);
        sodium_memzero(set.key, sizeof set.key);
        std::fputs(fault, stderr);
        return 1;
    }
    const long long firstData = STUB_SIZE + static_cast<long long>(kHeaderBytes + set.contentsLength);
    if (s.compressed && inflateInit(&s.z) != Z_OK) {
        std::fclose(in);
        std::fputs(kNoMemory, stderr);
        return 1;
    }
#else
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

#endif
    static char name[kPathMax];
    OutputName(stored, s.base, name, sizeof name);
    const int outLength = std::snprintf(s.outPath, sizeof s.outPath, "%s%s", s.folder, name);
    if (outLength < 0 || static_cast<size_t>(outLength) >= sizeof s.outPath) {
        std::fclose(in);
        std::fprintf(stderr, kCreateFail, Shown(name));
        return 1;
    }
    if (Exists(s.outPath)) {
        // Never replace a portion of this set: this very file, or any other name of the set.
        if (PortionNumberIn(name, s.base) != 0 || SameFile(self, s.outPath)) {
            std::fclose(in);
            std::fprintf(stderr, kRefused, Shown(s.outPath));
            return 1;
        }
        if (!Interactive()) {
            std::fclose(in);
            std::fprintf(stderr, kRefused, Shown(s.outPath));
            return 1;
        }
        std::fprintf(stderr, kExists, Shown(s.outPath));
        char answer[16] = {};
        if (std::fgets(answer, sizeof answer, stdin) == nullptr || (answer[0] | 0x20) != kYes) {
            std::fclose(in);
            std::fprintf(stderr, kRefused, Shown(s.outPath));
            return 1;
        }
    }
    std::printf(kRebuilding, Shown(s.outPath));
    std::fflush(stdout);
    s.out = CreateTemporary(s.partPath, sizeof s.partPath, s.folder, s.outPath);
    if (s.out == nullptr) {
        std::fclose(in);
        std::fprintf(stderr, kCreateFail, Shown(s.outPath));
        return 1;
    }

    static char portionName[kPathMax];
    std::snprintf(portionName, sizeof portionName, "%s", self);
#if STUB_SEALED
    for (long long number = 1;; ++number) {
        if (number > 1) {
            in = PortionPathIn(s.folder, s.base, number, portionName, sizeof portionName)
                     ? OpenForReading(portionName)
                     : nullptr;
            if (in == nullptr) {
                sodium_memzero(set.key, sizeof set.key);
                return Fail(s, kMissing, portionName);
            }
        }
        bool last = false;
        const char* fault = ReadSealedPortion(s, set, in, number, firstData, last);
        std::fclose(in);
        if (fault != nullptr) {
            sodium_memzero(set.key, sizeof set.key);
            return Fail(s, fault, fault == kWriteFail ? s.outPath : fault == kDamaged ? "" : portionName);
        }
        if (last) {
            break;
        }
    }
    sodium_memzero(set.key, sizeof set.key);
#else
    for (long long number = 1;; ++number) {
        if (number > 1) {
            in = PortionPathIn(s.folder, s.base, number, portionName, sizeof portionName)
                     ? OpenForReading(portionName)
                     : nullptr;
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
#endif
#if STUB_COMPRESSED
    // (The sealed program rebuilds stored sets too: they have no stream to end.)
    const bool ended = s.zEnded || !s.compressed;
    const bool damaged = s.zFailed;
    if (s.compressed) {
        inflateEnd(&s.z);
    }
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
    const Placing placed = ReplaceWith(s.out, s.partPath, s.folder, s.outPath);
    if (placed != Placing::Placed) {
        s.out = nullptr;
        RemoveFile(s.partPath);
        std::fprintf(stderr, placed == Placing::Taken ? kRefused : kWriteFail, Shown(s.outPath));
        return 1;
    }
    s.out = nullptr;
    std::printf(kDone, Shown(s.outPath), s.written);
    return 0;
}
