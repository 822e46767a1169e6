// The terminal front end: the stand-in PC on a real POSIX terminal.
#pragma once

#include "document/document_image.h"

int runOnTerminal(const DocumentImage& record, int argc, char** argv);
