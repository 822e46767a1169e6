// The record block of a web page: a script element of its own type holding
// the record's digest and the record in base64 (document/record_block.h
// gives the form, which the page checks as ravelin does). A large record's
// block has the same form, its digest that of all its bytes. ravelin writes
// a page by replacing the block's content of the template page, and reads
// it back.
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

// Whether `bytes` are a page: an HTML document whose first script element
// is the record block, where the template page holds it (nothing before it
// in a page can hold a "<": the title and the text are written as
// references). A program's text, or a source that quotes the block's start
// line, is no page.
bool isPage(std::string_view bytes);

// Where the content of the page's one record block begins and ends; empty,
// with `why` set, when there is none, more than one, or it does not end.
std::optional<std::pair<size_t, size_t>> findRecordBlock(std::string_view page, std::string& why);

// The block's content for a record.
std::string encodeRecordBlock(const DocumentImage& record);
// The block's content for a record as a page carries it: the digest, then
// a "~" and the bytes deflated (ravelin/deflate.h), as seven-bit text
// (ravelin/seven_bit.h), which a "<" or a NUL cannot stand in. The page
// inflates them into the plain form above before its program checks it.
std::string encodeDeflatedRecordBlock(const DocumentImage& record);
// The block's content for a large record: all of its bytes.
std::string encodeLargeRecordBlock(const std::string& record);
// `size` bytes as base64, as the blocks hold them.
std::string base64Of(const uint8_t* raw, size_t size);

// The reading below takes either form of a standard record's block.
// The bytes a block's content holds after its digest; empty, with `why`
// set, when it is empty, has no digest, is not base64, or holds a large
// record that does not match its digest. A large record's bytes begin with
// its marker (isLargeBlock); any others are read with decodeRecordBlock.
std::optional<std::string> decodeBlockBytes(std::string_view content, std::string& why);
bool isLargeBlock(const std::string& bytes);

// The record a block's content holds; empty, with `why` set, when the
// block is not whole: empty, without its digest, not base64, of a length
// no record has, or cut or changed since its digest was written.
std::optional<DocumentImage> decodeRecordBlock(std::string_view content, std::string& why);
