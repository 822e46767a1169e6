// Printing the largest record to a file in one pass: 10000 text bytes of
// short lines, tabs and style codes, from the key P to the closed file.
#include <benchmark/benchmark.h>

#include <string>

#include "tests/machine/test_machine.h"

namespace {

std::string largestText() {
    std::string t = "f\tThe largest record\r";
    int n = 1;
    while (t.size() < 9990) {
        std::string line = "Line " + std::to_string(n++) + "\t\x06" "bold\x05 text\r";
        if (t.size() + line.size() > 9999) break;
        t += line;
    }
    return t + " ";
}

void PrintLargestRecordToFile(benchmark::State& state) {
    DocumentImage record = makeRecord(largestText());
    for (auto _ : state) {
        TestMachine m;
        for (char c : std::string("PFWY")) m.type(keys::ascii(c));
        m.type(keys::Enter);
        RunResult r = m.run(record);
        if (!r.waiting() || m.fileBytes("OUTFILE").empty()) state.SkipWithError("the job did not finish");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(PrintLargestRecordToFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
