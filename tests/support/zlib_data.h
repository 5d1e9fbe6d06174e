// SPDX-License-Identifier: MIT
#pragma once

#include <zlib.h>

#include <string>

namespace zarnik::test {

// `data` as one zlib stream, made by zlib itself: what a compressed set's stream holds.
inline std::string Deflate(const std::string& data, int level = Z_DEFAULT_COMPRESSION) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), level);
    out.resize(size);
    return out;
}

}  // namespace zarnik::test
