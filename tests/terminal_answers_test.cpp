// The sample program in a pseudo-terminal that answers the program's
// questions as xterm or as kitty does: the modes are set from the first
// frame, before any key and again after a suspend; where the keyboard
// protocol is answered Esc comes as a sequence of its own and the mode is
// popped on the way out; a UTF-8 character split by a slow link is kept;
// and a terminal with no alternate screen gets its own colours back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/pty_run.h"
#include "tests/term_model.h"

namespace {

// The sample on a pseudo-terminal of 80 x 25, with TERM and one more
// variable as given, and nothing of the test's own environment.
PtyRun sampleRun(const char* term, const char* extraVar = nullptr) {
    std::vector<std::string> env = {std::string("TERM=") + term, "LANG=C.UTF-8"};
    if (extraVar) env.push_back(extraVar);
    PtyRun::Start start;
    start.envAlone = true;
    return PtyRun({std::string(PROGRAM_DIR) + "/sample"}, env, start);
}

const char kFirstScreen[] = "Esc: quit";
const char kQuestionsEnd[] = "\x1b[?u\x1b" "8\x1b[c"; // the keyboard question, then the device attributes

// What xterm answers: alternate scroll known and off, no keyboard protocol.
const char kXtermAnswers[] = "\x1b[?1036;2$y\x1b[?1007;2$y\x1b[?2026;0$y\x1b[?64;1;2;6;9;15;18;21;22c";
// What kitty answers: its keyboard flags (none in force), then the attributes.
const char kKittyAnswers[] = "\x1b[?1036;0$y\x1b[?1007;0$y\x1b[?2026;2$y\x1b[?0u\x1b[?62;c";

// The questions go out with the first frame, the wheel's mode is set as
// soon as the answer comes, before any key; and so again after Ctrl-Z.
TEST(TerminalAnswers, TheWheelWorksFromTheFirstFrameAndAfterASuspend) {
    PtyRun run = sampleRun("xterm-256color", "XTERM_VERSION=XTerm(379)");
    ASSERT_TRUE(run.readUntil(kFirstScreen));
    ASSERT_TRUE(run.readUntil(kQuestionsEnd)) << "no question before the first key";
    run.type(kXtermAnswers);
    ASSERT_TRUE(run.readUntil("\x1b[?1007h")) << "alternate scroll set before any key";
    // A suspend that ends at once (the program leads its own session):
    // the screen set up again asks again, and the mode is set again.
    size_t mark = run.output.size();
    run.type("\x1a");
    ASSERT_TRUE(run.readUntil("\x1b[?1049;2004h", mark));
    ASSERT_TRUE(run.readUntil(kQuestionsEnd, mark)) << "no question after the suspend";
    run.type(kXtermAnswers);
    ASSERT_TRUE(run.readUntil("\x1b[?1007h", mark));
    EXPECT_EQ(run.output.find("\x1b[>1u"), std::string::npos) << "no keyboard protocol where none is answered";
    run.type("\x1b");
    int status = run.finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(run.output.find("\x1b[<u"), std::string::npos);
}

// Kitty's answer: disambiguated keys are asked for (pushed on the
// alternate screen's stack and popped before it is left), and the keys
// keep their meaning: CSI 27 u is Esc, CSI 99;5 u Ctrl-Break.
TEST(TerminalAnswers, WhereTheKeyboardProtocolIsAnsweredEscIsASequence) {
    for (const char* out : {"\x1b[27u", "\x1b[99;5u"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(out)));
        PtyRun run = sampleRun("xterm-kitty");
        ASSERT_TRUE(run.readUntil(kFirstScreen));
        ASSERT_TRUE(run.readUntil(kQuestionsEnd));
        run.type(kKittyAnswers);
        ASSERT_TRUE(run.readUntil("\x1b[>1u"));
        run.type("\x1b[6~\x1b[49;3u"); // PgDn, then Alt-1 as kitty sends it: no end
        run.drain(100);
        ASSERT_EQ(waitpid(run.pid, nullptr, WNOHANG), 0) << "ended by a key that is no Esc";
        size_t mark = run.output.size();
        run.type(out);
        int status = run.finish();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), out[3] == '7' ? 0 : 255);
        const std::string tail = run.output.substr(mark);
        size_t pop = tail.find("\x1b[<u"), leave = tail.find("1049l");
        ASSERT_NE(pop, std::string::npos) << testing::PrintToString(tail);
        EXPECT_LT(pop, leave) << "popped on the alternate screen, where it was pushed";
    }
}

// A character whose two bytes come 60 ms apart (a slow link) is one
// character in the find field, not dropped.
TEST(TerminalAnswers, AUtf8CharacterSplitBySlowLinkIsKept) {
    PtyRun run = sampleRun("xterm-256color");
    ASSERT_TRUE(run.readUntil(kFirstScreen));
    run.type("f");
    ASSERT_TRUE(run.readUntil("Find:"));
    run.type("m\xc3");
    usleep(60000);
    run.type("\xbc" "ller");
    ASSERT_TRUE(run.readUntil("ller"));
    run.drain(50);
    TermModel m(25, 80);
    m.feed(run.output);
    EXPECT_NE(rowUtf8(m, 24).find("Find: m\xc3\xbcller"), std::string::npos) << rowUtf8(m, 24);
}

// st takes the keyboard question (CSI ? u) for CSI u, which puts the
// cursor and its pen back where DECSC last saved them: the frames after
// the questions show on st what they show elsewhere (st's wheel, Ctrl-E
// and Ctrl-Y, and Down among them), the status line's number included.
TEST(TerminalAnswers, TheFramesAfterTheQuestionsHoldWhereTheyMoveTheCursor) {
    PtyRun run = sampleRun("st-256color");
    ASSERT_TRUE(run.readUntil(kFirstScreen));
    ASSERT_TRUE(run.readUntil(kQuestionsEnd));
    run.type("\x1b[?6c"); // st's answer: the device attributes alone
    for (const char* key : {"\x05", "\x05", "\x1bOB", "\x19"}) {
        run.type(key);
        run.drain(100);
    }
    TermModel st(25, 80), elsewhere(25, 80);
    st.questionURestoresCursor = true;
    st.feed(run.output);
    elsewhere.feed(run.output);
    EXPECT_EQ(rowUtf8(elsewhere, 24, 75, 4), "  25") << "the wheel down twice, Down, the wheel up";
    int bad = 0;
    for (int r = 0; r < 25; r++)
        for (int c = 0; c < 80; c++) {
            const TermModel::Cell &a = st.at(r, c), &b = elsewhere.at(r, c);
            if ((a.cp != b.cp || a.bg != b.bg || a.fg != b.fg) && bad++ < 3)
                ADD_FAILURE() << "row " << r + 1 << " column " << c + 1 << ": st shows U+" << std::hex << a.cp
                              << " on " << std::dec << a.bg << ", elsewhere U+" << std::hex << b.cp << " on "
                              << std::dec << b.bg;
        }
    run.type("\x1b");
    EXPECT_EQ(run.exitCode(), 0);
}

// GNU screen keeps no alternate screen by default: the way out leaves
// the terminal's own colours on its one screen and the prompt on the
// last row, as less does. (The model has no alternate screen either.)
TEST(TerminalAnswers, WithoutAnAlternateScreenTheWayOutLeavesTheTerminalsColours) {
    PtyRun run = sampleRun("screen");
    ASSERT_TRUE(run.readUntil(kFirstScreen));
    run.drain(50);
    run.type("\x1b");
    int status = run.finish();
    ASSERT_TRUE(WIFEXITED(status));
    TermModel m(25, 80);
    m.feed(run.output);
    int coloured = 0;
    for (const TermModel::Cell& c : m.cells) coloured += c.bg != -1 || c.cp != ' ';
    EXPECT_EQ(coloured, 0) << rowUtf8(m, 0);
    EXPECT_EQ(m.row, 24);
    EXPECT_EQ(m.col, 0);
}

} // namespace
