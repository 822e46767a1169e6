// The record block of a web page: a script element of its own type holding
// the document record in base64, less the blanks at the end of the record's
// text, which the page's script puts back. ravelin writes a page by
// replacing the block's content of the template page, and reads it back.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "document/document_image.h"
#include "document/large_record.h"

constexpr std::string_view kRecordBlockStart = "<script type=\"application/x-ravelin-record\" id=\"ravelin-record\">";
constexpr std::string_view kRecordBlockEnd = "</script>";

// Where the content of the page's one record block is: its first byte and
// the byte after it. Empty, with `why` set, when the page has none or more
// than one.
std::optional<std::pair<size_t, size_t>> findRecordBlock(std::string_view page, std::string& why);

// The block's content for a record.
std::string encodeRecordBlock(const DocumentImage& record);
// The block's content for a large record: all of its bytes.
std::string encodeLargeRecordBlock(const std::string& record);

// The bytes a block's content holds; empty, with `why` set, when it is not
// base64. A large record's begin with its marker (isLargeBlock).
std::optional<std::string> decodeBlockBytes(std::string_view content, std::string& why);
bool isLargeBlock(const std::string& bytes);

// The record a block's content holds; empty, with `why` set, when it is
// not base64 of at most one record's bytes.
std::optional<DocumentImage> decodeRecordBlock(std::string_view content, std::string& why);
