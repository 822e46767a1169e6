// Print jobs from the key P on: the dialog on the bottom row, the printer
// byte stream with its page-length command, headers, form feeds and fill,
// and files written as the text alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/print_command.h"
#include "tests/machine/test_machine.h"
#include "viewer/page.h"
#include "program/key_loop.h"

namespace {

using namespace keys;

const std::string kPrinterOnly = "p\tTitle";
const std::string kPrinterOrFile = "f\tTitle";

// The text of lines first..last as a file holds them.
std::string lines(int first, int last) {
    std::string s;
    for (int i = first; i <= last; i++) s += "Line " + std::to_string(i) + "\r\n";
    return s;
}

std::string header(int page) {
    std::string n = std::to_string(page);
    std::string s = std::string(73 - n.size(), ' ') + n + ".";
    for (int i = 0; i < 6; i++) s += "\r\n";
    return s;
}

std::string pageLengthCommand(int length) { return std::string("\x1b" "C") + char(length); }
std::string emptyLines(int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += "\r\n";
    return s;
}
const std::string kFormFeed = "\x0c";

// Types each key at its own wait and runs the program on text.
struct Job {
    TestMachine m;
    DocumentImage record;
    RunResult result;
    Job& keys(const std::vector<uint16_t>& words) {
        for (uint16_t w : words) m.type(w);
        return *this;
    }
    Job& text(const std::string& t) {
        for (char c : t) m.type(ascii(c));
        return *this;
    }
    Job& run(const std::string& document) {
        record = makeRecord(document);
        result = m.run(record);
        return *this;
    }
    std::string bottom() const { return m.rowText(25); }
};

uint16_t k(char c) { return ascii(c); }

TEST(PrintJob, WholeDocumentOnPagesOf66Lines) {
    Job j;
    j.keys({k('P'), k('W'), Enter, k('N'), k('Y')}).run(numberedLines(60, kPrinterOnly));
    ASSERT_TRUE(j.result.waiting());
    EXPECT_EQ(j.m.printerBytes(), pageLengthCommand(66) + header(1) + lines(1, 54) + kFormFeed + header(2) +
                                      lines(55, 60) + emptyLines(54));
    EXPECT_EQ(j.m.keysLeft(), 0u);
}

TEST(PrintJob, PageEndsAndFill) {
    struct Case {
        int lines;
        std::string length; // typed into the page-length field; empty: Enter on 66
        std::string expected;
    };
    const std::vector<Case> cases = {
        // Exactly one page of text: no form feed, no second header, six empty lines.
        {54, "", pageLengthCommand(66) + header(1) + lines(1, 54) + emptyLines(6)},
        // 68 lines a page; a last page of 60 or more lines gets no fill.
        {136, "80", pageLengthCommand(80) + header(1) + lines(1, 68) + kFormFeed + header(2) + lines(69, 136)},
        // The shortest page: one text line each.
        {3, "13", pageLengthCommand(13) + header(1) + lines(1, 1) + kFormFeed + header(2) + lines(2, 2) +
                      kFormFeed + header(3) + lines(3, 3) + emptyLines(59)},
        {190, "199", pageLengthCommand(199) + header(1) + lines(1, 187) + kFormFeed + header(2) + lines(188, 190) +
                         emptyLines(57)},
    };
    for (const Case& c : cases) {
        Job j;
        j.keys({k('P'), k('W')}).text(c.length).keys({Enter, k('N'), k('N')}).run(numberedLines(c.lines, kPrinterOnly));
        EXPECT_EQ(j.m.printerBytes(), c.expected) << c.lines << " lines, length " << c.length;
    }
}

TEST(PrintJob, PageNumbersRightAligned) {
    Job j;
    j.keys({k('P'), k('W'), k('1'), k('3'), Enter, k('N'), k('N')}).run(numberedLines(10, kPrinterOnly));
    std::string out = j.m.printerBytes();
    EXPECT_NE(out.find(std::string(71, ' ') + "10.\r\n"), std::string::npos);
    EXPECT_EQ(out.find(std::string(72, ' ') + "10."), std::string::npos);
}

TEST(PrintJob, TheDialogOnTheBottomRow) {
    // Each question in yellow on blue over the key bar, which shows on to
    // the right of a short text.
    struct Step {
        std::vector<uint16_t> keys;
        std::string shown;
    };
    const std::vector<Step> steps = {
        {{k('P')}, "Send to <P>rinter or <F>ile ? "},
        {{k('P'), k('p')}, "<S>creen only or <W>hole manuscript ? "},
        {{k('P'), k('p'), k('w')}, "Printing page length:  66   "},
        {{k('P'), k('p'), k('w'), Enter}, "Pause after each page ? (Y/N) "},
        {{k('P'), k('p'), k('w'), Enter, k('n')}, "Send standard Epson printer codes ? (Y/N) "},
        {{k('P'), k('f'), k('w')}, "Send special style characters to file ? (Y/N) "},
        {{k('P'), k('f'), k('w'), k('n')}, "Send to file: OUTFILE"},
    };
    for (const Step& st : steps) {
        Job j;
        j.keys(st.keys).run(numberedLines(5, kPrinterOrFile));
        ASSERT_TRUE(j.result.waiting());
        EXPECT_EQ(j.bottom().substr(0, st.shown.size()), st.shown);
        EXPECT_EQ(j.m.rowAttr(25, 1), 0x1E) << st.shown;
        EXPECT_EQ(j.bottom().substr(st.shown.size() + 8).find("Esc: quit") == std::string::npos,
                  st.shown.size() > 60)
            << "key bar to the right of " << st.shown;
    }
}

TEST(PrintJob, ShowsWhatItDoesWhileItPrints) {
    Job p, f;
    p.m.typeAfterWrites(3, ascii('x')); // a look at the bottom row in the middle of the job
    p.keys({k('P'), k('P'), k('W'), Enter, k('N'), k('N')}).run(numberedLines(5, kPrinterOrFile));
    ASSERT_EQ(p.m.bottomRowAtWrites.size(), 1u);
    EXPECT_EQ(p.m.bottomRowAtWrites[0].substr(0, 34), "  PRINTING (press Esc to cancel)  ");
    f.m.typeAfterWrites(1, ascii('x'));
    f.keys({k('P'), k('F'), k('W'), k('N'), Enter}).run(numberedLines(50, kPrinterOrFile));
    ASSERT_EQ(f.m.bottomRowAtWrites.size(), 1u);
    EXPECT_EQ(f.m.bottomRowAtWrites[0].substr(0, 18), "  SENDING TO FILE ");
}

TEST(PrintJob, ScreenOnly) {
    // S on a document shorter than the screen: the whole body, once. No page
    // length question, no pause, and ESC C with the length in use.
    Job j;
    j.keys({k('P'), k('W'), k('7'), k('0'), Enter, k('N'), k('N')});
    j.keys({k('P'), k('S'), k('N')}).run(numberedLines(10, kPrinterOnly));
    ASSERT_TRUE(j.result.waiting());
    std::string job1 = pageLengthCommand(70) + header(1) + lines(1, 10) + emptyLines(50);
    EXPECT_EQ(j.m.printerBytes(), job1 + job1); // the printer file gets each job appended
}

TEST(PrintJob, ScreenOnlyEndsWithTheBottomLine) {
    // After PgDn the screen shows lines 23..45 of 60: the file holds exactly them.
    Job j;
    j.keys({PgDn, k('P'), k('F'), k('S'), k('N'), Enter}).run(numberedLines(60, kPrinterOrFile));
    EXPECT_EQ(j.m.fileBytes("OUTFILE"), lines(23, 45));
}

TEST(PrintJob, ScreenOnlyWithBlankRowsBelowTheLastLine) {
    Job j;
    j.run(numberedLines(30, kPrinterOrFile));
    // Lines 20..30 at the top of the screen, blank rows below.
    j.m.call([] {
        viewerState.pos = viewerState.lineStart[20];
        viewerState.lineNo = 19;
        drawPage(viewerState);
    });
    ASSERT_EQ(j.m.rowText(12), std::string("Line 30") + std::string(73, ' '));
    j.keys({k('F'), k('S'), k('N'), Enter});
    j.m.call([] { printCommand(viewerState); });
    EXPECT_EQ(j.m.fileBytes("OUTFILE"), lines(20, 30));
}

TEST(PrintJob, StylesAndLinkMarkers) {
    // Two markers in a row, the second on the digits of the first; a style
    // code between a marker and its digits is printed.
    const std::string doc = "f\tT\rA\x03u\x04 \x06" "b\x05 \x10i\x11\rSee \x0f" "12\x0f" "345 and \x0f\x06" "7 here\r ";
    struct Case {
        std::vector<uint16_t> keys;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{k('P'), k('W'), Enter, k('N'), k('Y')},
         pageLengthCommand(66) + header(1) + "A\x1b-\x01u\x1b-" + std::string(1, '\0') +
             " \x1b" "Eb\x1b" "F \x1b" "4i\x1b" "5\r\nSee  and \x1b" "E here\r\n" + emptyLines(58)},
        {{k('P'), k('W'), Enter, k('N'), k('N')}, pageLengthCommand(66) + header(1) + "Au b i\r\nSee  and  here\r\n" + emptyLines(58)},
    };
    for (const Case& c : cases) {
        Job j;
        j.keys({k('P')}).keys(c.keys).run(doc);
        EXPECT_EQ(j.m.printerBytes(), c.expected);
    }
    Job plain, styled;
    plain.keys({k('P'), k('F'), k('W'), k('N'), Enter}).run(doc);
    EXPECT_EQ(plain.m.fileBytes("OUTFILE"), "Au b i\r\nSee  and  here\r\n");
    styled.keys({k('P'), k('F'), k('W'), k('Y'), Enter}).run(doc);
    EXPECT_EQ(styled.m.fileBytes("OUTFILE"), "A\x03u\x04 \x06" "b\x05 \x10i\x11\r\nSee  and \x06 here\r\n");
}

TEST(PrintJob, AFileGetsTheTextAlone) {
    // No page-length command, headers, form feeds or fill, however long the text.
    Job j;
    j.keys({k('P'), k('F'), k('W'), k('N'), Enter}).run(numberedLines(130, kPrinterOrFile));
    ASSERT_TRUE(j.result.waiting());
    EXPECT_EQ(j.m.fileBytes("OUTFILE"), lines(1, 130));
    EXPECT_FALSE(j.m.fileExists("printed"));
}

TEST(PrintJob, TheFileNameTakesNoCodeFrom0x80Up) {
    // ü and é, as the front ends give them, are not typed into the name.
    Job j;
    j.keys({k('P'), k('F'), k('W'), k('N')}).text("o\x81ut\x82").keys({Enter}).run(numberedLines(3, kPrinterOrFile));
    EXPECT_EQ(j.m.fileBytes("out"), lines(1, 3));
}

TEST(PrintJob, PauseAfterEachPage) {
    const std::string doc = numberedLines(60, kPrinterOnly);
    const std::vector<uint16_t> start = {k('P'), k('W'), Enter, k('Y'), k('N')};
    // The question comes after the form feed and before the next header.
    Job asked;
    asked.keys(start).run(doc);
    ASSERT_TRUE(asked.result.waiting());
    EXPECT_EQ(asked.bottom().substr(0, 32), "Continue with next page ? (Y/N) ");
    EXPECT_EQ(asked.m.printerBytes(), pageLengthCommand(66) + header(1) + lines(1, 54) + kFormFeed);

    Job yes;
    yes.keys(start).keys({Esc, F1, k('y')}).run(doc); // Esc and extended keys are no answer
    EXPECT_EQ(yes.m.printerBytes(),
              pageLengthCommand(66) + header(1) + lines(1, 54) + kFormFeed + header(2) + lines(55, 60) + emptyLines(54));

    Job no;
    no.keys(start).keys({k('n')}).run(doc);
    EXPECT_EQ(no.m.printerBytes(), pageLengthCommand(66) + header(1) + lines(1, 54) + kFormFeed);
    ASSERT_TRUE(no.result.waiting());
    EXPECT_NE(no.bottom().find("Esc: quit"), std::string::npos);
}

TEST(PrintJob, EscAtTheQuestions) {
    // Nothing opened, nothing sent, no message.
    const std::vector<std::vector<uint16_t>> ways = {
        {k('P'), Esc},                                   // destination
        {k('P'), k('P'), Esc},                           // range
        {k('P'), k('P'), k('W'), Esc},                   // page length
        {k('P'), k('F'), k('W'), k('N'), Esc},           // file name
        {k('P'), k('F'), k('W'), k('N'), k('x'), Esc},   // file name, after typing
    };
    for (const auto& w : ways) {
        Job j;
        j.keys(w).run(numberedLines(5, kPrinterOrFile));
        ASSERT_TRUE(j.result.waiting());
        EXPECT_FALSE(j.m.fileExists("printed"));
        EXPECT_FALSE(j.m.fileExists("OUTFILE"));
        EXPECT_FALSE(j.m.fileExists("x"));
        EXPECT_TRUE(j.m.delays.empty());
        EXPECT_NE(j.bottom().find("Esc: quit"), std::string::npos);
    }
}

TEST(PrintJob, OnlyThePrinterAsksNoDestination) {
    Job j;
    j.keys({k('P')}).run(numberedLines(5, kPrinterOnly));
    EXPECT_EQ(j.bottom().substr(0, 38), "<S>creen only or <W>hole manuscript ? ");
}

TEST(PrintJob, PageLengthRefusals) {
    struct Case {
        std::vector<uint16_t> keys; // typed into the field before Enter
        std::string shownAgain;
    };
    const std::vector<Case> cases = {
        {{k('a'), k('b')}, "66   "},
        {{Backspace, Backspace}, "66   "},
        {{k('1'), k('2')}, "12   "},
        {{k('2'), k('0'), k('0')}, "200  "},
        {{k('3'), k('0'), k('0')}, "300  "},
        {{k('-'), k('5')}, "-5   "},
    };
    for (const Case& c : cases) {
        Job j;
        j.keys({k('P'), k('W')}).keys(c.keys).keys({Enter}).run(numberedLines(5, kPrinterOnly));
        ASSERT_TRUE(j.result.waiting());
        EXPECT_EQ(j.m.rowText(25, 24, 5), c.shownAgain);
        EXPECT_EQ(j.m.rowText(25, 1, 23), "Printing page length:  ");
    }
    // A refused entry and then Esc: the command ends, the length stays 66.
    Job j;
    j.keys({k('P'), k('W'), k('1'), k('2'), Enter, Esc, k('P'), k('S'), k('N')}).run(numberedLines(5, kPrinterOnly));
    EXPECT_EQ(j.m.printerBytes().substr(0, 3), pageLengthCommand(66));
    EXPECT_EQ(j.m.printerBytes().size(), 3 + header(1).size() + lines(1, 5).size() + emptyLines(55).size());
}

TEST(PrintJob, EscDuringPrinting) {
    Job j;
    j.m.typeAfterWrites(20, Esc);
    j.keys({k('P'), k('W'), Enter, k('N'), k('N')}).run(numberedLines(60, kPrinterOnly));
    ASSERT_TRUE(j.result.waiting());
    std::string out = j.m.printerBytes();
    std::string full = pageLengthCommand(66) + header(1) + lines(1, 54);
    // The job stopped within the first page, without fill.
    EXPECT_LT(out.size(), full.size());
    EXPECT_EQ(full.substr(0, out.size()), out);
    EXPECT_NE(j.bottom().find("Esc: quit"), std::string::npos);

    // The same in a file job: the file keeps what went out before.
    Job f;
    f.m.typeAfterWrites(2, Esc);
    f.keys({k('P'), k('F'), k('W'), k('N'), Enter}).run(numberedLines(100, kPrinterOrFile));
    std::string written = f.m.fileBytes("OUTFILE");
    EXPECT_GE(written.size(), 256u);
    EXPECT_LT(written.size(), lines(1, 100).size());
    EXPECT_EQ(lines(1, 100).substr(0, written.size()), written);
}

TEST(PrintJob, OtherKeysDuringPrintingAreSwallowed) {
    Job j;
    j.m.typeAfterWrites(20, ascii('F')); // F would open the find prompt
    j.m.typeAfterWrites(30, F1);
    j.keys({k('P'), k('W'), Enter, k('N'), k('N')}).run(numberedLines(60, kPrinterOnly));
    ASSERT_TRUE(j.result.waiting());
    EXPECT_EQ(j.m.printerBytes(), pageLengthCommand(66) + header(1) + lines(1, 54) + kFormFeed + header(2) +
                                      lines(55, 60) + emptyLines(54));
    EXPECT_EQ(j.m.keysLeft(), 0u);
    EXPECT_EQ(j.bottom().find("Find"), std::string::npos);
}

} // namespace
