// The container of one ".map" file in ".\maps\": a 16-byte header of four
// little-endian words (an uninterpreted word, then the offsets of the preview
// image, the logic part and the 3D part), followed by the three sections.
// The rules read the logic part; the 3D view reads the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

#include "platform/win32/wintypes.h"
#include "rules/data/stream.h"

namespace Windows {

class XLogicMap;
class enTexture;
class enComplexSprite;
class enMap;

// The stream the 3D map readers take: a file stream and nothing more.
class MyFileStream : public XFileStream {
 public:
  ~MyFileStream() override;
};

// A plain record, empty when made; holders call Release when done with it.
struct XMap {
  static constexpr int HEADER_WORDS = 4;
  static constexpr int HEADER_SIZE = 16;
  // Header word indexes.
  static constexpr int H_FIRST = 0;
  static constexpr int H_PREVIEW = 1;
  static constexpr int H_LOGIC = 2;
  static constexpr int H_PHYSIC = 3;
  // The largest preview image that is read.
  static constexpr DWORD MAX_PREVIEW_SIZE = 4000000;
  // The map check: the first LOGIC_CHECK_BYTES bytes of the logic part (the
  // whole part when it is shorter), added up as signed bytes, give
  // LOGIC_CHECK_SUM. The map writer makes every map it writes pass.
  static constexpr int LOGIC_CHECK_BYTES = 1000;
  static constexpr int LOGIC_CHECK_SUM = 1402;

  DWORD header[HEADER_WORDS] = {};
  char path[MAX_PATH] = {};
  // The preview's texture and sprite; made and released by the 3D view.
  enTexture* pTexture = nullptr;
  enComplexSprite* pSprite = nullptr;

  // Forms ".\maps\<name>", opens it read-only and reads the header; 1 on
  // success. A name that is not a plain file name, or a file without a full
  // header, gives 0 and leaves the header as it was.
  int Assign(const char* name);
  // The preview image as a texture, made on the first call (the record
  // keeps the reference; the caller gets none). Null when the image is
  // empty, larger than MAX_PREVIEW_SIZE, cannot be read or made, or no
  // scene is installed (RulesHooks::makeMapTexture).
  enTexture* GetTexture();
  // The preview as a sprite with material type 4 over GetTexture(), made on
  // the first call (kept by the record). Null without a texture.
  enComplexSprite* GetSprite();
  // Reads the logic part into logic and the 3D part into map through one
  // stream of its own. False when the file cannot be opened or either part
  // is refused (a refused 3D part leaves the map as it was).
  bool Load(XLogicMap* logic, enMap* map);
  // A new file stream on the file, positioned at the logic part. The caller
  // owns it. When the file cannot be opened the stream is closed and every
  // read fails.
  XFileStream* GetLogicMapStream() const;
  // The same, positioned at the 3D part (the stream the 3D map reads).
  MyFileStream* GetPhysicMapStream() const;
  // The signed-byte sum of the bytes.
  static int LogicCheckSum(const BYTE* data, size_t size);
  // True when the logic part passes the map check. The part ends at the 3D
  // part when that follows it, else at the end of the file; a file that
  // cannot be read fails.
  bool CheckLogicSum() const;
  // The file name: the path behind its last "/" or "\".
  const char* GetFileName() const;
  // Releases the preview texture and sprite (each one reference).
  void Release();

 private:
  MyFileStream* OpenAt(DWORD offset) const;
};

// Every map file of ".\maps\", in the order the file search gives them;
// a file that cannot be opened keeps a zero header.
class XMapList {
 public:
  XMapList();
  // Releases each record's preview and deletes it.
  ~XMapList();
  XMapList(const XMapList&) = delete;
  XMapList& operator=(const XMapList&) = delete;

  std::list<XMap*> maps;  // owned
};

}  // namespace Windows
