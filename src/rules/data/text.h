// Token, case and folder functions of the game's text readers (with the name
// hash vGetHash of platform/win32/textcase.h), and the line reader of the text
// tables.
#pragma once

#include <cstdint>

#include "platform/win32/textcase.h"  // vGetHash

namespace Windows {
class XStream;
}

// Reads one token from line into token (the caller's buffer is at least as
// long as the line). Blanks and control characters (1 to 32) are skipped; a
// token in double quotes runs to the closing quote (no escapes); any other
// token ends before a byte of 32 or less or a comma, which is not consumed.
// Returns where reading goes on, or null for a quote that is never closed.
const char* GetToken(const char* line, char* token);
// The token as a decimal integer (text that is no number gives 0); null,
// with value untouched, when there is no token or it is empty.
const char* GetToken(const char* line, int* value);
// The token as hexadecimal digits; null when it holds no hexadecimal number.
const char* GetTokenHex(const char* line, int* value);

char* vStrUpr(char* text);
char* vStrLwr(char* text);
// Creates the folder for its owner only (0700); 0 or -1. "\" separators are
// accepted.
int vMkDir(const char* path);
// Removes nothing; 1.
int vRmDir(const char* path);
// "INFO: %s\n" / "ERROR: %s\n" on the standard output.
void ReportInfo(const char* text);
void ReportError(const char* text);

// Reads one line of a text stream byte by byte. Carriage returns are
// dropped; a line feed ends the line, which is terminated and returned (1).
// A line that fills the buffer (size - 1 bytes) is returned as it stands and
// its rest comes as the next line. When the stream ends before a line feed
// the bytes gathered are dropped and the result is 0, so the last line counts
// only with its line feed. size must be at least 2.
int UniGets(char* buffer, int size, Windows::XStream* stream);
