// Puts the template viewer's file into this image at build time. The build
// names the file in RAVELIN_TEMPLATE_FILE.
#include "ravelin/template_image.h"

#ifndef RAVELIN_TEMPLATE_FILE
#error "RAVELIN_TEMPLATE_FILE names the template viewer to carry"
#endif

asm(".pushsection .rodata\n"
    ".balign 16\n"
    ".globl ravelinTemplateStart\n"
    ".hidden ravelinTemplateStart\n"
    ".globl ravelinTemplateEnd\n"
    ".hidden ravelinTemplateEnd\n"
    "ravelinTemplateStart:\n"
    ".incbin \"" RAVELIN_TEMPLATE_FILE "\"\n"
    "ravelinTemplateEnd:\n"
    ".popsection\n");

extern "C" const char ravelinTemplateStart[];
extern "C" const char ravelinTemplateEnd[];

std::string_view templateImage() {
    return std::string_view(ravelinTemplateStart, size_t(ravelinTemplateEnd - ravelinTemplateStart));
}
