#include "ravelin/typography.h"

namespace {

struct NearestForm {
    char32_t ch;
    const char* bytes;
};

// None of these has a glyph of its own in CP437 (the tests hold it): a
// character that has one, such as « » • or the no-break space, is that code.
constexpr NearestForm kForms[] = {
    {0x2010, "-"},   // hyphen
    {0x2011, "-"},   // non-breaking hyphen
    {0x2012, "-"},   // figure dash
    {0x2013, "-"},   // en dash
    {0x2014, "-"},   // em dash
    {0x2015, "-"},   // horizontal bar
    {0x2212, "-"},   // minus sign
    {0x2018, "'"},   // left single quotation mark
    {0x2019, "'"},   // right single quotation mark, the apostrophe
    {0x201A, "'"},   // single low-9 quotation mark
    {0x201B, "'"},   // single high-reversed-9 quotation mark
    {0x2032, "'"},   // prime
    {0x201C, "\""},  // left double quotation mark
    {0x201D, "\""},  // right double quotation mark
    {0x201E, "\""},  // double low-9 quotation mark
    {0x201F, "\""},  // double high-reversed-9 quotation mark
    {0x2033, "\""},  // double prime
    {0x2039, "<"},   // single left-pointing angle quotation mark
    {0x203A, ">"},   // single right-pointing angle quotation mark
    {0x2026, "..."}, // horizontal ellipsis
    {0x00A9, "(c)"}, // copyright sign
    {0x00AE, "(R)"}, // registered sign
    {0x2122, "(TM)"}, // trade mark sign
    {0x2260, "!="},  // not equal to
    {0x00D7, "x"},   // multiplication sign
    {0x2002, " "},   // en space
    {0x2003, " "},   // em space
    {0x2007, " "},   // figure space
    {0x2008, " "},   // punctuation space
    {0x2009, " "},   // thin space
    {0x200A, " "},   // hair space
    {0x202F, " "},   // narrow no-break space
    {0x00AD, ""},    // soft hyphen: shown only where a line breaks, never here
    {0x200B, ""},    // zero width space
};

} // namespace

const char* nearestForm(char32_t ch) {
    for (const NearestForm& f : kForms)
        if (f.ch == ch) return f.bytes;
    return nullptr;
}
