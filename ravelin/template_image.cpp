// Puts the template viewer's file and the first-screen program's into this
// image at build time. The build names them in RAVELIN_TEMPLATE_FILE and
// RAVELIN_FIRST_SCREEN_FILE.
#include "ravelin/template_image.h"

#if !defined(RAVELIN_TEMPLATE_FILE) || !defined(RAVELIN_FIRST_SCREEN_FILE)
#error "RAVELIN_TEMPLATE_FILE and RAVELIN_FIRST_SCREEN_FILE name the programs to carry"
#endif

// The labels sit directly around the included bytes, so end minus start is the file's exact size;
// alignment padding falls before the start label. file must be a string literal, since it is
// joined to its neighbours.
#define RAVELIN_CARRY(start, end, file)                                                                               \
    ".balign 16\n"                                                                                                     \
    ".globl " #start "\n"                                                                                              \
    ".hidden " #start "\n"                                                                                             \
    ".globl " #end "\n"                                                                                                \
    ".hidden " #end "\n" #start ":\n"                                                                                  \
    ".incbin \"" file "\"\n" #end ":\n"

// Without .popsection, what the compiler emits next could land in .rodata.
asm(".pushsection .rodata\n" RAVELIN_CARRY(ravelinTemplateStart, ravelinTemplateEnd, RAVELIN_TEMPLATE_FILE)
        RAVELIN_CARRY(ravelinFirstScreenStart, ravelinFirstScreenEnd, RAVELIN_FIRST_SCREEN_FILE) ".popsection\n");

// Arrays, so that each name is the label's address; a pointer would load the program's first bytes
// as one.
extern "C" const char ravelinTemplateStart[];
extern "C" const char ravelinTemplateEnd[];
extern "C" const char ravelinFirstScreenStart[];
extern "C" const char ravelinFirstScreenEnd[];

std::string_view templateImage() {
    // The length comes from the labels, so zero bytes inside the program do not end the view.
    return std::string_view(ravelinTemplateStart, size_t(ravelinTemplateEnd - ravelinTemplateStart));
}

std::string_view firstScreenImage() {
    return std::string_view(ravelinFirstScreenStart, size_t(ravelinFirstScreenEnd - ravelinFirstScreenStart));
}
