// The machine with no screen, for an output that is a file or a pipe: what
// the terminal and the Windows console front ends both run in place of a
// screen when the document's header lets its text out.
#pragma once

#include "platform/common/text_out.h"

// Runs `program` with `commandTail` as on a screen, so that its colour
// argument is checked as ever; once past it (the first cursor-shape call or
// wait) the document's text goes to `out` as UTF-8 and `end` ends the
// process: 0 when all of it went out, else 1. A program that ends before
// (the colour argument's message) has that message written out as text, and
// `end` is given its code. Does not return, unless the document's header
// keeps its text in: the front end then refuses, as its world says it.
void runTextOut(const DocumentText& text, const char* commandTail, void (*program)(), Utf8Out out,
                void (*end)(int code));
