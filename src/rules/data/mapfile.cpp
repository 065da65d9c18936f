/*
 * Opens a map file by its plain name, keeps its path and header words, and hands out streams
 * placed at the sections those words point to. Assign has to succeed first, because the stream
 * getters rely on the path and offsets it stores. Each getter opens the file anew, so the streams
 * have independent positions.
 */
#include "rules/data/mapfile.h"

#include <cstdio>
#include <cstring>

#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "rules/data/stream.h"

namespace Windows {

namespace {

Quarn::Logging sLog("code", Quarn::sourceFileBaseName(__FILE__), 4);

MapResourceReleaseHook gRelease = nullptr;

constexpr char kMapsFolder[] = ".\\maps\\";

}  // namespace

void SetMapResourceReleaseHook(MapResourceReleaseHook hook) {
  gRelease = hook;
}

int XMap::Assign(const char* name) {
  if (!name || !Quarn::isSafeDataName(name)) {
    sLog.error("Map name \"%s\" refused: not a plain file name", name ? name : "");
    return 0;
  }
  char full[MAX_PATH];
  const int n = std::snprintf(full, sizeof(full), "%s%s", kMapsFolder, name);
  // snprintf returns the length it wanted, so a cut-off path shows here. The folder takes 7
  // characters and the terminator one, leaving MAX_PATH - 8 for the name.
  if (n < 0 || n >= static_cast<int>(sizeof(full))) {
    sLog.error("Map name \"%s\" refused: too long", name);
    return 0;
  }
  // The path is replaced before the file is opened, so after a failed open GetFileName already
  // gives the new name while the header keeps its old words.
  std::memcpy(path, full, sizeof(path));

  XFileStream file;
  if (!file.Open(path, XFileStream::OPEN_READ_UPDATE)) {
    sLog.error("Map \"%s\" cannot be opened", path);
    return 0;
  }
  BYTE bytes[HEADER_SIZE];
  if (!file.Read(bytes, HEADER_SIZE)) {
    sLog.error("Map \"%s\": the header cannot be read", path);
    return 0;
  }
  for (int i = 0; i < HEADER_WORDS; ++i) header[i] = GetLE<DWORD>(bytes + 4 * i);
  return 1;
}

// Never returns null: a failed open still yields a stream object that the caller must delete.
XFileStream* XMap::OpenAt(DWORD offset) const {
  auto* stream = new XFileStream();
  if (!stream->Open(path, XFileStream::OPEN_READ_UPDATE)) {
    sLog.error("Map \"%s\" cannot be opened", path);
    return stream;
  }
  // Offsets beyond what a seek can take leave the stream at the end.
  if (offset > 0x7FFFFFFFu || stream->Seek(static_cast<long>(offset), XSEEK_BEGIN) != 0)
    stream->Seek(0, XSEEK_END);
  return stream;
}

XFileStream* XMap::GetLogicMapStream() const {
  return OpenAt(header[H_LOGIC]);
}

XFileStream* XMap::GetPhysicMapStream() const {
  return OpenAt(header[H_PHYSIC]);
}

const char* XMap::GetFileName() const {
  const char* name = path;
  for (const char* c = path; c < path + MAX_PATH && *c; ++c)
    if (*c == '/' || *c == '\\') name = c + 1;
  return name;
}

void XMap::Release() {
  if (pTexture) {
    if (gRelease) gRelease(pTexture);
    // Cleared after the release, so a second Release does not drop the same reference twice.
    pTexture = nullptr;
  }
  if (pSprite) {
    if (gRelease) gRelease(pSprite);
    pSprite = nullptr;
  }
}

}  // namespace Windows
