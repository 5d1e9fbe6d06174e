#include "core/zlib_inflater.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace zarnik {

struct ZlibInflater::State {
    z_stream stream{};
    bool ready = false;
    bool ended = false;
};

ZlibInflater::ZlibInflater() : m_state(std::make_unique<State>()) {
    // inflateInit reads the zlib header itself; the Adler-32 trailer is checked at the end.
    m_state->ready = inflateInit(&m_state->stream) == Z_OK;
}

ZlibInflater::~ZlibInflater() {
    if (m_state->ready) {
        inflateEnd(&m_state->stream);
    }
}

void ZlibInflater::SetInput(const void* data, std::size_t size) {
    // zlib only reads the input; its field is not const-qualified.
    m_state->stream.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data));
    m_state->stream.avail_in = static_cast<uInt>(std::min<std::size_t>(size, UINT_MAX));
}

std::size_t ZlibInflater::InputLeft() const {
    return m_state->stream.avail_in;
}

ZlibInflater::Status ZlibInflater::Inflate(void* out, std::size_t capacity, std::size_t& produced) {
    produced = 0;
    if (!m_state->ready) {
        return Status::Failed;
    }
    if (m_state->ended) {
        return Status::End;
    }
    z_stream& s = m_state->stream;
    s.next_out = static_cast<Bytef*>(out);
    s.avail_out = static_cast<uInt>(std::min<std::size_t>(capacity, UINT_MAX));
    const int rc = inflate(&s, Z_NO_FLUSH);
    produced = std::min<std::size_t>(capacity, UINT_MAX) - s.avail_out;
    switch (rc) {
        case Z_OK:
        case Z_BUF_ERROR:  // no progress possible without more input or room
            return Status::Ok;
        case Z_STREAM_END:
            m_state->ended = true;
            return Status::End;
        case Z_MEM_ERROR:
            return Status::Failed;
        default:  // Z_DATA_ERROR, Z_NEED_DICT, Z_STREAM_ERROR
            return Status::DataError;
    }
}

}  // namespace zarnik
