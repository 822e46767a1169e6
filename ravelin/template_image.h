// The template viewer, carried in ravelin's own image: the viewer program
// with an empty record, as the build linked and stripped it.
#pragma once

#include <string_view>

std::string_view templateImage();
