// Web addresses as OSC 8 hyperlinks: which cells of a row are an address,
// what the renderer sends for them (the link over the address's cells, only
// printable ASCII inside it, no link left on cells that are no address
// now), the terminals that get links, and a document program on a
// pseudo-terminal that sends them only to such a terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/terminal/renderer.h"
#include "platform/terminal/terminal_traits.h"
#include "tests/pty_run.h"
#include "tests/ravelin_test_support.h"
#include "tests/term_model.h"

namespace {

// An OSC 8 link opens with these bytes, the URL and the terminator in kEnd (ESC and a backslash).
// Nothing stands between the two semicolons because no link parameters are sent. The same pair
// with an empty URL closes the link, so kOpen + kEnd is the closing sequence.
const std::string kOpen = "\x1b]8;;", kEnd = "\x1b\\";

// The marks under a row's text: '^' under each cell of an address.
std::string marked(const std::string& text) {
    // The row is marked in place over its full 80 cells. A text given here must be no longer than
    // that, since the marks are read back over the text's length.
    uint32_t looks[80];
    // The cast keeps a character such as 0x82 at 0x82. Sign-extended, it would set the high bits
    // of the word, where it could be taken for a flag such as kLinked.
    for (int c = 0; c < 80; c++) looks[c] = c < int(text.size()) ? uint8_t(text[size_t(c)]) : ' ';
    markWebAddresses(looks);
    std::string marks;
    for (int c = 0; c < int(text.size()); c++) marks += looks[c] & kLinked ? '^' : ' ';
    while (!marks.empty() && marks.back() == ' ') marks.pop_back();
    // Trailing blanks are dropped, so a case without an address expects simply "".
    return marks;
}

// A screen of 25 rows of 80 cells, two bytes a cell: the character, then its attribute. Row 3,
// column 40 has its character at byte (3 * 80 + 40) * 2 = 560 and its attribute at 561.
struct Screen {
    std::vector<uint8_t> mem = std::vector<uint8_t>(25 * 160);
    Screen() { for (int r = 0; r < 25; r++) text(r, "", 0x1A); }
    // Rewrites the whole row, blanks after the text included, and gives all 80 cells the one
    // attribute. A highlight set on a cell earlier is lost and has to be set again.
    void text(int r, const std::string& s, uint8_t attr) {
        for (int c = 0; c < 80; c++) {
            mem[size_t(r * 80 + c) * 2] = c < int(s.size()) ? uint8_t(s[size_t(c)]) : ' ';
            mem[size_t(r * 80 + c) * 2 + 1] = attr;
        }
    }
    // The frame points into mem and holds no copy, so the Screen must outlive it.
    Frame frame() const {
        Frame f;
        f.cells = mem.data();
        return f;
    }
};

// The URLs the bytes open links to, in order; each must be closed before
// the next opens and before the bytes end.
std::vector<std::string> linksIn(const std::string& bytes) {
    std::vector<std::string> urls;
    bool open = false;
    for (size_t at = bytes.find(kOpen); at != std::string::npos; at = bytes.find(kOpen, at + 1)) {
        const size_t end = bytes.find(kEnd, at);
        EXPECT_NE(end, std::string::npos);
        const std::string url = bytes.substr(at + kOpen.size(), end - at - kOpen.size());
        // The lower bound leaves out the blank as well as the control codes. A byte above 0x7F
        // fails whether char is signed (negative) or unsigned (too large).
        for (char ch : url) EXPECT_TRUE(ch > 0x20 && ch < 0x7F) << int(uint8_t(ch));
        // An empty URL is the closing sequence, which is right only while a link is open.
        if (url.empty()) {
            EXPECT_TRUE(open);
        } else {
            EXPECT_FALSE(open) << url;
            urls.push_back(url);
        }
        open = !url.empty();
    }
    EXPECT_FALSE(open);
    return urls;
}

} // namespace

TEST(WebAddresses, WhichCellsOfARowAreAnAddress) {
    // In marks, a '^' stands under each address cell. In the first case the address starts at
    // column 4 and is 31 characters long: 8 for the scheme, 11 for the host and 12 for the rest.
    struct Case {
        const char* what;
        std::string text, marks;
    } cases[] = {
        {"https", "see https://example.org/a?b=1&c=%20 now", "    " + std::string(31, '^')},
        {"http and mailto on one row", "http://a.b or mailto:desk@c.d", "^^^^^^^^^^    ^^^^^^^^^^^^^^^"},
        {"a closing full stop and bracket are the sentence's", "(at http://a.b/c).", "    ^^^^^^^^^^^^"},
        {"a quote or angle bracket ends it", "<http://a.b>\"x", " ^^^^^^^^^^"},
        {"a control character's glyph ends it", "http://a.b\x1b[31m", "^^^^^^^^^^"},
        {"and so does a character above ASCII", "http://a.b\x82t", "^^^^^^^^^^"},
        {"a scheme with nothing after it", "http:// and mailto:", ""},
        {"other schemes are text", "ftp://a.b javascript:x file:///etc", ""},
        {"case counts", "HTTP://A.B", ""},
        {"up to the row's end", std::string(70, '-') + "http://a.b", std::string(70, ' ') + "^^^^^^^^^^"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(marked(c.text), c.marks);
    }
}

TEST(WebAddresses, TheRendererSendsEachAddressWholeInsideItsLink) {
    RenderOptions options;
    options.hyperlinks = true;
    Renderer r(options);
    r.resize(25, 80);
    TermModel term(25, 80);
    Screen s;
    s.text(3, "Write to mailto:desk@example.org or see https://example.org/guide.", 0x1A);
    // The bytes 0x03 and 0x1B are cells of the row that touch the address on either side. Neither
    // may get into the URL, where linksIn would catch it.
    s.text(4, "A link's words: \x03http://x.y\x1b and on", 0x1A);
    std::string bytes = r.render(s.frame());
    term.feed(bytes);
    EXPECT_EQ(linksIn(bytes), (std::vector<std::string>{"mailto:desk@example.org", "https://example.org/guide", "http://x.y"}));
    // The address appears twice, once as the URL and once as the words shown. In a single style
    // nothing may come between the opening, the words and the closing.
    EXPECT_NE(bytes.find(kOpen + "https://example.org/guide" + kEnd + "https://example.org/guide" + kOpen + kEnd),
              std::string::npos);
    EXPECT_EQ(rowUtf8(term, 3, 0, 66), "Write to mailto:desk@example.org or see https://example.org/guide.");

    // One cell of an address changes: the whole address goes again, in its
    // styles (a highlight over part of it), inside its new link.
    s.text(3, "Write to mailto:desk@example.org or see https://example.org/guido.", 0x1A);
    // Column 40 is the 'h' of https, so the style changes after the address's first letter. There
    // must still be a single link around both parts.
    s.mem[(3 * 80 + 40) * 2 + 1] = 0x70;
    bytes = r.render(s.frame());
    term.feed(bytes);
    // The mailto address on the same row did not change, so its link is not sent again.
    EXPECT_EQ(linksIn(bytes), std::vector<std::string>{"https://example.org/guido"});
    EXPECT_EQ(rowUtf8(term, 3, 0, 66), "Write to mailto:desk@example.org or see https://example.org/guido.");

    // An address that is one no more: its cells go again with no link,
    // those that kept their character too.
    s.text(3, "Write to mailto desk@example.org or see https://example.org/guido.", 0x1A);
    // Sets the highlight that text() has just overwritten. Without it this cell would differ from
    // the last frame, and the second address would go out again with its link.
    s.mem[(3 * 80 + 40) * 2 + 1] = 0x70;
    bytes = r.render(s.frame());
    term.feed(bytes);
    EXPECT_TRUE(linksIn(bytes).empty());
    // Only the colon at column 15 became a blank. These characters are the same as before, but a
    // terminal keeps the link with each cell, so they must be written again to lose it.
    EXPECT_NE(bytes.find("desk@example.org"), std::string::npos);
    EXPECT_EQ(rowUtf8(term, 3, 0, 66), "Write to mailto desk@example.org or see https://example.org/guido.");

    // Nothing changed: nothing sent.
    EXPECT_EQ(r.render(s.frame()), "");

    // Without the option, no link at all.
    Renderer plain;
    // A new renderer has sent nothing yet, so it draws the whole frame, with the https address
    // still in it.
    plain.resize(25, 80);
    EXPECT_EQ(plain.render(s.frame()).find("\x1b]8"), std::string::npos);
}

TEST(WebAddresses, OnlyTerminalsKnownToShowLinksGetThem) {
    struct Case {
        const char* what;
        const char* term;
        // Each pair names a field of TerminalEnvironment and the value to put there; fields not
        // named keep their defaults. VTE gives its version as one number, minor times 100 plus
        // micro for these releases: 5000 is 0.50.0 and 4803 is 0.48.3.
        std::vector<std::pair<const char* TerminalEnvironment::*, const char*>> set;
        bool links;
    } cases[] = {
        {"kitty by its entry", "xterm-kitty", {}, true},
        {"kitty by its window", "xterm-256color", {{&TerminalEnvironment::kittyWindow, "1"}}, true},
        {"foot", "foot", {}, true},
        {"foot's other entry", "foot-extra", {}, true},
        {"WezTerm", "xterm-256color", {{&TerminalEnvironment::termProgram, "WezTerm"}}, true},
        {"iTerm2", "xterm-256color", {{&TerminalEnvironment::termProgram, "iTerm.app"}}, true},
        {"VTE 0.50", "xterm-256color", {{&TerminalEnvironment::vteVersion, "5000"}}, true},
        {"VTE 0.48", "xterm-256color", {{&TerminalEnvironment::vteVersion, "4803"}}, false},
        {"xterm", "xterm-256color", {{&TerminalEnvironment::xtermVersion, "XTerm(390)"}}, false},
        {"the Linux console", "linux", {}, false},
        {"the Linux console with a VTE terminal's variable left over", "linux",
         {{&TerminalEnvironment::vteVersion, "7006"}}, false},
        {"GNU screen in a VTE terminal", "screen",
         {{&TerminalEnvironment::screenSession, "1.pts"}, {&TerminalEnvironment::vteVersion, "7006"}}, false},
        {"tmux in kitty", "tmux-256color",
         {{&TerminalEnvironment::tmuxSession, "/tmp/t,1,0"}, {&TerminalEnvironment::kittyWindow, "1"}}, false},
        {"tmux in WezTerm", "tmux-256color",
         {{&TerminalEnvironment::tmuxSession, "/tmp/t,1,0"}, {&TerminalEnvironment::termProgram, "WezTerm"}}, false},
        {"no TERM", nullptr, {}, false},
    };
    // An empty list, ended by its null entry.
    static const char* const kNoDirs[] = {nullptr};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalEnvironment env;
        env.term = c.term;
        for (auto [field, value] : c.set) env.*field = value;
        env.terminfo.system = kNoDirs; // the name decides, whatever entries this machine has
        EXPECT_EQ(terminalTraits(env).hyperlinks, c.links);
    }
}

TEST(WebAddresses, ADocumentSendsLinksOnlyToATerminalThatShowsThem) {
    const std::string dir = scratchDirectory();
    writeFile(dir + "/doc.txt", "{header f}Addresses\nWrite to mailto:desk@example.org or see https://example.org/guide.\n");
    ASSERT_EQ(runRavelin("build " + dir + "/doc.txt -o " + dir + "/doc").exitCode, 0);
    struct Case {
        const char* what;
        std::vector<std::string> env;
        bool links;
    } cases[] = {
        {"kitty", {"TERM=xterm-kitty"}, true},
        {"a VTE terminal", {"VTE_VERSION=7006"}, true},
        {"xterm", {"XTERM_VERSION=XTerm(390)"}, false},
        {"GNU screen in a VTE terminal", {"TERM=screen", "STY=1.pts", "VTE_VERSION=7006"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the variables that tell one terminal from another, so the terminal the tests are
        // run from does not decide the result. The case's own settings follow.
        std::vector<std::string> env = {"VTE_VERSION=", "KITTY_WINDOW_ID=", "TERM_PROGRAM=", "STY=", "TMUX=",
                                        "XTERM_VERSION=", "LANG=C.UTF-8", "LC_ALL="};
        env.insert(env.end(), c.env.begin(), c.env.end());
        PtyRun run({dir + "/doc"}, env);
        ASSERT_TRUE(run.readUntil("Esc: quit")) << run.output;
        // Taken before Escape is typed, so the checks see only what was sent up to then, not what
        // the program sends on leaving.
        const std::string shown = run.output;
        run.type("\x1b");
        run.finish();
        if (c.links) {
            // Only the opening sequence is looked for, so the check does not depend on how the
            // words after it are styled.
            EXPECT_NE(shown.find(kOpen + "mailto:desk@example.org" + kEnd), std::string::npos) << shown;
            EXPECT_NE(shown.find(kOpen + "https://example.org/guide" + kEnd), std::string::npos) << shown;
        } else {
            // The prefix is common to opening and closing, so a stray closing sequence fails here
            // too.
            EXPECT_EQ(shown.find("\x1b]8"), std::string::npos) << shown;
        }
    }
    std::filesystem::remove_all(dir);
}
