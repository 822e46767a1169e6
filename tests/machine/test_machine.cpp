/*
 * Drives a program body with scripted input and records what it does. Keys are queued in groups
 * before a run; the PC layer then calls back into the machine, which hands over one group per
 * wait, logs sleeps without really sleeping, and counts writes. An exit or a wait with no group
 * left unwinds the program by an exception, which call turns into a RunResult. Screen, cursor and
 * bell readings come from the shared PC state, so read them before another machine runs.
 */
#include "tests/machine/test_machine.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>


namespace {

struct ProgramExit {
    int code;
};
struct KeysExhausted {};

} // namespace

// The cast to uint8_t keeps a character above 0x7F from sign-extending over the high byte; 'A'
// gives 0x1041.
uint16_t keys::ascii(char ch) {
    // Scan codes do not matter to the viewer for plain keys; the key loop
    // reads the character byte.
    return uint16_t(0x1000 | uint8_t(ch));
}

std::vector<uint16_t> keys::typed(const std::string& text) {
    std::vector<uint16_t> k;
    for (char c : text) k.push_back(ascii(c));
    return k;
}

std::vector<uint16_t> keys::times(int n, uint16_t key) { return std::vector<uint16_t>(size_t(n), key); }

std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each call adds a group of its own, so the program must wait again before it gets the next key.
TestMachine& TestMachine::type(uint16_t word) {
    groups_.push_back({Key{word, false}});
    return *this;
}

TestMachine& TestMachine::type(const std::string& text) {
    for (char ch : text) type(keys::ascii(ch));
    return *this;
}

TestMachine& TestMachine::typeAhead(std::vector<uint16_t> words) {
    std::vector<Key> group;
    // The CtrlBreak word is only a mark here: waitForInput tests the flag first and never pushes
    // the word as a key.
    for (uint16_t w : words) group.push_back(Key{w, w == keys::CtrlBreak});
    groups_.push_back(group);
    return *this;
}

TestMachine& TestMachine::resize(int rows) {
    groups_.push_back({Key{0, false, rows}});
    return *this;
}

TestMachine& TestMachine::ctrlBreak() {
    groups_.push_back({Key{0, true}});
    return *this;
}

ScratchDir::ScratchDir() {
#ifdef _WIN32
    // No mkdtemp: a random name, made only when it is new.
    static std::random_device seed;
    for (int tries = 0; path_.empty(); tries++) {
        if (tries == 100) std::abort();
        auto candidate = std::filesystem::temp_directory_path() / ("ravelin-test-" + std::to_string(seed()));
        std::error_code failed;
        // create_directory returns false for a directory that already exists, so a name in use
        // leads to another try and is never shared.
        if (std::filesystem::create_directory(candidate, failed)) path_ = candidate.string();
    }
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "ravelin-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
    // afterwards.
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
#endif
}

ScratchDir::~ScratchDir() {
    // With an error_code, a failed removal is reported there instead of thrown out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TestMachine::fileBytes(const std::string& name) const {
    // A file that can't be opened reads as an empty string; fileExists tells a missing file from
    // an empty one.
    std::ifstream in(name.size() && name[0] == '/' ? name : path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TestMachine::fileExists(const std::string& name) const {
    return std::filesystem::exists(name.size() && name[0] == '/' ? name : path(name));
}

void TestMachine::writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(name.size() && name[0] == '/' ? name : path(name), std::ios::binary);
    out << bytes;
}

std::vector<uint32_t> TestMachine::printerWrites() const {
    std::vector<uint32_t> sizes;
    for (const PcEvent& e : events)
        if (e.kind == PcEventKind::PrinterWrite) sizes.push_back(e.value);
    return sizes;
}

TestMachine& TestMachine::typeAfterWrites(size_t n, uint16_t word) {
    keysAtWrites_.push_back({n, word});
    return *this;
}

RunResult TestMachine::runProcedure(const std::function<void()>& body) {
    // config keeps bare pointers into these strings, so they must stay unchanged while the program
    // runs.
    config.commandTail = commandLine.c_str();
    printerSetting_ = printer.empty() ? path("printed") : printer;
    config.printer = printerFromEnvironment ? nullptr : printerSetting_.c_str();
    config.fileRoot = dir().c_str();
    writes_ = 0;
    bottomRowAtWrites.clear();
    pcReset(config, this);
    // Cleared after pcReset, so nothing observed during the reset counts as an event of the run.
    events.clear();
    delays.clear();
    bottomRowAtDelay.clear();
    bottomAttrAtDelay.clear();
    // The groups themselves are kept, so a second run types the same keys again from the first.
    nextGroup_ = 0;
    return call(body);
}

RunResult TestMachine::call(const std::function<void()>& step) {
    try {
        step();
    } catch (const ProgramExit& e) {
        return RunResult{e.code};
    } catch (const KeysExhausted&) {
        return RunResult{};
    }
    return RunResult{0}; // a step that returns counts as ending with exit code 0
}

void TestMachine::waitForInput() {
    idleWaits++;
    // nextGroup_ stays put when this throws, so keys typed after a run reach the program at the
    // next call.
    if (nextGroup_ >= groups_.size()) throw KeysExhausted{};
    for (const Key& k : groups_[nextGroup_]) {
        if (k.resizeRows) pcDisplayResized(k.resizeRows);
        else if (k.ctrlBreak) pcPressBreak();
        else pcPushKey(k.word);
    }
    nextGroup_++;
}

void TestMachine::sleep(uint32_t ms) {
    delays.push_back(ms);
    bottomRowAtDelay.push_back(rowText(pc.rows));
    bottomAttrAtDelay.push_back(cell(1, pc.rows).attr);
}

void TestMachine::exit(int code) { throw ProgramExit{code}; }

void TestMachine::observe(const PcEvent& e) {
    if (e.kind == PcEventKind::PrinterWrite || e.kind == PcEventKind::FileWrite) {
        writes_++;
        // The count has already gone up, so n = 1 fires on the first write and n = 0 never does.
        // This works whether or not recordEvents is on.
        for (const auto& [n, word] : keysAtWrites_)
            if (n == writes_) {
                bottomRowAtWrites.push_back(rowText(pc.rows));
                pcPushKey(word);
            }
    }
    if (recordEvents) events.push_back(e);
}

Cell TestMachine::cell(int column, int row) const {
    const uint8_t* mem = pcVideo(pcActiveSegment());
    // Two bytes per cell, character then attribute: with 80 columns, row 2, column 1 starts at
    // byte 160.
    size_t at = (size_t(row - 1) * kScreenColumns + size_t(column - 1)) * 2;
    return Cell{mem[at], mem[at + 1]};
}

std::string TestMachine::rowText(int row) const { return rowText(row, 1, 80); }

std::string TestMachine::highlightedText() const {
    std::string shown;
    // Pieces are joined with no separator, even across rows, and rows below 24 are left out on
    // taller screens.
    for (int row = 2; row <= 24; row++)
        for (int column = 1; column <= 80; column++)
            if (cell(column, row).attr == 0x70) shown += char(cell(column, row).ch);
    return shown;
}

std::string TestMachine::screenImage(int rows) const {
    std::string image;
    for (int row = 1; row <= rows; row++)
        for (int column = 1; column <= 80; column++) {
            Cell c = cell(column, row);
            image += char(c.ch);
            image += char(c.attr);
        }
    return image;
}

std::string TestMachine::rowText(int row, int column, int width) const {
    std::string s;
    for (int c = column; c < column + width; c++) s += char(cell(c, row).ch);
    return s;
}
