# Writes OUTPUT, a C++ file that defines the document record filled from
# SOURCE (the text's bytes) and COLOURS (bar, text, style).
file(READ ${SOURCE} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR length "${digits} / 2")
if(length LESS 2 OR length GREATER 10000)
  message(FATAL_ERROR "${SOURCE}: a document text holds 2 to 10000 bytes, this one ${length}")
endif()
math(EXPR pad "10000 - ${length}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x20," ${pad} blanks)
math(EXPR lo "${length} % 256")
math(EXPR hi "${length} / 256")
list(GET COLOURS 0 bar)
list(GET COLOURS 1 text)
list(GET COLOURS 2 style)
file(WRITE ${OUTPUT}
"// Generated from ${SOURCE}; do not edit.
#include \"document/document_image.h\"

extern const DocumentImage documentImage;
__attribute__((used)) const DocumentImage documentImage = {
    {${lo}, ${hi}}, 5, {'Z', 'Z', 'Z', 'Z', 'Z'},
    {${bytes}${blanks}},
    ${bar}, ${text}, ${style}};
")
