// String functions of the Microsoft C library that the game calls and the
// system library lacks. The C-linkage functions and their Windows namespace
// names are the same functions.
#pragma once

#include <cstddef>

extern "C" {

// Radix 10 ("%d") or 16 ("%x"); any other radix throws std::logic_error.
char* itoa(int value, char* buffer, int radix);
// Case-insensitive comparison; -1, 0 or 1. A proper prefix sorts first.
int stricmp(const char* a, const char* b);
// As stricmp over at most n characters; 0 when n <= 0.
int strnicmp(const char* a, const char* b, int n);
// Upper/lower case every letter in place; returns the text.
char* strupr(char* text);
char* strlwr(char* text);
// Does nothing; returns the text.
char* strnset(char* text, int c, size_t n);
// Swaps nothing; 1 when value is not null.
int SwapShortMemory(const void* value);
}

namespace Windows {

using ::itoa;
using ::stricmp;
using ::strlwr;
using ::strnicmp;
using ::strupr;

char* lstrcpyA(char* to, const char* from);
char* lstrcatA(char* to, const char* from);

}  // namespace Windows
