// The runtime's text files over the DOS services: a file variable with its
// own 128-byte buffer. Writes to a disk file collect in the buffer and go out
// when it is full, at a flush and at close; writes to a character device go
// out at the end of every write operation. Every failure is kept as the I/O
// status until ioResult takes it.
#pragma once

#include <cstdint>

constexpr uint16_t kTextBufferSize = 128;

// I/O status codes besides the DOS error codes.
constexpr uint16_t kDiskWriteError = 101, kFileNotOpen = 103, kNotOpenForOutput = 105;

enum class TextMode : uint8_t { Closed, Input, Output };

struct TextFile {
    char name[256] = {};
    TextMode mode = TextMode::Closed;
    uint16_t handle = 0;
    bool device = false;
    uint16_t count = 0; // bytes waiting in buffer
    uint8_t buffer[kTextBufferSize] = {};
};

void assignText(TextFile& f, const uint8_t* name, uint8_t length);
void resetText(TextFile& f);   // open for reading
void rewriteText(TextFile& f); // create for writing: an existing file is emptied
// One write operation of n bytes.
void writeText(TextFile& f, const uint8_t* bytes, uint16_t n);
void flushText(TextFile& f);
void closeText(TextFile& f);
// The I/O status of the last failed operation, 0 for none; taking it clears it.
uint16_t ioResult();
