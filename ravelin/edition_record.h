// The record an edition carries: a program of any system, or a page. One
// lookup for every command that reads an edition's record back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ravelin/diagnostic.h"

struct EditionRecord {
    const char* kind = "program"; // "program" or "page"
    std::string text;             // the record's text in use
    std::string contents;         // the contents list after it (ravelin/contents_list.h), or ""
    uint8_t colours[3] = {0, 0, 0}; // bar, text, style
    // A large record (document/large_record.h): its figures as it holds them.
    bool large = false;
    uint32_t lineCount = 0;
    uint8_t indexShift = 0;
    size_t end = 0; // where the record ends in the edition's bytes
};

enum class EditionLookup {
    Found,        // `record` is filled; `faults` holds what is not well-formed in it
    NotAnEdition, // the bytes are no program and no page: a source, perhaps
    Damaged,      // a program or page whose record cannot be known; `why` says why
};

// The record of the edition whose bytes are `bytes`, `file` naming it in the
// faults.
EditionLookup readEditionRecord(const std::string& bytes, const std::string& file, EditionRecord& record,
                                Diagnostics& faults, std::string& why);
