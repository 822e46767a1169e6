// The contents list a record carries after its text's final blank, for the
// viewer's contents window (search/contents.h gives its form) and for the
// anchors' names that `ravelin source` writes back.
#pragma once

#include <string>
#include <vector>

struct NamedLine {
    std::string name;
    int line; // the body line its anchor marks
};

// The list of `anchors` (in document order) for the record text `text`: each
// a link to its line and that line's first words; empty when there are none.
std::string contentsListOf(const std::string& text, const std::vector<NamedLine>& anchors);

// The anchors of a list, or nothing when `list` is not one that
// contentsListOf writes (`list` may be followed by blanks).
bool readContentsList(const std::string& list, std::vector<NamedLine>& anchors);
