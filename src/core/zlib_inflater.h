#pragma once

#include <cstddef>
#include <memory>

namespace zarnik {

// One zlib stream (RFC 1950) being inflated: input is handed in piece by piece, output
// taken out into the caller's buffer. Errors come back as values.
class ZlibInflater {
public:
    enum class Status {
        Ok,         // progress made, or more input needed
        End,        // the stream ended and its check value matched
        DataError,  // the data is not a valid zlib stream, or its check value differs
        Failed,     // the library could not start or ran out of memory
    };

    ZlibInflater();
    ~ZlibInflater();
    ZlibInflater(const ZlibInflater&) = delete;
    ZlibInflater& operator=(const ZlibInflater&) = delete;

    // The next input; it must stay valid until InputLeft() is 0.
    void SetInput(const void* data, std::size_t size);
    std::size_t InputLeft() const;
    // Inflates into `out`; `produced` is the number of bytes placed there.
    Status Inflate(void* out, std::size_t capacity, std::size_t& produced);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace zarnik
