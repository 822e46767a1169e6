// The author's own source, carried by an edition whose record's readable
// form is not that source byte for byte (named anchors, typography, a BOM,
// CR LF, a --cp437 text), so that `ravelin source` can give the very file
// back. The viewer never reads it: it stands after the record.
//
// The block, all numbers little-endian:
//
//     "\x07RAVSRCB"        its marker, 8 bytes
//     form                 1 byte: CarriedForm, the form the source was read in
//     method               1 byte: 1, zlib's deflate
//     source length        8 bytes
//     packed length        8 bytes
//     SHA-256              32 bytes, of the source
//     packed bytes         the source, deflated
//     block length         8 bytes: the bytes from the marker to here
//     "\x07RAVSRCE"        its end, 8 bytes
//
// A program (any system) has the block at the end of its file, after the
// image and after a large record; its end makes it found from the file's
// end. A page has it in an element of its own before </body>, of a type no
// script reads, as the record block's form (crc32:DIGEST BASE64).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ravelin/targets.h"

enum class CarriedForm : uint8_t {
    Readable = 0,
    Cp437 = 1,
    Plain = 2,
    Markdown = 3,
};

constexpr std::string_view kSourceBlockStart = "<script type=\"application/x-ravelin-source\" id=\"ravelin-source\">";

// `edition` (a program's bytes, or a page) made to carry `source`; false,
// with `edition` as it was, when zlib cannot pack it (no memory).
bool carrySource(std::string& edition, RecordForm form, const std::string& source, CarriedForm sourceForm);

struct CarriedSource {
    CarriedForm form = CarriedForm::Readable;
    std::string bytes; // the source, as the author's file held it
    size_t packedSize = 0;
};

enum class CarriedLookup {
    None,    // the edition carries no source: its record's readable form is its source
    Found,   // `source` is filled and matches its digest
    Damaged, // a block is there but cut or changed; `why` says how
};

// The source `edition` carries. `recordEnd` is where its record ends in the
// bytes: a block's marker found after it with no end is a block cut short.
CarriedLookup findCarriedSource(std::string_view edition, size_t recordEnd, CarriedSource& source,
                                std::string& why);

// `edition` without the source it carries: the edition its record's
// readable form builds.
std::string withoutCarriedSource(std::string_view edition);

// The name of a form, for info: "readable", "cp437", "plain", "markdown".
const char* carriedFormName(CarriedForm form);
