// Layout records of the text table read as numbers: integers separated by
// blanks or commas, one token optionally read in hexadecimal.
#pragma once

#include <cstdint>

namespace Windows {

// Reads up to count numbers of the record of key into out (the token at
// hexIndex in hexadecimal); tokens the record lacks leave out as it was.
// Returns the number read; a missing record reads none.
int ReadLayoutRecord(const char* key, int32_t* out, int count, int hexIndex = -1);

}  // namespace Windows
