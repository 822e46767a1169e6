// The machine a document's page runs its program on: VGA colour, text mode
// 3, 25 rows. The page's front end and the first screen's (drawn ahead for
// the page by ravelin) set it up alike, so that the screen the page carries
// is the one its program draws.
#pragma once

#include "platform/machine.h"

inline PcConfig pageMachine(const char* commandTail) {
    PcConfig config;
    config.adapter = PcAdapter::VgaColour;
    config.videoMode = 3;
    config.rows = 25;
    config.commandTail = commandTail;
    return config;
}
