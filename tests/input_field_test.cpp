// The input field: one edit at a time, run straight on the test machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/colours.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "tests/machine/test_machine.h"
#include "viewer/input_field.h"

namespace {

using keys::typed;

// Columns and rows count from 1, so 14 cells of the row lie left of the field, and a field 28 wide
// covers columns 15 to 42.
constexpr int kColumn = 15;
constexpr int kRow = 25;
// The two attributes must differ: the tests tell an open edit from an ended one by which of them
// is current afterwards.
constexpr uint8_t kTextAttr = 0x1A;
constexpr uint8_t kFieldAttr = 0x1F;

// Extended keys whose scan codes are the codes of Enter and Esc.
constexpr uint16_t kExtended13 = 0x0D00, kExtended27 = 0x1B00;
// The low byte is 0 and the high byte is 0x21, so code that took the scan code for a character
// would type '!'.
constexpr uint16_t kAltF = 0x2100; // an extended key whose scan code is '!'

// What one run leaves behind, whether the edit returned or the typed keys ran out while it was
// still waiting.
struct Outcome {
    // While this is false, `text` holds no result, because the assignment from inputField was
    // never reached.
    bool ended = false;
    std::string text;
    // Neither 0 nor 1, the two values the key table expects, so a status nobody wrote cannot pass
    // for a real one.
    uint16_t status = 0xFFFF;
    int cursorColumn = 0;
    std::string row;      // the whole bottom row afterwards
    bool fieldAttrOnly = true;
    uint8_t attrAfter = 0;
    bool cursorShown = false;
};

// Runs one edit at (kColumn, kRow) over a bottom row filled with dots.
Outcome edit(const std::string& start, uint8_t width, bool insert, const std::vector<uint16_t>& keyWords,
             FieldChars fieldChars = FieldChars::Plain) {
    // Each edit gets a fresh machine, and its keys are queued before the procedure starts.
    TestMachine m;
    for (uint16_t k : keyWords) m.type(k);
    PString result;
    bool returned = false;
    m.runProcedure([&] {
        consoleInit();
        initScreen();
        // These globals are set after both init calls, so the edit starts from these values
        // whatever the calls leave in them.
        textAttr = kTextAttr;
        insertMode = insert;
        fieldStatus = 0xFFFF;
        // The dots make stray writes visible: a cell changed outside the field loses its dot, and
        // a field cell that was not blanked still shows one.
        writeAt(1, kRow, 0x07, repeatChar('.', 80));
        result = inputField(kColumn, kRow, PString(start.c_str()), width, fieldStatus, fieldChars);
        // Reached only when inputField returns; with no key to end the edit, the run stops inside
        // the call and the flag stays false.
        returned = true;
    });
    Outcome o;
    o.ended = returned;
    // The length is passed explicitly, so the string takes exactly the result's characters and
    // needs no terminator.
    o.text = std::string(reinterpret_cast<const char*>(result.chars), result.length);
    o.status = fieldStatus;
    o.cursorColumn = m.cursorColumn();
    o.row = m.rowText(kRow);
    // One cell with another attribute turns the flag false for good; the loop covers the blank
    // cells after the text too.
    for (int c = kColumn; c < kColumn + width; c++) o.fieldAttrOnly = o.fieldAttrOnly && m.rowAttr(kRow, c) == kFieldAttr;
    o.attrAfter = curAttr;
    o.cursorShown = m.cursorVisible();
    return o;
}

// The bottom row as the field leaves it: dots around `shown`, padded to the width.
std::string rowWith(const std::string& shown, int width) {
    // `shown` must not be longer than `width`: the unsigned subtraction would wrap to a huge
    // count. "AB" in a field of 5 gets 3 blanks.
    std::string field = shown + std::string(size_t(width) - shown.size(), ' ');
    // The three parts add up to 80 columns: for a width of 5, 14 dots, 5 field cells and 61 dots.
    return std::string(kColumn - 1, '.') + field + std::string(size_t(80 - (kColumn - 1) - width), '.');
}

using namespace keys;

TEST(InputField, OpensWithTheCursorAfterTheTextOrOnTheLastCell) {
    struct Case {
        std::string start;
        uint8_t width;
        // The start column plus the text length, held to the last cell: 15 + 7 = 22 for "OUTFILE",
        // while "ABCDE" in 5 cells would give 20 and stays at 19.
        int column;
    } cases[] = {
        {"", 28, 15},
        {"OUTFILE", 28, 22},
        {"ABCD", 5, 19},
        {"ABCDE", 5, 19}, // full: on the fifth character
    };
    for (const Case& c : cases) {
        // With no keys queued the edit cannot end, so the checks below see the field as it opens.
        Outcome o = edit(c.start, c.width, true, {});
        EXPECT_FALSE(o.ended);
        EXPECT_EQ(o.cursorColumn, c.column) << c.start;
        EXPECT_TRUE(o.cursorShown);
        EXPECT_TRUE(o.fieldAttrOnly);
        EXPECT_EQ(o.attrAfter, kFieldAttr);
        EXPECT_EQ(o.row, rowWith(c.start, c.width));
    }
}

// Each case runs one edit to its end and checks both the returned text and the screen. For
// example, "ABCD" in 5 cells with Home and then "xyz" inserts x, which fills the field; y and z
// are dropped and the cursor stays at column 16.
TEST(InputField, KeyTable) {
    struct Case {
        const char* what;
        std::string start;
        uint8_t width;
        // The insert state when the edit opens; an Ins among the keys flips it from there.
        bool insert;
        std::vector<uint16_t> keys;
        std::string text;
        // 1 when the edit was confirmed, 0 when it was cancelled; the extended codes 13 and 27
        // give the same values as Enter and Esc.
        uint16_t status;
        int column;        // the cursor's column afterwards
        // Kept apart from `text` because Esc returns the start text without redrawing: "AB" comes
        // back while the cells still show "ABx".
        std::string shown; // what the field's cells show afterwards
    } cases[] = {
        {"first printable key replaces the start text", "OUTFILE", 28, true, typed("X") + std::vector{Enter}, "X", 1, 16, "X"},
        {"End first keeps it", "OUTFILE", 28, true, std::vector{End} + typed("X") + std::vector{Enter}, "OUTFILEX", 1, 23, "OUTFILEX"},
        {"Right first keeps it", "OUTFILE", 28, true, std::vector{Right} + typed("X") + std::vector{Enter}, "OUTFILEX", 1, 23, "OUTFILEX"},
        {"Enter first", "OUTFILE", 28, true, {Enter}, "OUTFILE", 1, 22, "OUTFILE"},
        {"full field, first key, insert", "ABCDE", 5, true, typed("x") + std::vector{Enter}, "x", 1, 16, "x"},
        {"full field, first key, overwrite", "ABCDE", 5, false, typed("x") + std::vector{Enter}, "x", 1, 16, "x"},
        {"full field, End, insert drops keys", "ABCDE", 5, true, std::vector{End} + typed("xy") + std::vector{Enter}, "ABCDE", 1, 19, "ABCDE"},
        {"full field, End, overwrite keeps replacing the last", "ABCDE", 5, false, std::vector{End} + typed("xy") + std::vector{Enter}, "ABCDy", 1, 19, "ABCDy"},
        {"insert inside the text moves the rest right", "ABC", 5, true, std::vector{Home, Right} + typed("xy") + std::vector{Enter}, "AxyBC", 1, 18, "AxyBC"},
        {"insert into a full text is dropped even at the start", "ABCD", 5, true, std::vector{Home} + typed("xyz") + std::vector{Enter}, "xABCD", 1, 16, "xABCD"},
        {"overwrite inside, then appends after the end", "AB", 5, false, std::vector{Left, Left} + typed("xyz") + std::vector{Enter}, "xyz", 1, 18, "xyz"},
        {"Backspace at the first cell", "AB", 5, true, {Home, Backspace, Enter}, "AB", 1, 15, "AB"},
        {"Backspace removes the character before the cursor", "ABC", 5, true, {Left, Backspace, Enter}, "AC", 1, 16, "AC"},
        {"Del after the text", "AB", 5, true, {Del, Enter}, "AB", 1, 17, "AB"},
        {"Del under the cursor", "ABC", 5, true, {Home, Del, Del, Enter}, "C", 1, 15, "C"},
        {"Right stops on the cell after the text", "AB", 5, true, {Home, Right, Right, Right, Right, Enter}, "AB", 1, 17, "AB"},
        {"Right stops on the last character of a full field", "ABCDE", 5, true, {Home, Right, Right, Right, Right, Right, Right, Enter}, "ABCDE", 1, 19, "ABCDE"},
        {"Left stops on the first cell", "AB", 5, true, {Left, Left, Left, Left, Enter}, "AB", 1, 15, "AB"},
        {"End of a text shorter than the field", "AB", 5, true, {Home, End, Enter}, "AB", 1, 17, "AB"},
        {"Esc gives back the start text; the cells keep the edit", "AB", 5, true, std::vector{End} + typed("x") + std::vector{Esc}, "AB", 0, 18, "ABx"},
        {"Esc as the first key", "AB", 5, true, {Esc}, "AB", 0, 17, "AB"},
        {"~ as the first key is not typed but ends the first-key rule", "AB", 5, true, typed("~x") + std::vector{Enter}, "ABx", 1, 18, "ABx"},
        {"Tab as the first key", "AB", 5, true, std::vector{TabKey} + typed("x") + std::vector{Enter}, "ABx", 1, 18, "ABx"},
        {"a character from 0x80 up", "AB", 5, true, typed("\x80\xE9") + std::vector{Enter}, "AB", 1, 17, "AB"},
        {"an extended key with a printable scan code", "AB", 5, true, std::vector{kAltF} + typed("x") + std::vector{Enter}, "ABx", 1, 18, "ABx"},
        {"extended code 13 confirms the edit", "AB", 5, true, std::vector{End} + typed("x") + std::vector{kExtended13}, "ABx", 1, 18, "ABx"},
        {"extended code 27 cancels without the start text", "AB", 5, true, std::vector{End} + typed("x") + std::vector{kExtended27}, "ABx", 0, 18, "ABx"},
        {"Ins toggles to overwrite within the edit", "ABC", 5, true, std::vector{Home, Ins} + typed("xy") + std::vector{Enter}, "xyC", 1, 17, "xyC"},
        {"blank and } are typed", "", 5, true, typed(" }") + std::vector{Enter}, " }", 1, 17, " }"},
    };
    for (const Case& c : cases) {
        Outcome o = edit(c.start, c.width, c.insert, c.keys);
        // An edit that never ended has no result to compare, so the test stops here instead of
        // reporting follow-on failures.
        ASSERT_TRUE(o.ended) << c.what;
        EXPECT_EQ(o.text, c.text) << c.what;
        EXPECT_EQ(o.status, c.status) << c.what;
        EXPECT_EQ(o.cursorColumn, c.column) << c.what;
        EXPECT_EQ(o.row, rowWith(c.shown, c.width)) << c.what;
        EXPECT_TRUE(o.fieldAttrOnly) << c.what;
        // The current attribute is the text's again, although the field's cells keep their own.
        EXPECT_EQ(o.attrAfter, kTextAttr) << c.what;
        EXPECT_FALSE(o.cursorShown) << c.what;
    }
}

// A field for the document's letters takes the codes from 0x80 up as well,
// and they count as printable for the first-key rule; the rest is as in
// any field.
TEST(InputField, LettersFieldTakesTheCodesFrom0x80Up) {
    struct Case {
        const char* what;
        std::string start;
        std::vector<uint16_t> keys;
        std::string text;
    } cases[] = {
        {"m\x81ller typed after End", "Herr ", std::vector{End} + typed("m\x81ller") + std::vector{Enter}, "Herr m\x81ller"},
        {"a first key from 0x80 up replaces the start text", "abc", typed("\x90t\x82") + std::vector{Enter}, "\x90t\x82"},
        {"the top code and the lowest", "", typed("\xFF\x80") + std::vector{Enter}, "\xFF\x80"},
        {"~ and DEL still not", "ab", typed("~\x7F") + std::vector{Enter}, "ab"},
    };
    for (const Case& c : cases) {
        Outcome o = edit(c.start, 28, true, c.keys, FieldChars::Letters);
        ASSERT_TRUE(o.ended) << c.what;
        EXPECT_EQ(o.text, c.text) << c.what;
        // Each case ends with Enter, so the cells must show just the returned text.
        EXPECT_EQ(o.row, rowWith(c.text, 28)) << c.what;
    }
}

TEST(InputField, InsCarriesOverToTheNextEditOfAnotherCaller) {
    TestMachine m;
    // One queue serves both edits: the first takes Ins and Enter, the second Home, 7 and Enter.
    // Home matters, since a 7 as the first key would replace "66" altogether.
    m.type(Ins).type(Enter).type(Home).type("7").type(Enter);
    PString first, second;
    m.runProcedure([&] {
        consoleInit();
        initScreen();
        insertMode = true;
        first = inputField(15, 25, PString("OUTFILE"), 28, fieldStatus);
        second = inputField(24, 25, PString("66"), 5, fieldStatus);
    });
    EXPECT_TRUE(first == PString("OUTFILE"));
    // In insert mode the same keys would give "766".
    EXPECT_TRUE(second == PString("76")); // overwritten, not inserted
    // Set to true once before both edits and flipped by the single Ins, so the second edit has not
    // reset it.
    EXPECT_FALSE(insertMode);
    EXPECT_EQ(fieldStatus, 1);
    // The second field starts at column 24, inside the first one's cells, and its blanks cover
    // what stood there.
    EXPECT_EQ(m.rowText(25, 24, 5), "76   ");
}

} // namespace
