// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace zarnik {

// An open file: closed when the object goes out of scope. Every operation reports
// failure as a value; nothing here throws.
class File {
public:
    enum class Mode { Read, ReadWrite, CreateTruncate };

    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens the file; CreateTruncate creates it or empties an existing one. Read and ReadWrite
    // open only a regular file, and never wait in the open (a FIFO, a device, a folder or a
    // socket is refused at once).
    bool Open(const std::filesystem::path& path, Mode mode);
    // Takes ownership of a descriptor that is already open.
    void Adopt(int fd);
    bool IsOpen() const { return m_fd >= 0; }
    // Closes the file; false when the system reported an error on close.
    bool Close();

    // Reads up to `size` bytes; returns the count (0 at the end) or -1 on failure.
    std::int64_t Read(void* data, std::size_t size);
    // Reads until `size` bytes are in or the file ends; -1 on failure.
    std::int64_t ReadFull(void* data, std::size_t size);
    // Writes all bytes; false on any failure, a short write included.
    bool Write(const void* data, std::size_t size);
    // Writes `head` and then `data`, in one call to the system where it takes them whole.
    bool Write(const void* head, std::size_t headSize, const void* data, std::size_t size);
    bool Seek(std::int64_t offset);
    std::int64_t Position() const;
    // Size of the open file, or -1.
    std::int64_t Size() const;
    // The size a Read or ReadWrite open found, without asking the system again; -1 for a file
    // created, adopted or closed. A file may change after its open: the reads tell.
    std::int64_t SizeAtOpen() const { return m_sizeAtOpen; }
    int Descriptor() const { return m_fd; }
    // The system's error number of the last open, read or write that failed (0 if none).
    int Error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
    std::int64_t m_sizeAtOpen = -1;
};

}  // namespace zarnik
