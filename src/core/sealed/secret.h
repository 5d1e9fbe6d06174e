// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace zarnik::sealed {

// Whether libsodium is ready (sodium_init, once per process). Every other call of this folder
// asks it first; false only where the library could not start (no source of randomness).
bool SodiumReady();

// Bytes that must never reach a core file, the swap or a log: libsodium's guarded memory
// (sodium_malloc: locked where the system allows, left out of core dumps, guard pages around
// it), wiped when freed. Move-only.
class SecretBytes {
public:
    SecretBytes() = default;
    // Throws std::bad_alloc when the guarded memory cannot be had.
    explicit SecretBytes(std::size_t size);
    ~SecretBytes();
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    unsigned char* data() { return m_data; }
    const unsigned char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
};

// A password as the person typed it: its bytes, at most kMaxBytes, in guarded memory.
class Password {
public:
    static constexpr std::size_t kMaxBytes = 1024;

    Password();
    // Adds bytes at the end; false (and nothing added) beyond kMaxBytes and a line end. Whoever
    // reads a password checks Size() once its line end is gone.
    bool Append(const char* bytes, std::size_t size);
    // Takes one final line end away ("\n" or "\r\n"): a password file or a piped line ends with
    // one that is not part of the password.
    void DropFinalLineEnd();
    void Clear();
    bool Empty() const { return m_length == 0; }
    std::size_t Size() const { return m_length; }
    const unsigned char* Bytes() const { return m_bytes.data(); }
    // Compares in constant time.
    bool SameAs(const Password& other) const;

private:
    SecretBytes m_bytes;
    std::size_t m_length = 0;
};

enum class PasswordRead { Ok, TooLong, Failed };
// Reads a password from `fd` to its end (a pipe, a file), one final line end dropped. The
// descriptor is neither closed nor seeked. errno tells the cause of Failed.
PasswordRead ReadPasswordFrom(int fd, Password& password);
// The same from the regular file at `path`.
PasswordRead ReadPasswordFile(const std::filesystem::path& path, Password& password);

// Fills `size` bytes with unpredictable ones (salts, set ids).
void FillRandom(unsigned char* data, std::size_t size);

}  // namespace zarnik::sealed
