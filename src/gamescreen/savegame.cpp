// The saved-game file's items: packing, checked unpacking, reading and the
// atomic write.
#include "gamescreen/savegame.h"

#include <cstring>

#include "gamescreen/packetitems.h"
#include "platform/base/files.h"
#include "rules/data/packet.h"
#include "rules/data/stream.h"

namespace Windows {

namespace {

// Converts a saved game between its record and one packet of typed items, and checks the names
// that lead to files. PackSavedGame and UnpackSavedGame mirror each other item by item, and the
// game type read early on decides which later items exist. ReadSavedGame and WriteSavedGame add
// the stream and file steps around them. The path checks serve the unpacking, so a bad script or
// mission name fails the load.
void packInt(XPacket& p, int32_t v) {
  p.PackInt(v);
}

// An empty vector still adds an item, of size 0, which keeps the later items in their places.
void packData(XPacket& p, const std::vector<BYTE>& bytes) {
  p.PackData(PT_DATA, bytes.data(), static_cast<int>(bytes.size()));
}

void packText(XPacket& p, const std::string& text) {
  p.PackText(text.c_str());
}

}  // namespace

// Backslashes count as slashes and one leading "./" is dropped before the test. So
// ".\scenarios\campaign\a.msn" becomes "scenarios/campaign/a.msn", and "campaign" and "a.msn" are
// then checked one by one. The folder alone is refused.
bool IsSafeScriptPath(const std::string& path) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  if (p.rfind("./", 0) == 0) p.erase(0, 2);
  const std::string root = "scenarios/";
  if (p.rfind(root, 0) != 0 || p.size() == root.size()) return false;
  size_t start = root.size();
  // The bound includes the size itself, so a trailing slash sends an empty last part through the
  // name check: in "scenarios/a/" the start reaches 12, the length of the text.
  while (start <= p.size()) {
    const size_t slash = p.find('/', start);
    const std::string part = p.substr(start, slash == std::string::npos ? slash : slash - start);
    if (!Quarn::isSafeDataName(part.c_str())) return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

// "m1.msn" gives "./scenarios/campaign/m1.st"; a bare ".msn" has no stem and gives an empty
// result.
std::string SavedMissionStatePath(const std::string& mission) {
  constexpr size_t kMsn = 4;  // ".msn"
  if (mission.size() <= kMsn || mission.compare(mission.size() - kMsn, kMsn, ".msn") != 0 ||
      !Quarn::isSafeDataName(mission.c_str()))
    return {};
  const std::string state = mission.substr(0, mission.size() - kMsn) + ".st";
  if (!Quarn::isSafeDataName(state.c_str())) return {};
  return std::string(SVG_CAMPAIGN_FOLDER) + state;
}

void PackSavedGame(const SAVED_GAME& g, XPacket& p) {
  BYTE camera[SVG_CAMERA_SIZE];
  for (int i = 0; i < 16; ++i) {
    uint32_t w = 0;
    std::memcpy(&w, &g.camera[i], 4);
    // Shifting writes the low byte first on any host: 1.0f has the bits 0x3F800000 and is stored
    // as 00 00 80 3F.
    for (int k = 0; k < 4; ++k) camera[4 * i + k] = static_cast<BYTE>(w >> (8 * k));
  }
  p.PackData(PT_DATA, camera, SVG_CAMERA_SIZE);
  packText(p, g.script);
  packInt(p, g.race);
  const BYTE type[SVG_GAME_TYPE_SIZE] = {
      static_cast<BYTE>(g.gameType), static_cast<BYTE>(g.gameType >> 8),
      static_cast<BYTE>(g.gameType >> 16), static_cast<BYTE>(g.gameType >> 24)};
  p.PackData(PT_DATA, type, SVG_GAME_TYPE_SIZE);
  packData(p, g.countries);
  packData(p, g.history);
  packData(p, g.turn);
  if (!g.IsHotSeat()) {
    packData(p, g.ai);
  } else {
    // No flag in the file tells that this item is present; the reader has to work it out from the
    // rule or from the next item's type.
    if (g.hasFirstTurns) packData(p, g.firstTurns);
    packText(p, g.name1);
    packText(p, g.name2);
  }
  packInt(p, g.phase);
  packInt(p, g.resumePhase);
  packText(p, g.mission);
  packInt(p, g.disclosed);
  if (g.IsCampaign()) packData(p, g.missionState);
  // Must stay last, because the reader recognizes it by items being left over.
  if (!g.IsHotSeat() && g.hasAiLevel) packInt(p, g.aiLevel);
}

bool UnpackSavedGame(XPacket& p, SAVED_GAME& out, std::string* error,
                     const FirstTurnsRule& firstTurns) {
  SAVED_GAME g;
  std::vector<BYTE> b;
  if (!TakeItem(p, PT_DATA, SVG_CAMERA_SIZE, b, "camera", error)) return false;
  // A shorter item has to be refused too: the loop below reads four bytes at each offset up to 60.
  if (b.size() != SVG_CAMERA_SIZE) {
    if (error) *error = "bad item: camera";
    return false;
  }
  for (int i = 0; i < 16; ++i) {
    const uint32_t w = WordAt(&b[4 * i]);
    std::memcpy(&g.camera[i], &w, 4);
  }
  if (!TakeText(p, SVG_NAME_LIMIT, g.script, "script name", error)) return false;
  if (!IsSafeScriptPath(g.script)) {
    if (error) *error = "the script \"" + g.script + "\" lies outside ./scenarios/";
    return false;
  }
  if (!TakeInt(p, g.race, "race", error)) return false;
  if (g.race != 0 && g.race != 1) {
    if (error) *error = "bad race";
    return false;
  }
  if (!TakeItem(p, PT_DATA, SVG_GAME_TYPE_SIZE, b, "game type", error)) return false;
  if (b.size() != SVG_GAME_TYPE_SIZE) {
    if (error) *error = "bad item: game type";
    return false;
  }
  // Has to be set before IsHotSeat and IsCampaign are asked, as both read these bits.
  g.gameType = WordAt(b.data());
  if (!TakeItem(p, PT_DATA, 0, g.countries, "countries", error)) return false;
  if (!TakeItem(p, PT_DATA, 0, g.history, "history", error)) return false;
  if (!TakeItem(p, PT_DATA, 0, g.turn, "this turn", error)) return false;
  if (!g.IsHotSeat()) {
    if (!TakeItem(p, PT_DATA, 0, g.ai, "opponent", error)) return false;
  } else {
    PACKET_TYPES next = PT_INT;
    // A given rule sees the record with the items up to this turn filled in. Without one the next
    // item's type decides: the first name is text, so a data item here can only be the first
    // turns.
    if (firstTurns)
      g.hasFirstTurns = firstTurns(g);
    else
      g.hasFirstTurns = g.race == 0 && p.GetTopDataType(&next) && next == PT_DATA;
    if (g.hasFirstTurns) {
      if (!TakeItem(p, PT_DATA, 0, g.firstTurns, "first turns", error)) return false;
    }
    if (!TakeText(p, SVG_HOTSEAT_NAME_LIMIT, g.name1, "first name", error)) return false;
    if (!TakeText(p, SVG_HOTSEAT_NAME_LIMIT, g.name2, "second name", error)) return false;
  }
  if (!TakeInt(p, g.phase, "phase", error)) return false;
  if (g.phase < 0 || g.phase > 8) {
    if (error) *error = "bad phase";
    return false;
  }
  if (!TakeInt(p, g.resumePhase, "resume phase", error)) return false;
  if (!TakeText(p, SVG_NAME_LIMIT, g.mission, "mission", error)) return false;
  // An empty mission passes here, but a campaign game is refused for it further down.
  if (!g.mission.empty() && SavedMissionStatePath(g.mission).empty()) {
    if (error) *error = "bad mission name \"" + g.mission + "\"";
    return false;
  }
  if (!TakeInt(p, g.disclosed, "disclosures", error)) return false;
  if (g.IsCampaign()) {
    if (!TakeItem(p, PT_DATA, 0, g.missionState, "mission state", error)) return false;
    if (SavedMissionStatePath(g.mission).empty()) {
      if (error) *error = "a campaign save without its mission";
      return false;
    }
  }
  if (!g.IsHotSeat() && p.GetCount() > 0) {
    // The level is optional, so a bad one is no error: the load goes on with level 1.
    g.hasAiLevel = TakeInt(p, g.aiLevel, "level", nullptr);
    if (!g.hasAiLevel) g.aiLevel = 1;
  }
  // Reached only when the required items have passed, so a failed load leaves the caller's record
  // unchanged.
  out = std::move(g);
  return true;
}

bool ReadSavedGame(XStream* stream, SAVED_GAME& out, std::string* error,
                   const FirstTurnsRule& firstTurns) {
  XPacket packet;
  if (!ReadWholePacket(stream, packet, "a saved game", error)) return false;
  return UnpackSavedGame(packet, out, error, firstTurns);
}

bool WriteSavedGame(const char* file, const SAVED_GAME& game, std::string* error) {
  XPacket packet;
  PackSavedGame(game, packet);
  return WritePacketFile(file, packet, error);
}

}  // namespace Windows
