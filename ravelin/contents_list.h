// The list of the named anchors a record carries after its text's final
// blank, where no reader of the record looks (drawing, find, print and the
// index all stop at the final LineEnd, so an older viewer shows the same
// document): the anchors' lines with their first words, for a contents
// window, and their names, which `ravelin source` writes back.
//
//     LinkMark                                        the list begins
//     LinkMark N UnderlineOn words UnderlineOff LineEnd  for each anchor, in
//                                                     document order: a link
//                                                     to its line N and that
//                                                     line's first words
//     LineEnd                                         the entries end
//     NAME LineEnd                                    the names, in that order
//
// then the record's blanks; a large record carries the same list right
// after its text (document/large_record.h).
#pragma once

#include <string>
#include <vector>

// An anchor's name, as the record keeps it and the readable form writes it:
// 1 to kLongestAnchorName of the ASCII letters, digits, "-", "_" and ".",
// not digits alone (so that {link 12} never reads as line 12) nor line-N
// (the page's address for line N). A name may begin with a digit, as the
// web names a heading "1. Introduction".
constexpr size_t kLongestAnchorName = 55; // {anchor NAME} in the readable form's 64 columns a token
bool isAnchorName(const std::string& name);
bool isAnchorNameChar(char c);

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
