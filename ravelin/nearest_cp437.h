// A character of a plain or Markdown text as the record shows it: its CP437
// code when it has one, else its nearest form (the typography table, the
// letter without its accent, a bar for the pieces of a tall bracket), else
// "?". Those two forms read whatever characters an author's file holds.
#pragma once

#include <string>
#include <vector>

#include "ravelin/diagnostic.h"

// Appends the CP437 bytes that show `ch` to `out`; false when they stand in
// for it (so too for a control character, and for a character whose code
// is a control code of the record).
bool appendCp437(char32_t ch, std::string& out);

// The letter U+00C0..U+017F stands for without its accent ('s' for the
// sharp s), or 0 for a character that is no such letter.
char letterWithoutAccent(char32_t ch);

// The stand-ins of one text, counted by character, each told once: how
// many, where the first stands, what was written.
class StandIns {
public:
    void add(char32_t ch, const std::string& form, int line, int column);
    // A warning for each character, or with `strict` a refusal.
    void report(const std::string& file, bool strict, Diagnostics& out) const;

private:
    struct Seen {
        char32_t ch;
        std::string form;
        int line, column;
        long count;
    };
    std::vector<Seen> seen_;
};

// One warning (or with `strict` a refusal) for `count` lines of one kind,
// placed at the first: "N lines wider than 80 columns, wrapped, the first here".
void reportCount(const std::string& file, bool strict, long count, int line, int column, const std::string& what,
                 Diagnostics& out);
