// The replay file's items: packing, checked unpacking, reading and the
// atomic write.
#include "gamescreen/replayfile.h"

#include "gamescreen/packetitems.h"
#include "platform/base/files.h"
#include "rules/data/packet.h"
#include "rules/data/stream.h"

namespace Windows {

// Turns a replay record into a run of typed items and back. WriteReplay packs the record and hands
// the packet to the file writer, while ReadReplay fetches a whole packet and lets UnpackReplay
// take it apart. Items are taken by position and type, so a change to the packing order needs the
// same change in the unpacking.
void PackReplay(const REPLAY_FILE& r, XPacket& p) {
  p.PackInt(r.scriptType);
  p.PackText(r.scriptType == REP_DEATHMATCH ? REP_DEATHMATCH_TITLE : r.title.c_str());
  p.PackText(r.map.c_str());
  p.PackInt(r.race);
  p.PackData(PT_DATA, r.countries.data(), static_cast<int>(r.countries.size()));
  p.PackData(PT_DATA, r.history.data(), static_cast<int>(r.history.size()));
  p.PackText(r.name1.c_str());
  p.PackText(r.name2.c_str());
}

bool UnpackReplay(XPacket& p, REPLAY_FILE& out, std::string* error) {
  REPLAY_FILE r;
  if (!TakeInt(p, r.scriptType, "script type", error)) return false;
  std::string ignored;
  // A bad title does not stop the load; its reason goes into a throwaway string so that the
  // caller's error stays untouched.
  if (!TakeText(p, REP_TEXT_LIMIT, r.title, "title", &ignored)) r.title.clear();
  if (!TakeText(p, REP_TEXT_LIMIT, r.map, "map name", error)) return false;
  if (!Quarn::isSafeDataName(r.map.c_str())) {
    if (error) *error = "bad map name \"" + r.map + "\"";
    return false;
  }
  if (!TakeInt(p, r.race, "race", error)) return false;
  if (r.race != 0 && r.race != 1) {
    if (error) *error = "bad race";
    return false;
  }
  if (!TakeItem(p, PT_DATA, 0, r.countries, "countries", error)) return false;
  if (!TakeItem(p, PT_DATA, 0, r.history, "history", error)) return false;
  if (!TakeText(p, REP_NAME_LIMIT, r.name1, "first name", nullptr)) {
    r.name1.clear();
  } else if (!TakeText(p, REP_NAME_LIMIT, r.name2, "second name", nullptr)) {
    r.name2.clear();
  }
  // The caller's record changes only here, so a false return leaves it as it was.
  out = std::move(r);
  return true;
}

bool ReadReplay(XStream* stream, REPLAY_FILE& out, std::string* error) {
  XPacket packet;
  if (!ReadWholePacket(stream, packet, "a replay", error)) return false;
  return UnpackReplay(packet, out, error);
}

bool WriteReplay(const char* file, const REPLAY_FILE& replay, std::string* error) {
  XPacket packet;
  PackReplay(replay, packet);
  return WritePacketFile(file, packet, error);
}

// The search is case-sensitive: "duel" becomes "duel.rep", "duel.rep.bak" stays, and "DUEL.REP"
// becomes "DUEL.REP.rep".
std::string ReplayFileName(const std::string& chosen) {
  return chosen.find(REP_EXTENSION) == std::string::npos ? chosen + REP_EXTENSION : chosen;
}

}  // namespace Windows
