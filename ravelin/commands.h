// The two commands of ravelin. Each returns the exit code: 0 done, 1 refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/document_image.h"
#include "ravelin/targets.h"

struct BuildOptions {
    bool rawSource = false; // --cp437
    uint8_t colours[3] = {kDefaultColours[0], kDefaultColours[1], kDefaultColours[2]};
    std::string source;
    std::string program;
    RecordForm form = RecordForm::Binary; // how the template holds its record
};

// Writes the program (or page) from the template's bytes.
int buildCommand(const BuildOptions& options, std::string_view templateImage);
int infoCommand(const std::string& path, bool rawSource);
// `info` on a file's bytes, read already; `path` names it in the output.
int infoOfBytes(const std::string& bytes, const std::string& path, bool rawSource);
