// The document a program's image carries, as each main hands it to its
// front end: the record ravelin writes into the image's slot, or the large
// record the slot's stub points to.
#pragma once

#include <cstdint>

#include "document/document_image.h"
#include "document/plain_text.h"

// The record slot of this image (ravelin/template_record.cpp in the
// template; ravelin writes each program's own in its place).
extern const DocumentImage documentImage;

// What reaches a program's own file (platform/common/own_file.h): `length`
// bytes at `offset`, mapped; null with or without `why` when they cannot be.
using MapOwnFile = const uint8_t* (*)(uint64_t offset, uint64_t length, const char*& why);

// Finds the document, its large record through `map`. False when it cannot
// be shown; `say` (null: say nothing) is then given, part by part, the line
// for standard error: "NAME: " and why, with its line end, NAME being the
// first of the program's arguments `argv` ("viewer" when there is none).
bool openCarriedDocument(MapOwnFile map, char** argv, void (*say)(const char* part));
// The document openCarriedDocument found, run on the machine.
[[noreturn]] void showCarriedDocument();
// Its text, for an output that is no screen: whether its header lets it
// out, the whole text as runs, and the title alone.
bool carriedTextAllowed();
void carriedTextRuns(PlainTextRun run, void* context);
void carriedTitleRuns(PlainTextRun run, void* context);
