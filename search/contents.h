// C: the contents window, over the list of the named anchors a record
// carries after its text (ravelin/contents_list.h): each anchor's line's
// first words, in document order, chosen with the arrows and Enter.
#pragma once

#include "document/viewer_state.h"

// Where the list's first entry stands, or 0 when the record carries none
// (a large record never does).
TextPosition contentsList(const ViewerState& s);

// The window, until Enter goes to the chosen entry's line (a jump the way
// back remembers) or Esc closes it; then the page is drawn again.
void showContents(ViewerState& s);
