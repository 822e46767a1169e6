// The program: the viewer with its record, on the terminal front end.
#include "document/document_image.h"
#include "platform/terminal/terminal.h"

extern const DocumentImage documentImage;

int main(int argc, char** argv) { return runOnTerminal(documentImage, argc, argv); }
