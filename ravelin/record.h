// The document record: filled from a text, read back from a program image.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "document/document_image.h"
#include "document/large_record.h"
#include "ravelin/diagnostic.h"


// A record holding `text` (at most 10000 bytes), blanks after it, and the
// colours bar, text, style.
// `contents`, a contents list (ravelin/contents_list.h), goes after the
// text's final blank when the two fit.
DocumentImage fillRecord(const std::string& text, const uint8_t colours[3], const std::string& contents = "");
// The contents list after the text of a record, or "" when it has none.
std::string recordContents(const DocumentImage& record);

// The record's text: its first textLength bytes (at most 10000).
std::string recordText(const DocumentImage& record);

// Where the record starts in a program image. The record is found through its
// marker: the length byte 5 and "ZZZZZ". The first marker is the record's;
// any other must lie inside that record's own text. Empty, with `why` set,
// when the image holds no record or more than one marker outside it.
std::optional<size_t> findRecord(const std::string& image, std::string& why);

// Whether a text needs the large record: more than 10000 bytes, or more
// body lines than the standard record indexes.
bool needsLargeRecord(const std::string& text);

// The large record of a text (document/large_record.h): its figures, its
// sparse line index, the text and after it `contents`, a contents list.
std::string largeRecordOf(const std::string& text, const uint8_t colours[3], const std::string& contents = "");
// The contents list after a large record's text, or "" when it has none.
std::string largeRecordContents(const std::string& record);

// The stub a program carries in its standard record slot: where in the
// program's file the large record lies, and its colours.
DocumentImage largeStub(uint64_t offset, uint64_t length, const uint8_t colours[3]);

// The faults of a large record read back: largeRecordFault's, a line
// index or line count other than its text gives, and what no source builds
// again: a last byte other than the blank, bytes after the text other than
// a well-formed contents list, a text the standard record holds.
void checkLargeRecord(const std::string& record, const std::string& file, Diagnostics& out);

// The record at `offset` of an image.
DocumentImage recordAt(const std::string& image, size_t offset);

// The faults of a record read from a program: a marker other than the
// creator writes, a textLength outside 2..10000, no LineEnd and blank as the
// last two bytes, bytes other than blanks after the text, more body lines
// than the standard record indexes. Named by text line and column.
void checkRecord(const DocumentImage& record, const std::string& file, Diagnostics& out);
