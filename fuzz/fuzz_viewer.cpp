// The viewer on any well-formed record and any keys. The input's text is
// made well-formed as ravelin would refuse it otherwise: lines broken before
// they pass 80 columns, at most 6998 body lines, 9998 bytes, then a final
// line end and the one blank. ravelin's own check must agree.
#include "fuzz/viewer_fuzz.h"
#include "ravelin/document_text.h"

namespace {

std::string wellFormed(const uint8_t* data, size_t n) {
    std::string t;
    ColumnCounter counter;
    int columns = 0;
    int lines = 0; // line ends so far
    bool header = n > 0 && isHeaderFlag(data[0]);
    int maxLineEnds = header ? 6999 : 6998;
    for (size_t i = 0; i < n && t.size() < kTextSize - 3; i++) {
        uint8_t ch = data[i] == '\n' ? LineEnd : data[i];
        if (ch != LineEnd) {
            ColumnCounter next = counter;
            int c = next.add(ch);
            if (columns + c > 80) ch = LineEnd, i--;
            else counter = next, columns += c;
        }
        if (ch == LineEnd) {
            if (lines + 1 == maxLineEnds) break;
            lines++;
            columns = 0;
            counter.newLine();
        }
        t += char(ch);
    }
    if (t.empty() || uint8_t(t.back()) != LineEnd) t += char(LineEnd);
    return t + ' ';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    fuzzing::CheckingMachine m = fuzzing::freshMachine();
    fuzzing::configure(m, data[0], data[1]);
    uint8_t bar = data[0];
    size_t textBytes = size_t(data[2]) * 64 + data[3];
    data += 4;
    size -= 4;
    if (textBytes > size) textBytes = size;

    std::string text = wellFormed(data, textBytes);
    Diagnostics ds;
    checkText(DocumentText{text, placesInText(text)}, "fuzz", ds);
    if (hasErrors(ds)) std::abort(); // the maker above and ravelin disagree
    DocumentImage record = makeRecord(text, bar, kDefaultColours[1], kDefaultColours[2]);

    fuzzing::typeKeys(m, data + textBytes, size - textBytes);
    fuzzing::runAndCheck(m, record);
    return 0;
}
