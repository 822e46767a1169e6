// What a page says around its screen, written by ravelin from the document's
// text: the title of the browser's tab, and, for a document whose header
// allows its text in a file, the whole text, for the browser's own find, for
// screen readers and for a browser that runs no scripts. Other documents
// keep their text inside the record, as their programs do.
#pragma once

#include <string>

// The template page's places for them: the first title element, and the
// element that holds the text (empty in the template).
constexpr const char* kPageTitleStart = "<title>";
constexpr const char* kPageTitleEnd = "</title>";
constexpr const char* kPageTextStart = "<pre id=\"ravelin-text\" class=\"unseen\">";
constexpr const char* kPageTextEnd = "</pre>";

// The title as one line of UTF-8: the header line without its flag, runs of
// blanks and Tabs as one blank, none at either end. Empty without a header.
std::string pageTitle(const std::string& text);

// The document as UTF-8 text: the title line (as it stands, without its
// flag), then the body; style codes dropped, link markers and their digits
// left out, a Tab as 8 blanks, CP437 glyphs as their Unicode characters, LF
// line ends: the text a program writes to a file or pipe. Empty when the
// header does not allow printing to a file.
std::string pageText(const std::string& text);

// Fills the title and the text into a template page; `fallbackTitle` stands
// in for a document without a header line. Both are written in ASCII, every
// character beyond it as a numeric reference, as the template is. A template
// without either place is left as it is there.
void fillPageText(std::string& page, const std::string& text, const std::string& fallbackTitle);

// Text as an element's content in the page, in ASCII: "&", "<" and ">" as
// references, every character beyond ASCII as its numeric reference, a
// malformed byte as U+FFFD's.
std::string htmlText(const std::string& utf8);
// Replaces what stands between the first `start` and the `end` after it; a
// page without them is left as it is.
void replaceBetween(std::string& page, const char* start, const char* end, const std::string& content);
