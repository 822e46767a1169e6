#include "platform/common/command_tail.h"

#include <string>

const char* commandTail(int argc, char** argv) {
    static std::string tail; // made once, by the front end's entry
    for (int i = 1; i < argc; i++) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    return tail.c_str();
}
