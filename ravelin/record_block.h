// The record block of a web page: a script element of its own type holding
// the record's digest and the record in base64 (document/record_block.h
// gives the form, which the page checks as ravelin does). ravelin writes a
// page by replacing the block's content of the template page, and reads it
// back.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "document/document_image.h"

constexpr std::string_view kRecordBlockStart = "<script type=\"application/x-ravelin-record\" id=\"ravelin-record\">";
constexpr std::string_view kRecordBlockEnd = "</script>";

// Where the content of the page's one record block is: its first byte and
// the byte after it. Empty, with `why` set, when the page has none or more
// than one.
std::optional<std::pair<size_t, size_t>> findRecordBlock(std::string_view page, std::string& why);

// The block's content for a record.
std::string encodeRecordBlock(const DocumentImage& record);

// The record a block's content holds; empty, with `why` set, when the
// block is not whole: empty, without its digest, not base64, of a length
// no record has, or cut or changed since its digest was written.
std::optional<DocumentImage> decodeRecordBlock(std::string_view content, std::string& why);
