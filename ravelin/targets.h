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
    // Of a program named after its source: ".exe", ".html"; for a Linux
    // target, "-arm64" or "-x86_64", used when it is not the machine's own,
    // so that no two targets' programs share a name.
    const char* extension;
};

// The target called `name`, or null.
const Target* findTarget(std::string_view name);
// The machine's own target: its template is the one ravelin carries.
const Target& nativeTarget();
// The names of all targets, for messages: "a, b, c".
std::string targetNames();
// The target whose program or page `image` is, by its form alone (an ELF
// program's processor, a PE program, a page), or null for any other file.
const Target* targetOfImage(std::string_view image);

// Where the templates ravelin does not carry are: RAVELIN_TEMPLATE_DIR when
// set (an absolute path), else lib/ravelin beside the directory of ravelin's
// executable (<prefix>/bin/ravelin finds <prefix>/lib/ravelin). Never a
// place under the current directory: when ravelin's own file cannot be
// found, false with `error` saying so.
// `chosen`: the directory is RAVELIN_TEMPLATE_DIR's.
bool templateDirectory(std::string& dir, std::string& error, bool* chosen = nullptr);

// Why the file open at `fd` as `path` is not to be trusted as a template, or
// "" when it is: it and each folder on its real path belong to root or to
// this user, and none can be written by others (a folder with the sticky
// bit, such as /tmp, is no way in: its entries are the owners' own). Group
// write counts as others' unless the group is root's or this user's.
std::string untrustedFile(int fd, const std::string& path);

// Why `image` is no template of `target`, or "" when it is one: a Windows
// x86-64 program (PE) for windows, an ELF program for the processor of a
// Linux target, a page with the page's markers for web; and the record it
// carries is the empty record of the template viewer.
std::string templateFault(const Target& target, std::string_view image);

// The template image of `target`: `carried` for the native target, else the
// file in the template directory, trusted and checked as above, and, when
// `sha256` is given (the digest of the template ravelin was built beside),
// that very file, unless RAVELIN_TEMPLATE_DIR names other templates. False, with `path` the file looked for (empty when no
// directory) and `error` why, when it cannot be read or is refused.
bool loadTemplate(const Target& target, std::string_view carried, const char* sha256, std::string& image,
                  std::string& path, std::string& error);
