// SPDX-License-Identifier: MIT
// The few C library functions that the static Linux self-rebuilder takes from here instead of
// from the C library it is linked with. Every byte of the program is paid for out of the first
// portion's room, and the library's general versions are large for what the program needs:
// its printf brings floating-point formatting and a table of system messages, its malloc an
// allocator made for long-running programs, and zlib's checksums come with tables for speed.
// Linked in front of the libraries, these definitions are the ones the program uses.
//
// Formatting covers the C conversions for text and whole numbers (d i u o x X c s p %, the
// flags - 0 + space #, a width, a precision, '*' for either, and the length modifiers hh h l
// ll j z t); a floating-point conversion takes its argument and is written as it stands in the
// format. The allocator hands out blocks of a fixed arena and keeps freed blocks for reuse:
// the program holds its inflate state, its window and two open files at a time.
//
// With LEAN_RUNTIME_TEST the functions keep names of their own, for a test beside the host's
// C library.

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#ifdef LEAN_RUNTIME_TEST
#define LEAN_NAME(name) lean_##name
#else
#define LEAN_NAME(name) name
#endif

namespace {

// Where formatted text goes: a buffer of a given room, or a stream through a small buffer of
// its own, so that one message reaches the stream in one write.
struct Sink {
    char* text = nullptr;  // snprintf's buffer
    std::size_t room = 0;  // its size, the terminating NUL included
    std::FILE* stream = nullptr;
    char pending[256];
    std::size_t held = 0;
    std::size_t count = 0;  // everything formatted so far
    bool failed = false;
};

void Flush(Sink& sink) {
    if (sink.held > 0 && std::fwrite(sink.pending, 1, sink.held, sink.stream) != sink.held) {
        sink.failed = true;
    }
    sink.held = 0;
}

void Put(Sink& sink, char c) {
    if (sink.stream != nullptr) {
        if (sink.held == sizeof sink.pending) {
            Flush(sink);
        }
        sink.pending[sink.held++] = c;
    } else if (sink.count + 1 < sink.room) {
        sink.text[sink.count] = c;
    }
    ++sink.count;
}

void PutRepeated(Sink& sink, char c, int n) {
    for (; n > 0; --n) {
        Put(sink, c);
    }
}

enum class Length { Int, Char, Short, Long, LongLong, IntMax, Size, PtrDiff };

// One conversion: its sign or prefix, its digits or text, padded to the width.
void PutField(Sink& sink, const char* prefix, const char* body, std::size_t bodyLength, int zeros, int width,
              bool left, bool zeroPad) {
    const int used = static_cast<int>(std::strlen(prefix) + bodyLength) + zeros;
    const int pad = width > used ? width - used : 0;
    if (!left && !zeroPad) {
        PutRepeated(sink, ' ', pad);
    }
    for (const char* p = prefix; *p != '\0'; ++p) {
        Put(sink, *p);
    }
    PutRepeated(sink, '0', zeros + (!left && zeroPad ? pad : 0));
    for (std::size_t i = 0; i < bodyLength; ++i) {
        Put(sink, body[i]);
    }
    if (left) {
        PutRepeated(sink, ' ', pad);
    }
}

int Format(Sink& sink, const char* format, std::va_list args) {
    for (const char* f = format; *f != '\0'; ++f) {
        if (*f != '%') {
            Put(sink, *f);
            continue;
        }
        const char* start = f++;
        bool left = false;
        bool zeroPad = false;
        bool plus = false;
        bool space = false;
        bool alternate = false;
        for (;; ++f) {
            if (*f == '-') {
                left = true;
            } else if (*f == '0') {
                zeroPad = true;
            } else if (*f == '+') {
                plus = true;
            } else if (*f == ' ') {
                space = true;
            } else if (*f == '#') {
                alternate = true;
            } else {
                break;
            }
        }
        int width = 0;
        if (*f == '*') {
            width = va_arg(args, int);
            if (width < 0) {
                left = true;
                width = width == INT_MIN ? INT_MAX : -width;
            }
            ++f;
        } else {
            for (; *f >= '0' && *f <= '9'; ++f) {
                width = width * 10 + (*f - '0');
            }
        }
        int precision = -1;
        if (*f == '.') {
            ++f;
            if (*f == '*') {
                precision = va_arg(args, int);
                ++f;
            } else {
                precision = 0;
                for (; *f >= '0' && *f <= '9'; ++f) {
                    precision = precision * 10 + (*f - '0');
                }
            }
            if (precision < 0) {
                precision = -1;  // a negative precision is taken as none
            }
        }
        Length length = Length::Int;
        if (*f == 'h') {
            length = f[1] == 'h' ? Length::Char : Length::Short;
            f += f[1] == 'h' ? 2 : 1;
        } else if (*f == 'l') {
            length = f[1] == 'l' ? Length::LongLong : Length::Long;
            f += f[1] == 'l' ? 2 : 1;
        } else if (*f == 'j') {
            length = Length::IntMax;
            ++f;
        } else if (*f == 'z') {
            length = Length::Size;
            ++f;
        } else if (*f == 't') {
            length = Length::PtrDiff;
            ++f;
        } else if (*f == 'L') {
            ++f;
        }
        const char conversion = *f;
        if (conversion == '\0') {
            // A format that ends inside a conversion: what there is of it stands as written.
            for (const char* p = start; p < f; ++p) {
                Put(sink, *p);
            }
            break;
        }
        switch (conversion) {
            case '%':
                Put(sink, '%');
                break;
            case 'c': {
                const char c = static_cast<char>(va_arg(args, int));
                PutField(sink, "", &c, 1, 0, width, left, false);
                break;
            }
            case 's': {
                const char* s = va_arg(args, const char*);
                if (s == nullptr) {
                    s = "(null)";
                }
                std::size_t n = 0;
                while ((precision < 0 || n < static_cast<std::size_t>(precision)) && s[n] != '\0') {
                    ++n;
                }
                PutField(sink, "", s, n, 0, width, left, false);
                break;
            }
            case 'd':
            case 'i':
            case 'u':
            case 'o':
            case 'x':
            case 'X':
            case 'p': {
                const bool isSigned = conversion == 'd' || conversion == 'i';
                std::uintmax_t value = 0;
                bool negative = false;
                if (conversion == 'p') {
                    value = reinterpret_cast<std::uintptr_t>(va_arg(args, void*));
                } else if (isSigned) {
                    std::intmax_t v = 0;
                    switch (length) {
                        case Length::Char:
                            v = static_cast<signed char>(va_arg(args, int));
                            break;
                        case Length::Short:
                            v = static_cast<short>(va_arg(args, int));
                            break;
                        case Length::Int:
                            v = va_arg(args, int);
                            break;
                        case Length::Long:
                            v = va_arg(args, long);
                            break;
                        case Length::LongLong:
                            v = va_arg(args, long long);
                            break;
                        case Length::IntMax:
                            v = va_arg(args, std::intmax_t);
                            break;
                        case Length::Size:
                            v = va_arg(args, std::ptrdiff_t);
                            break;
                        case Length::PtrDiff:
                            v = va_arg(args, std::ptrdiff_t);
                            break;
                    }
                    negative = v < 0;
                    value = negative ? 0 - static_cast<std::uintmax_t>(v) : static_cast<std::uintmax_t>(v);
                } else {
                    switch (length) {
                        case Length::Char:
                            value = static_cast<unsigned char>(va_arg(args, unsigned));
                            break;
                        case Length::Short:
                            value = static_cast<unsigned short>(va_arg(args, unsigned));
                            break;
                        case Length::Int:
                            value = va_arg(args, unsigned);
                            break;
                        case Length::Long:
                            value = va_arg(args, unsigned long);
                            break;
                        case Length::LongLong:
                            value = va_arg(args, unsigned long long);
                            break;
                        case Length::IntMax:
                            value = va_arg(args, std::uintmax_t);
                            break;
                        case Length::Size:
                            value = va_arg(args, std::size_t);
                            break;
                        case Length::PtrDiff:
                            value = va_arg(args, std::size_t);
                            break;
                    }
                }
                const unsigned base = conversion == 'o' ? 8 : conversion == 'u' || isSigned ? 10 : 16;
                const char* digitSet = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
                char digits[24];
                std::size_t n = 0;
                // A zero with a precision of zero is written as no digits at all.
                if (value != 0 || precision != 0 || conversion == 'p') {
                    do {
                        digits[sizeof digits - 1 - n++] = digitSet[value % base];
                        value /= base;
                    } while (value != 0);
                }
                const char* body = digits + sizeof digits - n;
                const char* prefix = negative ? "-" : plus && isSigned ? "+" : space && isSigned ? " " : "";
                const bool hexPrefix =
                    conversion == 'p' || (alternate && (conversion == 'x' || conversion == 'X') && n > 0 &&
                                          !(n == 1 && body[0] == '0'));
                if (hexPrefix) {
                    prefix = conversion == 'X' ? "0X" : "0x";
                }
                int zeros = precision > static_cast<int>(n) ? precision - static_cast<int>(n) : 0;
                if (alternate && conversion == 'o' && zeros == 0 && (n == 0 || body[0] != '0')) {
                    zeros = 1;  // the octal form starts with a 0
                }
                PutField(sink, prefix, body, n, zeros, width, left, zeroPad && precision < 0);
                break;
            }
            case 'e':
            case 'E':
            case 'f':
            case 'F':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                (void)va_arg(args, double);
                [[fallthrough]];
            default:
                for (const char* p = start; p <= f; ++p) {
                    Put(sink, *p);
                }
                break;
        }
    }
    if (sink.stream != nullptr) {
        Flush(sink);
    } else if (sink.room > 0) {
        sink.text[sink.count < sink.room ? sink.count : sink.room - 1] = '\0';
    }
    if (sink.failed || sink.count > INT_MAX) {
        errno = sink.failed ? errno : EOVERFLOW;
        return -1;
    }
    return static_cast<int>(sink.count);
}

// The arena: allocated blocks carry their size in front of them; freed blocks wait on a list,
// and a request takes the first one large enough before the arena's unused end.
constexpr std::size_t kArenaSize = 256 * 1024;
constexpr std::size_t kAlign = 16;
struct alignas(kAlign) Block {
    std::size_t size;  // the room behind this header
    Block* next;       // on the list of freed blocks
};
alignas(kAlign) unsigned char g_arena[kArenaSize];
std::size_t g_used = 0;
Block* g_freed = nullptr;

int DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const int lower = c | 0x20;
    return lower >= 'a' && lower <= 'z' ? lower - 'a' + 10 : 99;
}

}  // namespace

extern "C" {

int LEAN_NAME(vfprintf)(std::FILE* stream, const char* format, std::va_list args) {
    Sink sink;
    sink.stream = stream;
    return Format(sink, format, args);
}

int LEAN_NAME(fprintf)(std::FILE* stream, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int n = LEAN_NAME(vfprintf)(stream, format, args);
    va_end(args);
    return n;
}

int LEAN_NAME(vprintf)(const char* format, std::va_list args) {
    return LEAN_NAME(vfprintf)(stdout, format, args);
}

int LEAN_NAME(printf)(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int n = LEAN_NAME(vfprintf)(stdout, format, args);
    va_end(args);
    return n;
}

int LEAN_NAME(vsnprintf)(char* text, std::size_t room, const char* format, std::va_list args) {
    Sink sink;
    sink.text = text;
    sink.room = room;
    return Format(sink, format, args);
}

int LEAN_NAME(snprintf)(char* text, std::size_t room, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int n = LEAN_NAME(vsnprintf)(text, room, format, args);
    va_end(args);
    return n;
}

void* LEAN_NAME(malloc)(std::size_t size) {
    const std::size_t rounded = (size + kAlign - 1) & ~(kAlign - 1);
    if (size == 0 || rounded < size) {
        return size == 0 ? LEAN_NAME(malloc)(1) : nullptr;
    }
    for (Block** link = &g_freed; *link != nullptr; link = &(*link)->next) {
        Block* block = *link;
        if (block->size >= rounded) {
            *link = block->next;
            return block + 1;
        }
    }
    if (rounded > kArenaSize - g_used - sizeof(Block) || g_used + sizeof(Block) > kArenaSize) {
        errno = ENOMEM;
        return nullptr;
    }
    auto* block = reinterpret_cast<Block*>(g_arena + g_used);
    block->size = rounded;
    g_used += sizeof(Block) + rounded;
    return block + 1;
}

void LEAN_NAME(free)(void* pointer) {
    if (pointer != nullptr) {
        Block* block = static_cast<Block*>(pointer) - 1;
        block->next = g_freed;
        g_freed = block;
    }
}

void* LEAN_NAME(calloc)(std::size_t count, std::size_t size) {
    if (size != 0 && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    void* pointer = LEAN_NAME(malloc)(count * size);
    if (pointer != nullptr) {
        std::memset(pointer, 0, count * size);
    }
    return pointer;
}

void* LEAN_NAME(realloc)(void* pointer, std::size_t size) {
    if (pointer == nullptr) {
        return LEAN_NAME(malloc)(size);
    }
    const Block* block = static_cast<Block*>(pointer) - 1;
    if (size <= block->size) {
        return pointer;
    }
    void* moved = LEAN_NAME(malloc)(size);
    if (moved != nullptr) {
        std::memcpy(moved, pointer, block->size);
        LEAN_NAME(free)(pointer);
    }
    return moved;
}

long long LEAN_NAME(strtoll)(const char* text, char** end, int base) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] | 0x20) == 'x' && DigitValue(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p[0] == '0' ? 8 : 10;
    }
    if (base < 2 || base > 36) {
        if (end != nullptr) {
            *end = const_cast<char*>(text);
        }
        errno = EINVAL;
        return 0;
    }
    // The magnitude is gathered as unsigned, up to the limit of the result's sign.
    const unsigned long long limit = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1
                                              : static_cast<unsigned long long>(LLONG_MAX);
    unsigned long long value = 0;
    bool overflow = false;
    const char* digits = p;
    for (; DigitValue(*p) < base; ++p) {
        const auto digit = static_cast<unsigned long long>(DigitValue(*p));
        if (value > (limit - digit) / static_cast<unsigned long long>(base)) {
            overflow = true;
        } else {
            value = value * static_cast<unsigned long long>(base) + digit;
        }
    }
    if (end != nullptr) {
        *end = const_cast<char*>(p == digits ? text : p);
    }
    if (overflow) {
        errno = ERANGE;
        return negative ? LLONG_MIN : LLONG_MAX;
    }
    return negative ? static_cast<long long>(0 - value) : static_cast<long long>(value);
}

}  // extern "C"

#if defined(LEAN_ZLIB) || defined(LEAN_RUNTIME_TEST)
// zlib's checksums, small: inflate checks a zlib stream's Adler-32 and would check a gzip
// stream's CRC-32, which this program never reads (it asks for a zlib stream). zlib's own come
// with unrolled loops and some 12 KB of tables.
extern "C" unsigned long LEAN_NAME(adler32)(unsigned long adler, const unsigned char* data, unsigned length) {
    if (data == nullptr) {
        return 1;
    }
    constexpr unsigned long kModulus = 65521;
    // 5552 bytes are the most that the sums take before they could pass 32 bits.
    constexpr unsigned kRun = 5552;
    unsigned long a = adler & 0xFFFF;
    unsigned long b = (adler >> 16) & 0xFFFF;
    while (length > 0) {
        unsigned n = length < kRun ? length : kRun;
        length -= n;
        for (; n > 0; --n) {
            a += *data++;
            b += a;
        }
        a %= kModulus;
        b %= kModulus;
    }
    return (b << 16) | a;
}

extern "C" unsigned long LEAN_NAME(crc32)(unsigned long crc, const unsigned char* data, unsigned length) {
    if (data == nullptr) {
        return 0;
    }
    crc = ~crc & 0xFFFFFFFFul;
    while (length-- > 0) {
        crc ^= *data++;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320ul & (0ul - (crc & 1)));
        }
    }
    return ~crc & 0xFFFFFFFFul;
}
#endif
