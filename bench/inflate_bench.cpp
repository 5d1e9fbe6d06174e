// SPDX-License-Identifier: MIT
// Throwaway measurement, not part of the build: inflate speed of zlib against ISA-L's igzip on
// the same zlib streams, fed as the rebuild reads them (163,840 bytes at a time) into a
// 256 KiB output buffer, the Adler-32 checked by each library.
//   g++ -O2 -std=c++20 bench/inflate_bench.cpp -o /tmp/inflate_bench -lz -lisal
//   /tmp/inflate_bench [MIB [RUNS]]      (text from /usr/include, default 64 MiB, 5 runs)
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// Both inflaters take input in pieces of kRead bytes and write over the same kOut-byte buffer
// again and again, so the inflated data is counted but never kept or compared.
constexpr std::size_t kRead = 163840;
constexpr std::size_t kOut = 256 * 1024;

// Joins the headers into a seed, then repeats the seed and cuts it to exactly `size` bytes.
// Directory order is unspecified, so the text can differ between machines.
std::string Text(std::size_t size) {
    std::string seed;
    for (const auto& e : std::filesystem::recursive_directory_iterator(
             "/usr/include", std::filesystem::directory_options::skip_permission_denied)) {
        // Tested before a file is added, so the seed can pass 64 MiB by up to one whole file.
        if (seed.size() > (64u << 20)) {
            break;
        }
        if (e.is_regular_file() && e.path().extension() == ".h") {
            std::ifstream in(e.path(), std::ios::binary);
            seed.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    std::string out;
    while (out.size() < size) {
        out += seed;
    }
    out.resize(size);
    return out;
}

std::string Deflate(const std::string& data, int level) {
    // `size` goes into compress2 as the room available, here the worst case, and comes back as the
    // length written, which the resize then cuts to.
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              data.size(), level);
    out.resize(size);
    return out;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Returns the bytes inflated, or 0 on any failure (the trailer included).
std::size_t InflateZlib(const std::string& stream, std::vector<unsigned char>& out) {
    // Zeroed allocator fields make inflateInit use zlib's default allocation.
    z_stream z{};
    inflateInit(&z);
    std::size_t total = 0;
    int rc = Z_OK;
    for (std::size_t at = 0; at < stream.size() && rc != Z_STREAM_END; at += kRead) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data() + at));
        z.avail_in = static_cast<uInt>(std::min(kRead, stream.size() - at));
        // One input piece can fill the output buffer many times. A full buffer may mean more
        // output is waiting inside zlib, so the loop goes on even with no input left.
        do {
            z.next_out = out.data();
            z.avail_out = kOut;
            rc = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR only means no progress was possible, as when the previous call used the
            // last input and exactly filled the buffer. It adds 0 to the total, and the next piece
            // continues the stream.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                inflateEnd(&z);
                return 0;
            }
            total += kOut - z.avail_out;
        } while (rc != Z_STREAM_END && (z.avail_in > 0 || z.avail_out == 0));
    }
    inflateEnd(&z);
    // A stream cut short runs out of pieces without reaching Z_STREAM_END and so counts as a
    // failure.
    return rc == Z_STREAM_END ? total : 0;
}

// Same loop as InflateZlib, except that the end of the stream shows in block_state, not in the
// return code. The state is a plain local, so there is no end call.
std::size_t InflateIsal(const std::string& stream, std::vector<unsigned char>& out) {
    inflate_state s{};
    isal_inflate_init(&s);
    s.crc_flag = ISAL_ZLIB;  // reads the zlib header, checks the Adler-32 trailer
    std::size_t total = 0;
    for (std::size_t at = 0; at < stream.size() && s.block_state != ISAL_BLOCK_FINISH; at += kRead) {
        s.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(stream.data() + at));
        s.avail_in = static_cast<uint32_t>(std::min(kRead, stream.size() - at));
        do {
            s.next_out = out.data();
            s.avail_out = kOut;
            if (isal_inflate(&s) != ISAL_DECOMP_OK) {
                return 0;
            }
            total += kOut - s.avail_out;
        } while (s.block_state != ISAL_BLOCK_FINISH && (s.avail_in > 0 || s.avail_out == 0));
    }
    return s.block_state == ISAL_BLOCK_FINISH ? total : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    std::vector<std::pair<const char*, std::string>> inputs;
    inputs.emplace_back("text", Text(mib << 20));
    std::string noise(mib << 20, '\0');
    // The fixed seed gives the same bytes on every run, and a whole number of MiB divides evenly
    // into the 8-byte steps.
    std::mt19937_64 random(1);
    for (std::size_t i = 0; i + 8 <= noise.size(); i += 8) {
        const std::uint64_t v = random();
        std::memcpy(noise.data() + i, &v, 8);
    }
    inputs.emplace_back("random", std::move(noise));
    std::vector<unsigned char> out(kOut);
    std::printf("%-8s %5s %9s %10s %10s %7s\n", "data", "level", "stream MB", "zlib MB/s", "isal MB/s",
                "ratio");
    for (const auto& [name, data] : inputs) {
        for (const int level : {1, 6, 9}) {
            if (std::string(name) == "random" && level != 1) {
                continue;  // stored blocks at every level
            }
            const std::string stream = Deflate(data, level);
            std::vector<double> z, i;
            for (int r = 0; r < runs; ++r) {
                // The timed span covers the decoder's setup as well as the inflating.
                auto t = std::chrono::steady_clock::now();
                if (InflateZlib(stream, out) != data.size()) {
                    std::puts("zlib failed");
                    return 1;
                }
                z.push_back(Seconds(t));
                t = std::chrono::steady_clock::now();
                if (InflateIsal(stream, out) != data.size()) {
                    std::puts("isal failed");
                    return 1;
                }
                i.push_back(Seconds(t));
            }
            std::sort(z.begin(), z.end());
            std::sort(i.begin(), i.end());
            // Speeds count inflated bytes in units of 1e6, so 64 MiB is about 67.1 MB.
            const double mb = static_cast<double>(data.size()) / 1e6;
            // The median after sorting: index 2 of 5 runs. An even count takes the upper middle
            // one, index 2 of 4.
            const double zm = z[z.size() / 2], im = i[i.size() / 2];
            // The ratio is zlib's time over ISA-L's: 0.2 s against 0.1 s prints 2.00x, and above 1
            // means ISA-L was faster.
            std::printf("%-8s %5d %9.1f %10.0f %10.0f %6.2fx\n", name, level,
                        static_cast<double>(stream.size()) / 1e6, mb / zm, mb / im, zm / im);
        }
    }
    return 0;
}
