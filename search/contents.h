// The contents window: the named anchors of the document in document order,
// each with its line's first words, chosen with the arrows and Enter.
//
// ravelin writes the list after the text's final blank, where no reader of
// the record looks (drawing, find, print and the index all stop at the
// final LineEnd, and an older viewer shows the same document):
//
//     LinkMark                        the list begins
//     LinkMark N UnderlineOn words UnderlineOff LineEnd   one for each anchor,
//                                     a link to its line N and its first words
//     LineEnd                         the list ends
//     NAME LineEnd                    the anchors' names, in the same order,
//                                     for ravelin source and the page
//
// then the blanks of the record. A large record carries no list.
#pragma once

#include "document/viewer_state.h"

// The position of the list's first entry, or 0 when the record has none.
TextPosition contentsList(const ViewerState& s);

// C: the window, until Enter follows the entry chosen or Esc closes it.
void showContents(ViewerState& s);
