// The large record: its head as written and checked, its sparse index as the
// viewer reads it, and whole program runs over a text of a million lines and
// one of the largest size, to its last line and its last byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/control_codes.h"
#include "document/large_record.h"
#include "document/line_index.h"
#include "program/key_loop.h"
#include "tests/machine/test_machine.h"

namespace {

using namespace keys;

// `lines` body lines "0000001 …", each of `width` bytes (words, then dots;
// its LineEnd not counted), under `header`; the last line is its number and
// "zebraquill", and line 1 links to lines 50000 and 99999 when there are
// that many.
std::string longText(unsigned lines, unsigned width, const std::string& header = "f\tLong") {
    static const char* words[] = {"alpha", "bravo", "delta", "echo", "golf", "kilo", "lima"};
    std::string t = header.empty() ? "" : header + "\r";
    t.reserve(t.size() + size_t(lines) * (width + 1) + 2);
    char number[16];
    for (unsigned i = 1; i <= lines; i++) {
        std::snprintf(number, sizeof number, "%07u", i);
        std::string line = number;
        if (i == 1 && lines >= 99999) line += " to 1\x0f" "50000 and 2\x0f" "99999";
        for (unsigned k = i; line.size() + 6 <= width; k = k * 7 + 3) line += std::string(" ") + words[k % 7];
        if (line.size() < width) line += std::string(width - line.size(), '.');
        if (i == lines) line = std::string(number) + " zebraquill";
        t += line + "\r";
    }
    return t + " ";
}

// The 0-based offsets where each body line starts, and after them the
// trailing blank's: what the sparse index must give.
std::vector<size_t> lineStarts(const std::string& text) {
    std::vector<size_t> starts;
    size_t p = isHeaderFlag(uint8_t(text[0])) ? text.find('\r') + 1 : 0;
    starts.push_back(p);
    for (size_t at = text.find('\r', p); at != std::string::npos; at = text.find('\r', at + 1))
        starts.push_back(at + 1);
    return starts;
}

const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(LargeRecord, TheSparseIndexGivesEveryLineItsStart) {
    struct Case {
        const char* what;
        std::string text;
        uint8_t shift;
    } cases[] = {
        {"a header line alone", "p\tTitle\r ", 0},
        {"no header line", "a\rbb\r\tc\r ", 0},
        {"6999 lines: every start in the table", longText(6999, 9, "#\tT"), 0},
        {"7000 lines: every other start", longText(7000, 9), 1},
        {"a million lines", longText(1000000, 16), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string record = makeLargeRecord(c.text);
        ASSERT_EQ(largeRecordFault(bytesOf(record), record.size()), nullptr);
        const LargeRecordFigures f = largeFigures(bytesOf(record));
        const std::vector<size_t> starts = lineStarts(c.text);
        EXPECT_EQ(f.textLength, c.text.size());
        EXPECT_EQ(f.lineCount, starts.size() - 1);
        EXPECT_EQ(f.indexShift, c.shift);

        documentVars = DocumentVars{};
        ViewerState s;
        s.text.bytes = largeText(bytesOf(record));
        buildLargeLineIndex(s, bytesOf(record), record.size());
        EXPECT_EQ(s.bodyStart, starts[0] + 1);
        EXPECT_EQ(s.lastPos, c.text.size() - 1);
        // Every line of the small texts; the first and last blocks and a
        // stride through the others of the large one.
        for (LineNumber n = 1; n <= f.lineCount + 1; n = n < 600 || n + 600 > f.lineCount ? n + 1 : n + 997) {
            ASSERT_EQ(lineStartOf(s, n), starts[n - 1] + 1) << "line " << n;
            if (n > f.lineCount) continue;
            ASSERT_EQ(lineHolding(s, TextPosition(starts[n - 1] + 1)), n) << "line " << n;
            ASSERT_EQ(lineHolding(s, TextPosition(starts[n])), n) << "line " << n << ", its LineEnd";
        }
    }
}

TEST(LargeRecord, ADamagedRecordIsToldFromASoundOne) {
    const std::string text = longText(20000, 12);
    const std::string sound = makeLargeRecord(text);
    ASSERT_EQ(largeRecordFault(bytesOf(sound), sound.size()), nullptr);
    auto le32 = [](std::string& r, size_t at, uint32_t v) {
        for (int k = 0; k < 4; k++) r[at + size_t(k)] = char(v >> (8 * k));
    };
    struct Case {
        const char* what;
        void (*damage)(std::string&, decltype(le32)&);
    } cases[] = {
        {"its marker", [](std::string& r, decltype(le32)&) { r[3] = 'x'; }},
        {"cut short", [](std::string& r, decltype(le32)&) { r.resize(r.size() - 1); }},
        {"cut inside its head", [](std::string& r, decltype(le32)&) { r.resize(kLargeHeadSize - 1); }},
        {"a text length of 1", [](std::string& r, decltype(le32)& put) { put(r, 8, 1); }},
        {"a text length over 32 MiB", [](std::string& r, decltype(le32)& put) { put(r, 8, kLargeTextMax + 1); }},
        {"no final LineEnd", [](std::string& r, decltype(le32)&) { r[r.size() - 2] = 'x'; }},
        {"a shift too small for its lines", [](std::string& r, decltype(le32)&) { r[16] = char(r[16] - 1); }},
        {"a shift over 31", [](std::string& r, decltype(le32)&) { r[16] = 40; }},
        {"the first entry not the body", [](std::string& r, decltype(le32)& put) { put(r, 20, 1); }},
        {"an entry going back", [](std::string& r, decltype(le32)& put) { put(r, 20 + 4 * 3, 5); }},
        {"the last entry past the text",
         [](std::string& r, decltype(le32)& put) { put(r, 20 + 4 * 5000, uint32_t(r.size())); }},
    };
    for (const Case& c : cases) {
        std::string damaged = sound;
        c.damage(damaged, le32);
        EXPECT_NE(largeRecordFault(bytesOf(damaged), damaged.size()), nullptr) << c.what;
    }
}

// The index's edges: 2^shift * 7000 - 1 lines use all 7000 entries at that
// shift, 2^shift * 7000 lines need one more (the creator takes the next
// shift; a record that keeps this one is refused, or the viewer would fill
// one entry past its table), and an entry may not repeat the one before.
TEST(LargeRecord, TheIndexIsCheckedAtItsEdges) {
    auto le32 = [](std::string& r, size_t at, uint32_t v) {
        for (int k = 0; k < 4; k++) r[at + size_t(k)] = char(v >> (8 * k));
    };
    const std::string full = makeLargeRecord(longText(13999, 4));
    EXPECT_EQ(largeRecordCheck(bytesOf(full), full.size()), LargeFault::None);
    EXPECT_EQ(largeFigures(bytesOf(full)).indexShift, 1);
    EXPECT_EQ(largeIndexEntriesUsed(13999, 1), kLargeIndexEntries);

    std::string over = makeLargeRecord(longText(14000, 4));
    EXPECT_EQ(largeRecordCheck(bytesOf(over), over.size()), LargeFault::None);
    EXPECT_EQ(largeFigures(bytesOf(over)).indexShift, 2);
    over[16] = 1;
    EXPECT_EQ(largeRecordCheck(bytesOf(over), over.size()), LargeFault::IndexDoesNotFit);
    std::string none = makeLargeRecord(longText(7000, 4));
    none[16] = 0;
    EXPECT_EQ(largeRecordCheck(bytesOf(none), none.size()), LargeFault::IndexDoesNotFit);

    for (size_t j : {size_t(1), size_t(2), size_t(3499), kLargeIndexEntries - 1}) {
        SCOPED_TRACE(j);
        std::string repeated = full;
        le32(repeated, 20 + 4 * j, largeIndexEntry(bytesOf(full), j - 1));
        EXPECT_EQ(largeRecordCheck(bytesOf(repeated), repeated.size()), LargeFault::IndexDamaged);
    }
}

// The digits a link reads, one rule for the creator and the viewer: five,
// or in a large record as many as its line count has.
TEST(LargeRecord, ALinkReadsFiveDigitsOrAsManyAsTheLargeRecordsLinesHave) {
    struct Case {
        bool large;
        LineNumber lines;
        unsigned digits;
    } cases[] = {
        {false, 6998, 5}, {true, 7000, 5},   {true, 9999, 5},     {true, 10000, 5},      {true, 99999, 5},
        {true, 100000, 6}, {true, 999999, 6}, {true, 1000000, 7}, {true, 0xFFFFFFFFu, 10},
    };
    for (const Case& c : cases) EXPECT_EQ(linkTargetDigits(c.large, c.lines), c.digits) << c.lines;
}

// A program run on a large record, with the keys typed one per wait.
struct LargeRun {
    TestMachine m;
    std::string record;
    // Text colours unlike the highlight, so that it shows.
    LargeRun(const std::string& text, const std::vector<uint16_t>& keys) : record(makeLargeRecord(text, 0x9B, 0x17)) {
        for (uint16_t k : keys) m.type(k);
        EXPECT_TRUE(m.runLarge(record).waiting());
    }
    std::string row(int r) const {
        std::string s = m.rowText(r);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    std::string status() const { return m.rowText(25).substr(0, 7) + "|" + m.rowText(25, 72, 8); }
};

// Line n as the page and a file show it: link markers hidden with their digits.
std::string lineOf(const std::string& text, const std::vector<size_t>& starts, LineNumber n) {
    std::string line = text.substr(starts[n - 1], starts[n] - starts[n - 1] - 1);
    for (size_t mark; (mark = line.find(char(LinkMark))) != std::string::npos;) {
        size_t digits = line.find_first_not_of("0123456789", mark + 1);
        line.erase(mark, (digits == std::string::npos ? line.size() : digits) - mark);
    }
    return line;
}

TEST(LargeRecordRuns, AMillionLinesFromTheFirstToTheLast) {
    const std::string text = longText(1000000, 16);
    const std::vector<size_t> starts = lineStarts(text);
    const std::string last = lineOf(text, starts, 1000000);
    ASSERT_EQ(last.substr(last.size() - 10), "zebraquill");
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        LineNumber top;      // the line on row 2
        const char* status;  // the bottom row's state and line number
    } cases[] = {
        {"the first page", {}, 1, " More..|      23"},
        {"End", {End}, 1000000 - 22, " End   | 1000000"},
        {"End, PgUp", {End, PgUp}, 1000000 - 44, " More..|  999978"},
        {"End, Up, Home", {End, Up, Home}, 1, " More..|      23"},
        {"a find whose only match is on the last line", {ascii('F')}, 1000000 - 10, " End   | 1000012"},
        {"Alt-2, a link to line 99999", {alt(2)}, 99999, " More..|  100021"},
        {"1 on the first page, its menu pick", {ascii('1')}, 50000, " More..|   50022"},
        {"PgDn 3 times", {PgDn, PgDn, PgDn}, 67, " More..|      89"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint16_t> keys = c.keys;
        if (keys.size() == 1 && keys[0] == ascii('F'))
            for (char ch : std::string("zebraquill\r")) keys.push_back(ch == '\r' ? Enter : ascii(ch));
        LargeRun run(text, keys);
        EXPECT_EQ(run.row(1), "        Long");
        for (int row = 2; row <= 24; row++) {
            const LineNumber n = c.top + LineNumber(row) - 2;
            EXPECT_EQ(run.row(row), n <= 1000000 ? lineOf(text, starts, n).substr(0, 80) : "") << "row " << row;
        }
        EXPECT_EQ(run.status(), c.status);
    }
    // The match on the last line is drawn in the highlight, where it stands.
    LargeRun found(text, {ascii('F'), ascii('z'), ascii('e'), ascii('b'), ascii('r'), ascii('a'), ascii('q'),
                          ascii('u'), ascii('i'), ascii('l'), ascii('l'), Enter});
    const int column = int(last.size()) - 9, row = 12;
    ASSERT_EQ(found.m.rowText(row, column, 10), "zebraquill");
    EXPECT_NE(found.m.rowAttr(row, column), found.m.rowAttr(row, column - 1));
    EXPECT_EQ(found.m.rowAttr(row, column), found.m.rowAttr(row, column + 9));
    // The status line's bar stops short of an eight-digit number.
    EXPECT_EQ(found.m.rowText(25, 65, 7), "c:quit ");

    // A display grown to 40 rows at the end: the same top line, the rows
    // below the last line blank.
    TestMachine grown;
    const std::string record = makeLargeRecord(text);
    grown.type(End).resize(40).type(Down);
    ASSERT_TRUE(grown.runLarge(record).waiting());
    EXPECT_EQ(grown.rowText(2).substr(0, 16), lineOf(text, starts, 1000000 - 22));
    EXPECT_EQ(grown.rowText(24).substr(0, 18), last);
    EXPECT_EQ(grown.rowText(25), std::string(80, ' '));
    EXPECT_EQ(grown.rowText(40, 72, 8), " 1000015");
}

// A large record's key bar is the standard one while its line number fits
// the four columns that bar leaves; only a wider number gets the shorter
// bar (25 rows: 9974 lines end at 9998, 9975 at 10000).
TEST(LargeRecordRuns, TheKeyBarIsTheStandardOneWhereTheNumberFits) {
    const std::string standard = " More.. <P>rint, <F>ind, <R>epeat, F1: Help, \x18/\x19,PgUp/Dn,Hm/End, Esc: quit   23 ";
    const std::string shorter = " More.. <P>rint, <F>ind, <R>epeat, F1:Help,\x18/\x19,PgUp/Dn,Hm/End,Esc:quit       23 ";
    struct Case {
        unsigned lines;
        const std::string& bar;
        const char* atEnd; // columns 73 to 80 after End
    } cases[] = {{1249, standard, "it 1249 "},    {7000, standard, "it 7000 "},   {9974, standard, "it 9974 "},
                 {9975, shorter, "   9975 "},     {100000, shorter, "  100000 "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(LargeRun(longText(c.lines, 8), {}).m.rowText(25), c.bar);
        const std::string end = LargeRun(longText(c.lines, 8), {End}).m.rowText(25);
        EXPECT_EQ(end.substr(end.size() - std::strlen(c.atEnd)), c.atEnd);
    }
}

// A record whose figures claim four thousand million lines in one block
// (the index holds one entry, so the check passes) but whose text has
// three: End, PgUp and Home scan no further than the text's end (they
// passed over every missing line one by one, a second or more a key), and
// show the lines there are.
TEST(LargeRecordRuns, LinesClaimedPastTheTextAreNotScannedFor) {
    std::string record = makeLargeRecord("f\tFew\rone\rtwo\rthree\r ");
    const uint32_t claimed = 4000000000u;
    for (int k = 0; k < 4; k++) record[12 + size_t(k)] = char(claimed >> (8 * k));
    record[16] = 31;
    ASSERT_EQ(largeRecordCheck(bytesOf(record), record.size()), LargeFault::None);
    TestMachine m;
    for (uint16_t k : {End, PgUp, Home}) m.type(k);
    ASSERT_TRUE(m.runLarge(record).waiting());
    EXPECT_EQ(m.rowText(2).substr(0, 4), "one ");
    EXPECT_EQ(m.rowText(4).substr(0, 6), "three ");
}

TEST(LargeRecordRuns, TheLargestTextToItsLastByteFoundAndPrintedWhole) {
    // 32 MiB to the byte: lines of 79 bytes and their LineEnds, the last one
    // shortened to end the text exactly at kLargeTextMax.
    std::string text = longText(419431, 79);
    text.resize(kLargeTextMax - 2);
    text.replace(text.size() - 12, 12, " lastword.:)");
    text += "\r ";
    ASSERT_EQ(text.size(), kLargeTextMax);
    const std::vector<size_t> starts = lineStarts(text);
    const LineNumber lines = LineNumber(starts.size() - 1);

    LargeRun end(text, {End});
    EXPECT_EQ(end.row(24), lineOf(text, starts, lines));
    EXPECT_EQ(end.row(24).substr(end.row(24).size() - 2), ":)");
    EXPECT_EQ(end.status(), " End   |  " + std::to_string(lines));

    // The find passes the whole text to its last two bytes; a word over the
    // final LineEnd is no match.
    LargeRun found(text, {ascii('F'), ascii('.'), ascii(':'), ascii(')'), Enter});
    EXPECT_EQ(viewerState.matchPos, kLargeTextMax - 2);
    EXPECT_EQ(found.row(12), lineOf(text, starts, lines));
    LargeRun missed(text, {ascii('F'), ascii(')'), ascii(' '), Enter});
    EXPECT_EQ(missed.m.bottomRowAtDelay.size(), 1u);
    EXPECT_EQ(missed.m.bottomRowAtDelay[0].substr(0, 15), "    NOT FOUND  ");

    // The whole document to a file: every line, LineEnds as CR LF, the link
    // markers left out with their digits.
    LargeRun printed(text, {ascii('P'), ascii('F'), ascii('W'), ascii('N'), Enter});
    std::string want;
    want.reserve(text.size() + lines);
    for (LineNumber n = 1; n <= lines; n++) want += lineOf(text, starts, n) + "\r\n";
    const std::string file = printed.m.fileBytes("OUTFILE");
    EXPECT_EQ(file.size(), want.size());
    EXPECT_TRUE(file == want);
}

} // namespace
