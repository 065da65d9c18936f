// The container of one ".map" file in ".\maps\": a 16-byte header of four
// little-endian words (an uninterpreted word, then the offsets of the preview
// image, the logic part and the 3D part), followed by the three sections.
// The rules read the logic part; the 3D view reads the rest.
#pragma once

#include <cstdint>

#include "platform/win32/wintypes.h"

namespace Windows {

class XStream;
class XFileStream;
class enTexture;
class enComplexSprite;

// A plain record, empty when made; holders call Release when done with it.
struct XMap {
  static constexpr int HEADER_WORDS = 4;
  static constexpr int HEADER_SIZE = 16;
  // Header word indexes.
  static constexpr int H_FIRST = 0;
  static constexpr int H_PREVIEW = 1;
  static constexpr int H_LOGIC = 2;
  static constexpr int H_PHYSIC = 3;

  DWORD header[HEADER_WORDS] = {};
  char path[MAX_PATH] = {};
  // The preview's texture and sprite; made and released by the 3D view.
  enTexture* pTexture = nullptr;
  enComplexSprite* pSprite = nullptr;

  // Forms ".\maps\<name>", opens it and reads the header; 1 on success. A
  // name that is not a plain file name, or a file without a full header,
  // gives 0 and leaves the header as it was.
  int Assign(const char* name);
  // A new file stream on the file, positioned at the logic part. The caller
  // owns it. When the file cannot be opened the stream is closed and every
  // read fails.
  XFileStream* GetLogicMapStream() const;
  // The same, positioned at the 3D part.
  XFileStream* GetPhysicMapStream() const;
  // The file name: the path behind its last "/" or "\".
  const char* GetFileName() const;
  // Releases the preview texture and sprite (each one reference).
  void Release();

 private:
  XFileStream* OpenAt(DWORD offset) const;
};

// Releases one reference of a preview resource. The 3D view installs the
// real release at start-up; without one the pointers are only cleared.
using MapResourceReleaseHook = void (*)(void* resource);
void SetMapResourceReleaseHook(MapResourceReleaseHook hook);

}  // namespace Windows
