// The cost of a search over the largest record, 10000 bytes of text: the
// scan alone, and a whole R that finds nothing (scan, bottom row and the
// two-second message, whose time passes at once here) on the stand-in PC.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "document/document_image.h"
#include "document/line_index.h"
#include "platform/machine.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "search/find.h"
#include "viewer/input_field.h"

namespace {

// A full record: prose lines with style codes, tabs and links, up to the
// last byte, so that a search that finds nothing passes over every one.
DocumentImage& largestRecord() {
    static DocumentImage d;
    std::string t = "p\tThe largest record\r";
    const std::string line = "The reader \x06" "finds\x05 words here,\twith a link \x0F" "12 and a style \x03" "mark\x04.\r";
    while (t.size() + line.size() <= kTextSize - 2) t += line;
    while (t.size() < kTextSize - 2) t += 'x';
    t += "\r ";
    std::memcpy(d.text, t.data(), kTextSize);
    d.textLength[0] = uint8_t(kTextSize & 0xFF);
    d.textLength[1] = uint8_t(kTextSize >> 8);
    d.markerLength = 5;
    std::memcpy(d.marker, "ZZZZZ", 5);
    d.barColour = kDefaultColours[0];
    d.textColour = kDefaultColours[1];
    d.styleColour = kDefaultColours[2];
    return d;
}

ViewerState& indexed() {
    static ViewerState s;
    s = ViewerState{};
    s.text.bytes = largestRecord().text;
    buildLineIndex(s, kTextSize);
    return s;
}

void setFindText(ViewerState& s, const char* text) {
    findText = PString(text);
    findUpper = findText;
    for (unsigned i = 1; i <= findUpper.length; i++) findUpper.at(i) = findCase(findUpper.at(i));
    s.findLength = findText.length;
}

// An absent text, and one whose first characters match all over the text.
void scanLargest(benchmark::State& state, const char* text) {
    ViewerState& s = indexed();
    setFindText(s, text);
    for (auto _ : state) {
        s.scanPos = s.bodyStart;
        s.matchIndex = 1;
        s.searching = true;
        scanForMatch(s);
        benchmark::DoNotOptimize(s.scanPos);
    }
    if (!s.searching) state.SkipWithError("the text was found");
    state.SetBytesProcessed(int64_t(state.iterations()) * (s.lastPos - s.bodyStart + 1));
}

void BM_ScanLargestRecord_Absent(benchmark::State& state) { scanLargest(state, "absent words"); }
void BM_ScanLargestRecord_NearMisses(benchmark::State& state) { scanLargest(state, "the reader finds words there"); }

// The stand-in PC with nothing behind it: waits end at once.
class QuietHost : public PcHost {
public:
    void waitForInput() override {}
    void sleep(uint32_t) override {}
    [[noreturn]] void exit(int) override { std::abort(); }
};

void BM_RepeatNotFound(benchmark::State& state) {
    static QuietHost host;
    pcReset(PcConfig{}, &host);
    consoleInit();
    initScreen();
    ViewerState& s = indexed();
    findText = PString("absent words");
    fieldStatus = 1;
    for (auto _ : state) findCommand(s, true);
    benchmark::DoNotOptimize(s.scanPos);
}

} // namespace

BENCHMARK(BM_ScanLargestRecord_Absent);
BENCHMARK(BM_ScanLargestRecord_NearMisses);
BENCHMARK(BM_RepeatNotFound);
BENCHMARK_MAIN();
