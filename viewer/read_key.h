// readKey: one key code, with extendedKey telling whether it was an
// extended key (its code is then the scan code).
#pragma once

#include <cstdint>

struct KeyVars {
    bool extendedKey = false;
};
extern KeyVars keyVars;
inline bool& extendedKey = keyVars.extendedKey;

uint8_t readKey();
