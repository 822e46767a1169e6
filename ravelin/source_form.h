// The two forms of a document source.
//
// The readable form is UTF-8 text with LF line ends (CR LF is read as LF):
// every character stands for the CP437 code whose glyph it is, a Tab is a
// Tab, a line end is the record's LineEnd, and the control codes of the
// record are written as markup tokens:
//
//     {b} BoldOn      {u} UnderlineOn     {i} ItalicOn      {link} LinkMark
//     {/b} BoldOff    {/u} UnderlineOff   {/i} ItalicOff    {{  a "{"
//
// and a few more that the record holds no code for:
//
//     {anchor NAME}    marks the line it stands on
//     {link NAME}      a LinkMark and the number of the line {anchor NAME} marks
//     {link NAME}words{/link}  the same, then the words that carry the link
//                      between UnderlineOn and UnderlineOff, on one line
//     {header F}       at the very start: the header flag F (# f p); the rest
//                      of the line is the title
//     {colours B,T,S}  alone on the first line: the record's three colours
//
// A byte order mark is skipped. A typographic character with no CP437 glyph
// (a dash, a curly quote, ...) is written as its nearest form, with one
// warning for each kind; ReadOptions::strict refuses it.
//
// The raw form (--cp437) is the text's bytes as the record holds them; CR,
// LF and CR LF each become a LineEnd.
//
// Both readers add the final line end when it is missing and then the
// trailing blank, and refuse what no record can hold.
#pragma once

#include <cstdint>
#include <string>

#include "ravelin/diagnostic.h"
#include "ravelin/document_text.h"

struct ReadOptions {
    bool strict = false; // refuse typographic characters rather than write their nearest forms
};

DocumentText readReadableSource(const std::string& source, const std::string& file, Diagnostics& out,
                                const ReadOptions& options = {});
DocumentText readRawSource(const std::string& source, const std::string& file, Diagnostics& out);

// The readable source of a text that ends in a LineEnd and one blank, with
// a {colours} line when `colours` are given and are not the defaults, and
// the anchors of a contents list (ravelin/contents_list.h) with the links to
// their lines by name: reading it back gives the same bytes, colours and list.
std::string writeReadableSource(const std::string& text, const uint8_t colours[3] = nullptr,
                                const std::string& contents = "");
