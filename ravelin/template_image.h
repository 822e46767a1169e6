// The programs carried in ravelin's own image, as the build linked and
// stripped them: the template viewer (the viewer program with an empty
// record) and the first-screen program (the same system with an empty
// record on the front end that writes a page's first screen, which only
// ravelin runs).
#pragma once

#include <string_view>

std::string_view templateImage();
std::string_view firstScreenImage();
