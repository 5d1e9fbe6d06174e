// SPDX-License-Identifier: MIT
#include "core/sealed/secret.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace zarnik::sealed {

// Keeps passwords and other secret bytes in memory allocated by libsodium and fills them from a
// descriptor or a file. SecretBytes owns one such allocation, and Password keeps a length over a
// buffer of fixed size. A read clears the password, appends block by block, drops one final line
// end and only then checks the length limit. A read that fails or runs too long leaves the
// password empty.
bool SodiumReady() {
    // sodium_init may be called from several threads; it returns 1 once already done.
    static const bool ready = ::sodium_init() >= 0;
    return ready;
}

SecretBytes::SecretBytes(std::size_t size) : m_size(size) {
    if (!SodiumReady()) {
        throw std::bad_alloc();
    }
    // A size of 0 still allocates one byte, so a constructed object has a non-null pointer while
    // size() reports 0.
    m_data = static_cast<unsigned char*>(::sodium_malloc(size == 0 ? 1 : size));
    if (m_data == nullptr) {
        throw std::bad_alloc();
    }
    ::sodium_memzero(m_data, size == 0 ? 1 : size);
}

SecretBytes::~SecretBytes() {
    // sodium_free wipes the bytes before it gives the pages back.
    if (m_data != nullptr) {
        ::sodium_free(m_data);
    }
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept : m_data(other.m_data), m_size(other.m_size) {
    // The source gives up its pointer, or both destructors would free the same memory.
    other.m_data = nullptr;
    other.m_size = 0;
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    // Without this test a self-move would free the very block it then keeps.
    if (this != &other) {
        if (m_data != nullptr) {
            ::sodium_free(m_data);
        }
        m_data = other.m_data;
        m_size = other.m_size;
        other.m_data = nullptr;
        other.m_size = 0;
    }
    return *this;
}

// Room for one line end beyond the longest password, which ReadPasswordFrom then takes away.
Password::Password() : m_bytes(kMaxBytes + 2) {}

bool Password::Append(const char* bytes, std::size_t size) {
    // m_length never exceeds the buffer size, so the subtraction cannot wrap. With 1026 bytes of
    // room, 1024 password bytes plus "\r\n" just fit.
    if (size > m_bytes.size() - m_length) {
        return false;
    }
    for (std::size_t i = 0; i < size; ++i) {
        m_bytes.data()[m_length + i] = static_cast<unsigned char>(bytes[i]);
    }
    m_length += size;
    return true;
}

void Password::DropFinalLineEnd() {
    // "ab\r\n" goes from length 4 to 3 to 2, and the dropped bytes are zeroed. A "\r" without a
    // "\n" after it stays part of the password.
    if (m_length > 0 && m_bytes.data()[m_length - 1] == '\n') {
        m_bytes.data()[--m_length] = 0;
        if (m_length > 0 && m_bytes.data()[m_length - 1] == '\r') {
            m_bytes.data()[--m_length] = 0;
        }
    }
}

void Password::Clear() {
    ::sodium_memzero(m_bytes.data(), m_bytes.size());
    m_length = 0;
}

bool Password::SameAs(const Password& other) const {
    return m_length == other.m_length && ::sodium_memcmp(m_bytes.data(), other.m_bytes.data(), m_length) == 0;
}

PasswordRead ReadPasswordFrom(int fd, Password& password) {
    password.Clear();
    // Read straight into guarded memory through a small buffer that is wiped after each use.
    unsigned char buffer[256];
    PasswordRead result = PasswordRead::Ok;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            result = PasswordRead::Failed;
            break;
        }
        if (n == 0) {
            break;
        }
        if (!password.Append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n))) {
            result = PasswordRead::TooLong;
            break;
        }
    }
    ::sodium_memzero(buffer, sizeof buffer);
    if (result != PasswordRead::Ok) {
        password.Clear();
        return result;
    }
    password.DropFinalLineEnd();
    // Append lets up to 1026 bytes in, so 1025 bytes without a line end get this far and are
    // refused here.
    if (password.Size() > Password::kMaxBytes) {
        password.Clear();
        return PasswordRead::TooLong;
    }
    return PasswordRead::Ok;
}

PasswordRead ReadPasswordFile(const std::filesystem::path& path, Password& password) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return PasswordRead::Failed;
    }
    const PasswordRead result = ReadPasswordFrom(fd, password);
    // close may change errno, which callers read to learn why the read failed.
    const int error = errno;
    ::close(fd);
    errno = error;
    return result;
}

void FillRandom(unsigned char* data, std::size_t size) {
    SodiumReady();
    ::randombytes_buf(data, size);
}

}  // namespace zarnik::sealed
