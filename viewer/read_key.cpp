#include "viewer/read_key.h"

#include "platform/pc.h"
#include "screen/console.h"

KeyVars keyVars;

uint8_t readKey() {
    while (!keyPressed()) int28(); // the DOS idle call while nothing is typed
    uint8_t ch = readKeyByte();
    if (ch == 0) {
        extendedKey = true;
        return readKeyByte();
    }
    extendedKey = false;
    return ch;
}
