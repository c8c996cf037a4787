// A libFuzzer program: ORV_FUZZ_TARGET names the target of fuzz/entries.h it drives.

#include "fuzz/entries.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void (*entry)(const QByteArray&) = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    orv::fuzz::setUpFuzzing(*argc, *argv);
    for (const orv::fuzz::Target& t : orv::fuzz::targets())
        if (std::strcmp(t.name, ORV_FUZZ_TARGET) == 0)
            entry = t.run;
    return entry ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The array borrows libFuzzer's buffer without copying it, and no terminating zero is promised
    // after the data. An entry must therefore copy whatever it wants to keep beyond this call.
    entry(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
