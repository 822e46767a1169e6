#include "platform/web/page_keys.h"

#include "platform/common/glyphs.h"
#include "platform/common/key_table.h"

uint16_t pageKey(uint32_t input) {
    uint8_t mods = uint8_t((input >> 24) & 15);
    switch (pageInputKind(input)) {
    case kPageCharacter: {
        uint32_t codePoint = input & 0x1FFFFF;
        // Control characters (Esc, Enter, Backspace, Tab) come as themselves;
        // any other character as its PC code, when the PC has one.
        int code = codePoint < 0x80 ? int(codePoint) : cp437FromUnicode(codePoint);
        if (code <= 0) return 0;
        uint8_t ch = uint8_t(code);
        if (mods & kModAlt) return altKey(ch);
        bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        if ((mods & kModCtrl) && letter) return charKey(uint8_t(ch & 0x1F));
        return charKey(ch);
    }
    case kPageSequence:
        return sequenceKey(char((input >> 16) & 0xFF), int((input >> 8) & 0xFF), char(input & 0xFF), mods);
    default:
        return 0;
    }
}
