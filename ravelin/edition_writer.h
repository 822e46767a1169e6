// An edition's record written into its template: below the commands, the
// counterpart of edition_record.h, which reads it back.
#pragma once

#include <cstdint>
#include <string>

#include "ravelin/targets.h"

// The edition of `text` for a target whose template is `image`, `form` its
// kind: on return `image` holds the record of the text in place (a
// program's in its image, a page's in its record block). The one place a
// text becomes an edition's record, for build, view and the page's first
// screen alike. False, with `why` set, when the template holds no record
// to replace.
// `contents` is the list of the text's anchors a record keeps after
// its text (ravelin/contents_list.h), or empty.
bool makeEdition(std::string& image, RecordForm form, const std::string& text, const uint8_t colours[3],
                 std::string& why, const std::string& contents = "");
