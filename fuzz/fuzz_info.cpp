// `ravelin info` on any file: a program image that is truncated, oversized
// or hostile (damaged markers, lengths, texts), or any source. It prints
// or refuses; it never reads outside the file. Run with -close_fd_mask=3.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ravelin/commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    SourceOptions options;
    if (data[0] & 1) options.from = SourceForm::Cp437;
    options.strict = data[0] & 2;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    int code = infoOfBytes(bytes, "fuzz", options);
    if (code != 0 && code != 1) __builtin_trap();
    return 0;
}
