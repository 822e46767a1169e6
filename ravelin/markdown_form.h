// Markdown (CommonMark with GitHub's tables, strikethrough and task lists),
// read by md4c and laid out for the 80-column screen as a readable-form
// text: headings as anchors (named as the web names them, where a name of
// the record can be) in the style colour, emphasis as style codes, lists,
// block quotes, code, tables in box lines, links to headings as link words
// and a list of them as a menu.
// The readable form's reader then makes the record, so every edition reads
// it as it reads any other.
#pragma once

#include <string>
#include <vector>

#include "ravelin/diagnostic.h"
#include "ravelin/document_text.h"
#include "ravelin/plain_form.h"

// The readable form of the laid-out text, and the Markdown line each of its
// lines comes from (the header line first).
struct MarkdownLayout {
    std::string readable;
    std::vector<int> sourceLine;
};
MarkdownLayout layOutMarkdown(const std::string& source, const std::string& file, Diagnostics& out,
                              const TextFormOptions& options);

// The record's text of a Markdown source, its places and faults named by
// the Markdown's lines.
DocumentText readMarkdownSource(const std::string& source, const std::string& file, Diagnostics& out,
                                const TextFormOptions& options);

// The anchor the web gives a heading of this text (UTF-8): blanks at either
// end gone, lower case, each blank a "-", punctuation and symbols other than
// "-" and "_" gone, letters of any script kept.
std::string headingSlug(const std::string& text);
