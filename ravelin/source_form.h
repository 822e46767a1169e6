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
// The raw form (--cp437) is the text's bytes as the record holds them; CR,
// LF and CR LF each become a LineEnd.
//
// Both readers add the final line end when it is missing and then the
// trailing blank, and refuse what no record can hold.
#pragma once

#include <string>

#include "ravelin/diagnostic.h"
#include "ravelin/document_text.h"

DocumentText readReadableSource(const std::string& source, const std::string& file, Diagnostics& out);
DocumentText readRawSource(const std::string& source, const std::string& file, Diagnostics& out);

// The readable source of a text that ends in a LineEnd and one blank: reading
// it back gives the same bytes.
std::string writeReadableSource(const std::string& text);
