// The record block of a page: the document record written into the page as
// text, with the digest of the whole record before it, so that the page and
// the creator both know a damaged block from a whole one:
//
//     crc32:1a2b3c4d QUJD...
//
// The digest is the CRC-32 (the one of zip and PNG) of the record's 10011
// bytes, as 8 lower-case hexadecimal digits; the base64 after it holds the
// record less the blanks at the end of its text, which reading puts back.
// Blanks and line ends may stand anywhere in the base64.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document/document_image.h"

constexpr char kRecordDigestTag[] = "crc32:";
constexpr size_t kRecordDigestTagLength = sizeof kRecordDigestTag - 1;

// What a block holds when it cannot be read as a whole record.
enum class RecordBlockFault : uint8_t {
    None,
    Empty,       // nothing but blanks: the template page's block
    NoDigest,    // no digest where it starts
    NotBase64,   // a character that base64 has not, or one after its end
    WrongLength, // fewer bytes than the three colours, or more than a record
    WrongDigest, // the bytes are not those the digest was written for: cut or changed
};

// The CRC-32 of `size` bytes; a record's digest is that of its 10011 bytes,
// a large record's that of all its bytes.
uint32_t crc32Of(const uint8_t* bytes, size_t size);
uint32_t recordDigest(const DocumentImage& record);

// Reads the block's content into `record`; anything but None leaves
// `record` undefined.
RecordBlockFault readRecordBlock(const char* content, size_t length, DocumentImage& record);

// Reads the block of a large record (document/large_record.h) in place:
// its bytes, decoded over the content they come from, at its start, and
// their number in `size`. None only when they match the digest; whether
// they are a sound large record is largeRecordFault's to say.
RecordBlockFault readLargeRecordBlock(char* content, size_t length, size_t& size);

// The bytes of the record the base64 holds: the record less the blanks at
// the end of its text, then the three colours. Returns their number.
size_t recordBlockBytes(const DocumentImage& record, uint8_t (&out)[sizeof(DocumentImage)]);
