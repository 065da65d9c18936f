// The ".map" container: header, section streams, the preview through the
// scene's hooks, the list of map files.
#include "rules/board/mapfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "rules/board/logicmap.h"
#include "rules/data/hooks.h"

namespace Windows {

namespace {

// Reads map files by section, using the offsets in the header words as the only guide to where
// each section lies. Assign fills path and header, and every later read starts from those two, so
// it must come first. Each read opens the file anew; no stream is kept between calls. The preview
// texture and sprite are the exception: they are made through the scene's hooks on demand and held
// until Release. XMapList runs Assign over the folder and owns the records.
Quarn::Logging sMapFileLog("code", Quarn::sourceFileBaseName(__FILE__), 4);

constexpr char kMapsFolder[] = ".\\maps\\";

// Seeks to a section offset; offsets beyond what a seek can take leave the
// stream at the end.
void SeekSection(XFileStream* stream, DWORD offset) {
  // The offset is tested before the cast because a long may have only 32 bits, where a larger
  // value would turn negative.
  if (offset > 0x7FFFFFFFu || stream->Seek(static_cast<long>(offset), XSEEK_BEGIN) != 0)
    stream->Seek(0, XSEEK_END);
}

}  // namespace

MyFileStream::~MyFileStream() = default;

// Both refusals of the name come before path is touched. Once the name is accepted, path is
// replaced even if the open then fails, so the record can still tell its file name.
int XMap::Assign(const char* name) {
  if (!name || !Quarn::isSafeDataName(name)) {
    sMapFileLog.error("Map name \"%s\" refused: not a plain file name", name ? name : "");
    return 0;
  }
  char full[MAX_PATH];
  const int n = std::snprintf(full, sizeof(full), "%s%s", kMapsFolder, name);
  // snprintf returns the length it wanted to write, so a result equal to the buffer size already
  // means the text was cut.
  if (n < 0 || n >= static_cast<int>(sizeof(full))) {
    sMapFileLog.error("Map name \"%s\" refused: too long", name);
    return 0;
  }
  std::memcpy(path, full, sizeof(path));

  XFileStream file;
  if (!file.Open(path, XFileStream::OPEN_READ)) {
    sMapFileLog.error("Map \"%s\" cannot be opened", path);
    return 0;
  }
  BYTE bytes[HEADER_SIZE];
  if (!file.Read(bytes, HEADER_SIZE)) {
    sMapFileLog.error("Map \"%s\": the header cannot be read", path);
    return 0;
  }
  // The words are decoded only after all 16 bytes were read, so a short file cannot leave a
  // half-changed header. Word 2, the logic offset, comes from bytes 8 to 11.
  for (int i = 0; i < HEADER_WORDS; ++i) header[i] = GetLE<DWORD>(bytes + 4 * i);
  return 1;
}

// The result is never null: a failed open still hands back a stream, which the caller must delete
// like any other.
MyFileStream* XMap::OpenAt(DWORD offset) const {
  auto* stream = new MyFileStream();
  if (!stream->Open(path, XFileStream::OPEN_READ)) {
    sMapFileLog.error("Map \"%s\" cannot be opened", path);
    return stream;
  }
  SeekSection(stream, offset);
  return stream;
}

int XMap::LogicCheckSum(const BYTE* data, size_t size) {
  int sum = 0;
  // Bytes of 0x80 and above count as negative: 0x05 followed by 0xFF gives 5 - 1 = 4.
  for (size_t i = 0; i < size; ++i) sum += static_cast<int8_t>(data[i]);
  return sum;
}

bool XMap::CheckLogicSum() const {
  std::unique_ptr<XFileStream> stream(GetLogicMapStream());
  const long size = stream->Size();
  const long from = stream->Tell();
  // A failed seek leaves the stream at the end of the file, so comparing the position with the
  // header word exposes an offset that was not reached.
  if (from < 0 || size < 0 || from > size || header[H_LOGIC] != static_cast<DWORD>(from)) {
    sMapFileLog.error("Map \"%s\": the logic part cannot be read for its check", path);
    return false;
  }
  long end = size;
  if (header[H_PHYSIC] > header[H_LOGIC] && header[H_PHYSIC] < static_cast<DWORD>(size))
    end = static_cast<long>(header[H_PHYSIC]);
  // With the logic part at 5000 and the 3D part at 5400, 400 bytes are summed; with the 3D part at
  // 9000, the first 1000. An empty part sums to 0 and so fails.
  const long count = std::min<long>(end - from, LOGIC_CHECK_BYTES);
  BYTE bytes[LOGIC_CHECK_BYTES];
  if (count > 0 && !stream->Read(bytes, static_cast<int>(count))) {
    sMapFileLog.error("Map \"%s\": the logic part cannot be read for its check", path);
    return false;
  }
  const int sum = LogicCheckSum(bytes, static_cast<size_t>(count > 0 ? count : 0));
  if (sum != LOGIC_CHECK_SUM) {
    sMapFileLog.error("Map \"%s\" fails the map check (sum %d, expected %d)", path, sum,
                      LOGIC_CHECK_SUM);
    return false;
  }
  return true;
}

XFileStream* XMap::GetLogicMapStream() const {
  return OpenAt(header[H_LOGIC]);
}

MyFileStream* XMap::GetPhysicMapStream() const {
  return OpenAt(header[H_PHYSIC]);
}

// Only success is remembered. After a failure pTexture stays null and the next call tries the file
// again.
enTexture* XMap::GetTexture() {
  if (pTexture) return pTexture;
  if (!installedRulesHooks().makeMapTexture) return nullptr;
  const DWORD from = header[H_PREVIEW], to = header[H_LOGIC];
  // This test also keeps the unsigned subtraction below from wrapping to a huge size.
  if (to <= from) {
    sMapFileLog.error("Map \"%s\" has no preview image", path);
    return nullptr;
  }
  const DWORD size = to - from;
  // The limit is applied before the buffer is allocated, so a damaged header cannot ask for
  // gigabytes.
  if (size > MAX_PREVIEW_SIZE) {
    QN_assert_failed("img_size <= buf.size()", "Original_Source/cpp/XMap", __LINE__);
    sMapFileLog.error("Map \"%s\": preview image of %u bytes refused", path, size);
    return nullptr;
  }
  XFileStream file;
  if (!file.Open(path, XFileStream::OPEN_READ) || from > 0x7FFFFFFFu ||
      file.Seek(static_cast<long>(from), XSEEK_BEGIN) != 0) {
    sMapFileLog.error("Map \"%s\": the preview image cannot be read", path);
    return nullptr;
  }
  std::vector<BYTE> image(size);
  if (!file.Read(image.data(), static_cast<int>(size))) {
    sMapFileLog.error("Map \"%s\": the preview image is cut short", path);
    return nullptr;
  }
  pTexture = installedRulesHooks().makeMapTexture(image.data(), size);
  if (!pTexture)
    sMapFileLog.error("Map \"%s\": the preview image cannot be made into a texture", path);
  return pTexture;
}

enComplexSprite* XMap::GetSprite() {
  if (pSprite) return pSprite;
  if (!installedRulesHooks().makeMapSprite) return nullptr;
  enTexture* texture = GetTexture();
  if (!texture) return nullptr;
  pSprite = installedRulesHooks().makeMapSprite(texture);
  return pSprite;
}

bool XMap::Load(XLogicMap* logic, enMap* map) {
  MyFileStream stream;
  if (!stream.Open(path, XFileStream::OPEN_READ)) {
    sMapFileLog.error("Map \"%s\" cannot be opened", path);
    return false;
  }
  SeekSection(&stream, header[H_LOGIC]);
  if (!logic->Load(&stream)) {
    sMapFileLog.error("Map \"%s\": the logic part cannot be read", path);
    return false;
  }
  // The 3D part is found by its own offset, so it does not matter where the logic reader stopped.
  // By now logic already holds the new map, even if the 3D part is refused and the result is
  // false.
  SeekSection(&stream, header[H_PHYSIC]);
  const auto& loadPhysic = installedRulesHooks().loadMapPhysic;
  if (!loadPhysic || !loadPhysic(map, &stream)) {
    sMapFileLog.error("Map \"%s\": the 3D part cannot be read", path);
    return false;
  }
  return true;
}

const char* XMap::GetFileName() const {
  const char* name = path;
  for (const char* c = path; c < path + MAX_PATH && *c; ++c)
    if (*c == '/' || *c == '\\') name = c + 1;
  return name;
}

// Clearing the pointers makes a second call do nothing and lets GetTexture and GetSprite build the
// preview again.
void XMap::Release() {
  if (pTexture) {
    if (const auto& release = installedRulesHooks().releaseMapTexture) release(pTexture);
    pTexture = nullptr;
  }
  if (pSprite) {
    if (const auto& release = installedRulesHooks().releaseMapSprite) release(pSprite);
    pSprite = nullptr;
  }
}

XMapList::XMapList() {
  char folder[MAX_PATH] = {};
  // A result of sizeof(folder) or more means the buffer was too small; the relative folder is then
  // searched instead.
  const DWORD n = GetFullPathNameA(kMapsFolder, sizeof(folder), folder, nullptr);
  std::string pattern = n > 0 && n < sizeof(folder) ? folder : kMapsFolder;
  pattern += "*.map";
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == invalidFindHandle()) return;
  do {
    auto* map = new XMap();
    // The result is ignored on purpose of the list: a file that fails to load its header still
    // gets an entry.
    map->Assign(found.cFileName);
    maps.push_back(map);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

XMapList::~XMapList() {
  for (XMap* map : maps) {
    map->Release();
    delete map;
  }
  maps.clear();
}

}  // namespace Windows
