#include "ravelin/nearest_cp437.h"

#include <array>
#include <memory>

#include "document/control_codes.h"
#include "platform/cp437.h"
#include "ravelin/text_out.h"
#include "ravelin/typography.h"

namespace {

// The code of each glyph of the first plane, -1 for none: made once, the
// lowest code of a glyph winning.
const std::array<int16_t, 0x10000>& codesByGlyph() {
    static const std::unique_ptr<std::array<int16_t, 0x10000>> table = [] {
        auto t = std::make_unique<std::array<int16_t, 0x10000>>();
        t->fill(-1);
        // Counting down lets a lower code overwrite a higher one with the same glyph. Code 0 is
        // never entered.
        for (int c = 255; c > 0; c--) (*t)[cp437::glyph(uint8_t(c))] = int16_t(c);
        return t;
    }();
    return *table;
}

// The letters of U+00C0..U+017F without their accents ('\0' where the
// character is no letter).
constexpr char kLatin1Letters[] = "AAAAAAACEEEEIIIIDNOOOOO\0OUUUUYTsaaaaaaaceeeeiiiidnooooo\0ouuuuyty";
// Indexed by the distance from U+0100: U+0141 gives 0x41, entry 65, an "L". Ligatures get a single
// letter too, as U+0152 gives "O".
constexpr char kLatinExtendedA[] = "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOo"
                                   "OoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// A letter dropped or doubled would shift all those after it. sizeof counts the embedded '\0'
// entries, and the 1 taken off is the terminator.
static_assert(sizeof kLatin1Letters - 1 == 0x40 && sizeof kLatinExtendedA - 1 == 0x80);

bool isRecordControl(uint8_t code) {
    return code == LineEnd || code == Tab || code == LinkMark || isStyleCode(code);
}

} // namespace

bool appendCp437(char32_t ch, std::string& out) {
    if (ch >= 0x20 && ch < 0x7F) {
        out += char(ch);
        return true;
    }
    if (ch >= 0x20 && ch < 0x10000 && !(ch >= 0x7F && ch < 0xA0)) {
        int code = codesByGlyph()[ch];
        if (code > 0 && !isRecordControl(uint8_t(code))) {
            out += char(code);
            return true;
        }
    }
    if (const char* form = nearestForm(ch)) {
        out += form;
    } else if (ch >= 0xC0 && ch < 0x100 && kLatin1Letters[ch - 0xC0]) {
        out += kLatin1Letters[ch - 0xC0];
    } else if (ch >= 0x100 && ch < 0x180) {
        out += kLatinExtendedA[ch - 0x100];
    } else if (ch >= 0x239B && ch <= 0x23AD) {
        out += char(0xB3); // the pieces of tall brackets and braces: a bar
    } else if ((ch >= 0x300 && ch < 0x370) || ch == 0xFEFF) {
        // a combining accent goes, its letter stays; a byte order mark shows nothing
    } else {
        out += '?';
    }
    // False even when nothing was appended, as for a combining accent.
    return false;
}

char letterWithoutAccent(char32_t ch) {
    if (ch >= 0xC0 && ch < 0x100) return kLatin1Letters[ch - 0xC0];
    if (ch >= 0x100 && ch < 0x180) return kLatinExtendedA[ch - 0x100];
    return 0;
}

void StandIns::add(char32_t ch, const std::string& form, int line, int column) {
    // Matched by character alone, so a repeat only raises the count: the form and place of the
    // first stay.
    for (Seen& s : seen_)
        if (s.ch == ch) {
            s.count++;
            return;
        }
    seen_.push_back(Seen{ch, form, line, column, 1});
}

void StandIns::report(const std::string& file, bool strict, Diagnostics& out) const {
    for (const Seen& s : seen_) {
        std::string shown;
        if (s.ch >= 0x20 && !(s.ch >= 0x7F && s.ch < 0xA0)) appendUtf8(shown, s.ch);
        std::string written;
        // The form holds CP437 bytes, so each goes back through its glyph to UTF-8 for the
        // message.
        for (char c : s.form) appendUtf8(written, cp437::glyph(uint8_t(c)));
        const std::string becomes = written.empty() ? "is left out" : "is written as \"" + written + "\"";
        out.push_back(Diagnostic{file, s.line, s.column, !strict,
                                 "the character U+" + hexDigits(unsigned(s.ch), 4) +
                                     (shown.empty() ? "" : " (" + shown + ")") + " has no CP437 form" +
                                     (strict ? "" : " and " + becomes) + ": " + decimal(s.count) +
                                     (s.count == 1 ? " time" : " times") + ", the first here" +
                                     (strict ? " (without --strict it " + becomes + ")" : " (--strict refuses it)")});
    }
}

void reportCount(const std::string& file, bool strict, long count, int line, int column, const std::string& what,
                 Diagnostics& out) {
    if (count == 0) return;
    out.push_back(Diagnostic{file, line, column, !strict,
                             decimal(count) + " " + what + ", the first here" +
                                 (strict ? " (refused with --strict)" : " (--strict refuses it)")});
}
