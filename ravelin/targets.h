// The systems ravelin writes programs for: one table of targets, each with
// its template viewer and how its record is found and replaced, and where
// the templates ravelin does not carry are looked for.
#pragma once

#include <string>
#include <string_view>

// How a target's template holds its record.
enum class RecordForm : unsigned char {
    Binary, // a program image: the record found by its marker, replaced in place
    Page,   // a web page: the record in the page's record block (ravelin/record_block.h)
};

struct Target {
    const char* name;         // as --target takes it
    const char* templateFile; // its file in the template directory
    RecordForm form;
    const char* extension; // of a program named after its source: "", ".exe", ".html"
};

// The target called `name`, or null.
const Target* findTarget(std::string_view name);
// The machine's own target: its template is the one ravelin carries.
const Target& nativeTarget();
// The names of all targets, for messages: "a, b, c".
std::string targetNames();

// Where the templates ravelin does not carry are: RAVELIN_TEMPLATE_DIR when
// set, else lib/ravelin beside the directory of ravelin's executable
// (<prefix>/bin/ravelin finds <prefix>/lib/ravelin).
std::string templateDirectory();

// The template image of `target`: `carried` for the native target, else the
// file in the template directory. False, with `path` the file looked for and
// `error` why, when it cannot be read.
bool loadTemplate(const Target& target, std::string_view carried, std::string& image, std::string& path,
                  std::string& error);
