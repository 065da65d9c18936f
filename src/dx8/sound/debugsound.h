// Debugging aids of the sound emulation: dumps a sample buffer as an AIFF
// file, makes file references and files for such dumps, and turns a
// direction into angles. Nothing in the game calls them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dx8/core/d3dx8math.h"

namespace Windows {

// out.z = the length of in; out.y = the angle (radians) whose cosine is
// z / sqrt(x^2 + z^2), negated when x < 0, 0 when x and z are 0; out.x = the
// angle whose cosine is z / sqrt(y^2 + z^2), less pi/2 when z < 0, negated
// when y < 0, 0 when y and z are 0. Returns out; out may be in.
D3DXVECTOR3* D3DXVec3CartesianToPolar(D3DXVECTOR3* out, const D3DXVECTOR3* in);

}  // namespace Windows

namespace Quarn {

// Writes the value as an 80-bit IEEE extended float, big-endian, into the
// ten bytes at out (the sample-rate field of AIFF).
void _af_convert_to_ieee_extended(double value, unsigned char* out);

// Writes PCM samples as the uncompressed AIFF file "sounds/%05d.aiff" in the
// working folder: numbered id, or, when id is 0, by a counter of its own that
// starts at 0. 16-bit samples are stored big-endian and 8-bit ones signed, as
// AIFF wants. False when the file cannot be written or the arguments make no
// sound (no channels, bits other than 8 or 16).
bool debugWriteBuffer(int id, const void* data, int channels, int bitsPerSample, size_t bytes,
                      int sampleRate);

// A reference to a file or folder that exists: its absolute path, with
// symbolic links and "." and ".." resolved.
struct FSRef {
  std::string path;
};

// Fills ref for the file or folder at path. 0, or the errno of the failed
// look-up (ENOENT for a path that does not exist); ref is left as it was on
// failure.
int NativePathNameToFSRef(const char* path, FSRef* ref);
// Creates the file name (mode 0644) in the folder at folder, or takes the
// file of that name when it exists (its contents kept), and fills ref with
// it. 0, or an errno: EINVAL for a name that is not a plain file name (see
// Quarn::isSafeDataName), or the failed look-up or creation's.
int CreateFileFromPathAndName(const char* folder, const char* name, FSRef* ref);

}  // namespace Quarn
