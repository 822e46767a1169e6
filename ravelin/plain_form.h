// Plain text and Markdown: an author's text as it is, with no tokens. Both
// give the text a header line of their own (the title, the print flag) and
// write each character with no CP437 form as its nearest one.
#pragma once

#include <cstdint>
#include <string>

#include "document/control_codes.h"
#include "ravelin/diagnostic.h"
#include "ravelin/document_text.h"

struct TextFormOptions {
    bool strict = false;                  // refuse what is written otherwise than it stands
    std::string title;                    // --title; else the form finds one
    uint8_t headerFlag = HeaderPrintFile; // --print file|printer|none
};

// The title of a text that names none: its file's name, or for standard
// input ("-") what it is.
std::string titleOfFile(const std::string& file);

// The header line's bytes for `title`, cut to the width of a line: the flag,
// the title's CP437 form, the LineEnd.
std::string headerLine(uint8_t flag, const std::string& title);

// Plain text: Tabs to the next multiple of 8 columns, a line wider than 80
// columns wrapped at a blank with its continuation indented as it is.
DocumentText readPlainSource(const std::string& source, const std::string& file, Diagnostics& out,
                             const TextFormOptions& options);
