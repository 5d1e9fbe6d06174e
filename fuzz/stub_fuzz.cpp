// SPDX-License-Identifier: MIT
// The self-rebuilder's own reader, compiled from its source into this target: the header
// fields it reads from the fuzzer's bytes, and the name it gives the rebuilt file from them,
// which must be safe whatever the header holds, and Zarnik's own. Its main() reads the
// program's own file and keeps its state for one run only, so the rebuild loop itself is run
// as a program by the stub tests and tests/faults instead.

#include <cstdio>

#include "fuzz_support.h"

#define main ZarnikStubMain
#include "rebuilder.cpp"
#undef main

using zarnik::fuzz::IsSafeName;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    FILE* in = ::fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    FUZZ_CHECK(in != nullptr);
    static char stored[kPathMax];
    char sizeText[32];
    const bool fields = ReadField(in, stored, sizeof stored) && ReadField(in, sizeText, sizeof sizeText);
    const long consumed = std::ftell(in);
    std::fclose(in);
    if (!fields) {
        return 0;
    }
    // A field read is whole, without the field end byte, and within its room.
    FUZZ_CHECK(std::strlen(stored) < sizeof stored && std::strlen(sizeText) < sizeof sizeText);
    FUZZ_CHECK(std::strchr(stored, 0x1A) == nullptr && std::strchr(sizeText, 0x1A) == nullptr);
    FUZZ_CHECK(consumed == static_cast<long>(std::strlen(stored) + std::strlen(sizeText) + 2));

    // The program's own name, as the system could spell it, gives the portion base name: up
    // to and including its last dot.
    std::string program;
    for (std::size_t i = static_cast<std::size_t>(consumed); i < size && program.size() < 255; ++i) {
        if (data[i] != '/' && data[i] != '\0') {
            program.push_back(static_cast<char>(data[i]));
        }
    }
    const std::string base = zarnik::PortionBaseName(program);

    static char name[kPathMax];
    OutputName(stored, base.c_str(), name, sizeof name);
    FUZZ_CHECK(IsSafeName(name));
    // Zarnik names the rebuilt file alike, for every name whose UTF-8 form fits the program's
    // room for a path.
    if (std::strlen(stored) < kPathMax / 3) {
        FUZZ_CHECK(zarnik::SafeOutputName(stored, base) == name);
    }
    return 0;
}
