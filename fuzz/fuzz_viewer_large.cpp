// The viewer on a large record (document/large_record.h) made from any
// text, with its figures and first index entries then overwritten from the
// input as a damaged or hostile record would hold them, and any bytes after
// the text where the creator's anchors' list stands. A record that
// largeRecordCheck passes is shown with any keys; nothing is read outside
// it (it lives on the heap, exactly its size), and the invariants hold as
// for any record.
#include <cstring>

#include "document/large_record.h"
#include "fuzz/viewer_fuzz.h"

constexpr size_t kKeysAtMost = 48;
constexpr size_t kTailAtMost = 96;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    fuzzing::CheckingMachine m = fuzzing::freshMachine();
    fuzzing::configure(m, data[0], data[1]);
    size_t textBytes = size_t(data[2] | data[3] << 8);
    const uint8_t damage = data[4];
    data += 5;
    size -= 5;
    if (textBytes > size) textBytes = size;
    std::string built = makeLargeRecord(std::string(reinterpret_cast<const char*>(data), textBytes) + "\r ");
    data += textBytes;
    size -= textBytes;
    // What a creator may put after the text (an anchors' list), as any bytes.
    if (damage & 16) {
        const size_t tail = size < kTailAtMost ? size : kTailAtMost;
        built.append(reinterpret_cast<const char*>(data), tail);
        data += tail;
        size -= tail;
    }

    uint8_t* record = new uint8_t[built.size()];
    std::memcpy(record, built.data(), built.size());
    // Each bit of `damage` lets the next input bytes stand in a field.
    auto take = [&](size_t at, size_t n) {
        for (size_t k = 0; k < n && size > 0; k++, data++, size--) record[at + k] = *data;
    };
    if (damage & 1) take(8, 4);   // textLength
    if (damage & 2) take(12, 4);  // lineCount
    if (damage & 4) take(16, 1);  // indexShift
    if (damage & 8) take(20, 16); // the first four index entries
    if (largeRecordCheck(record, built.size()) == LargeFault::None) {
        // A short key script: each key redraws and checks the whole screen,
        // and the record's text, not the keys' number, is what this target
        // is after.
        fuzzing::typeKeys(m, data, size < kKeysAtMost ? size : kKeysAtMost);
        fuzzing::runAndCheck(m, record, built.size());
    }
    delete[] record;
    return 0;
}
