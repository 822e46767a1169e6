// The test machine: the stand-in PC driven by a test. A test picks the
// adapter, rows, command line and the keys a person would type; runs the
// program to its exit (or until it waits for a key no one types); and reads
// back cells, cursor, BIOS calls, ports, delays, bells and the exit code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/document_image.h"
#include "platform/machine.h"

// One key a person types: a BIOS key word, or Ctrl-Break.
struct Key {
    uint16_t word = 0;
    bool ctrlBreak = false;
    int resizeRows = 0; // not a key: the display changes to this many rows
};

// Keys a test types besides the PC's own key words (platform/pc.h).
namespace keys {
constexpr uint16_t CtrlBreak = 0xFFFF; // in typeAhead: Ctrl-Break at that point
uint16_t ascii(char ch); // the key word a plain character key gives
std::vector<uint16_t> typed(const std::string& text); // each character's key word
std::vector<uint16_t> times(int n, uint16_t key);      // one key n times
} // namespace keys
// One sequence of key words, then another.
std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b);

struct Cell {
    uint8_t ch, attr;
};

struct RunResult {
    std::optional<int> exitCode; // empty: the program waits for a key
    bool waiting() const { return !exitCode; }
};

// A directory of its own for each machine: its files and its printer.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class TestMachine : public PcHost {
public:
    PcConfig config;
    std::string commandLine;
    bool recordEvents = false;
    // "LPT1": empty, the file "printed" in the machine's directory; otherwise a
    // path or "|command" as RAVELIN_LPT1 takes them.
    std::string printer;
    bool printerFromEnvironment = false; // "LPT1" as the environment says

    // The machine's directory, where relative file names are opened.
    const std::string& dir() const { return dir_->path(); }
    std::string path(const std::string& name) const { return dir() + "/" + name; }
    std::string printerBytes() const { return fileBytes("printed"); }
    std::string fileBytes(const std::string& name) const; // a relative name is in dir()
    bool fileExists(const std::string& name) const;
    void writeFile(const std::string& name, const std::string& bytes) const;
    // Sizes of the write operations "LPT1" received (recordEvents on).
    std::vector<uint32_t> printerWrites() const;
    // A key typed when the program has made n write operations to files or
    // the printer: typed in the middle of a print job.
    TestMachine& typeAfterWrites(size_t n, uint16_t word);
    std::vector<std::string> bottomRowAtWrites; // the bottom row when each of those keys came

    // Keys typed one per wait of the program.
    TestMachine& type(uint16_t word);
    TestMachine& type(const std::string& text);
    // Keys typed all at once, at the next wait: they queue up as typed ahead.
    TestMachine& typeAhead(std::vector<uint16_t> words);
    TestMachine& ctrlBreak();
    // At that wait the display changes to `rows` rows, and no key comes.
    TestMachine& resize(int rows);

    // Runs the document program that shows record, from the values of a
    // fresh image (defined with the system, in document_runs.cpp).
    RunResult run(const DocumentImage& record);
    // The same with a large record's bytes (document/large_record.h), which
    // must outlive the run.
    RunResult runLarge(const std::string& record);
    // Runs one procedure of the system on the machine instead of a whole
    // program: the machine is reset as for run, then body is called. The
    // body sets up whatever program-wide state it relies on. A body that
    // returns counts as ending with exit code 0.
    RunResult runProcedure(const std::function<void()>& body);
    // Calls into the program after a run, as its own code would, without
    // resetting the machine, until it ends or waits again.
    RunResult call(const std::function<void()>& step);

    // After a run.
    Cell cell(int column, int row) const;          // 1-based, the shown page
    std::string rowText(int row) const;            // 80 characters as bytes
    std::string screenImage(int rows = 25) const;  // every cell of rows 1..rows: character, attribute
    std::string rowText(int row, int column, int width) const;
    // The characters of the text rows (2..24) drawn in the highlight (0x70),
    // in reading order: a selected link's words, a chosen entry's.
    std::string highlightedText() const;
    uint8_t rowAttr(int row, int column) const { return cell(column, row).attr; }
    int cursorColumn() const { return pc.cursorColumn + 1; }
    int cursorRow() const { return pc.cursorRow + 1; }
    bool cursorVisible() const { return pcCursorVisible(); }
    std::vector<PcEvent> events;
    std::vector<uint32_t> delays;
    // What the bottom row showed at each delay, as characters and attributes.
    std::vector<std::string> bottomRowAtDelay;
    std::vector<uint8_t> bottomAttrAtDelay; // attribute of column 1
    unsigned bells() const { return pc.bells; }
    size_t keysLeft() const { return pc.keyCount; }
    int idleWaits = 0;

    // PcHost
    void waitForInput() override;
    void sleep(uint32_t ms) override;
    [[noreturn]] void exit(int code) override;
    void observe(const PcEvent& e) override;

private:
    std::vector<std::vector<Key>> groups_;
    size_t nextGroup_ = 0;
    std::shared_ptr<ScratchDir> dir_ = std::make_shared<ScratchDir>();
    std::string printerSetting_;
    size_t writes_ = 0;
    std::vector<std::pair<size_t, uint16_t>> keysAtWrites_;
};

// Defined with the system, in document_runs.cpp.
// Builds a record from text bytes (as the record holds them) and colours.
DocumentImage makeRecord(const std::string& text, uint8_t bar = kDefaultColours[0],
                         uint8_t textColour = kDefaultColours[1], uint8_t style = kDefaultColours[2]);
// The large record of a text (as the record holds it, ending in a LineEnd
// and a blank), whatever its size.
std::string makeLargeRecord(const std::string& text, uint8_t bar = kDefaultColours[0],
                            uint8_t textColour = kDefaultColours[1], uint8_t style = kDefaultColours[2]);
// A text of `lines` body lines "Line n", with the given header line.
std::string numberedLines(int lines, const std::string& header = "p\tTitle");
