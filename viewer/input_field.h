// The one-line editor of the prompts.
#pragma once

#include <cstdint>

struct InputFieldVars {
    bool insertMode = false;
    uint16_t fieldStatus = 0;
};
extern InputFieldVars inputFieldVars;
inline bool& insertMode = inputFieldVars.insertMode;
inline uint16_t& fieldStatus = inputFieldVars.fieldStatus;
