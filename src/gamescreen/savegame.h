// The saved-game file (".svg"): one typed packet whose items, in file order,
// hold the camera, the scenario, the side, the kind of game, the countries,
// both histories, the opponent's own state or the hot-seat names, the phases,
// the campaign mission (and its state file) and the opponent's level. The
// reader parses and checks every item into a record before anyone uses it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/wintypes.h"

namespace Windows {

class XPacket;
class XStream;

// Item sizes and limits of the format.
inline constexpr int SVG_CAMERA_SIZE = 64;  // 16 little-endian f32, row order
inline constexpr int SVG_NAME_LIMIT = 256;  // script and mission names
inline constexpr int SVG_HOTSEAT_NAME_LIMIT = 32;
inline constexpr int SVG_GAME_TYPE_SIZE = 4;
// The first float of a camera item that stands for no camera.
inline constexpr float SVG_NO_CAMERA = 0.1010101f;
// Kind-of-game bits the format looks at.
inline constexpr uint32_t SVG_HOTSEAT = 32;
inline constexpr uint32_t SVG_CAMPAIGN = 8;
// Where scripts and campaign missions live.
inline constexpr const char* SVG_SCENARIOS = "./scenarios/";
inline constexpr const char* SVG_CAMPAIGN_FOLDER = "./scenarios/campaign/";

struct SAVED_GAME {
  float camera[16] = {};
  std::string script;  // item 2
  int32_t race = 0;
  uint32_t gameType = 0;
  std::vector<BYTE> countries;  // item 5
  std::vector<BYTE> history;    // item 6, past turns
  std::vector<BYTE> turn;       // item 7, this turn
  std::vector<BYTE> ai;         // item 8, not in hot seat
  bool hasFirstTurns = false;   // item 8h, hot seat only
  std::vector<BYTE> firstTurns;
  std::string name1, name2;  // items 9h, 10h
  int32_t phase = 0;
  int32_t resumePhase = 0;
  std::string mission;  // item 13
  int32_t disclosed = 0;
  std::vector<BYTE> missionState;  // item 15, campaign only
  bool hasAiLevel = false;         // item 16, optional
  int32_t aiLevel = 1;

  bool IsHotSeat() const { return (gameType & SVG_HOTSEAT) != 0; }
  bool IsCampaign() const { return (gameType & SVG_CAMPAIGN) != 0; }
  // The camera item says there is no camera.
  bool CameraMissing() const { return camera[0] == SVG_NO_CAMERA; }
};

// Appends the items in file order. Item 8h is written when hasFirstTurns is
// set in a hot-seat game (the writer's caller decides: turn 0, race 0).
void PackSavedGame(const SAVED_GAME& game, XPacket& packet);
// Whether item 8h follows item 7 in a hot-seat game: asked with items 1 to 7
// read. The game screen answers from the turn number of the player's past
// turns (turn 0 and race 0).
using FirstTurnsRule = std::function<bool(const SAVED_GAME& sofar)>;
// Takes the items in order into `out`; false, with the reason, when an item
// is missing, of the wrong type or too large, or a name is unsafe. Without a
// rule, a data item after item 7 of a hot-seat game of race 0 is item 8h.
bool UnpackSavedGame(XPacket& packet, SAVED_GAME& out, std::string* error,
                     const FirstTurnsRule& firstTurns = {});
// The packet's stream form from a stream, then UnpackSavedGame.
bool ReadSavedGame(XStream* stream, SAVED_GAME& out, std::string* error,
                   const FirstTurnsRule& firstTurns = {});
// The stream form of the whole file, written through a temporary file and a
// rename; false with the reason.
bool WriteSavedGame(const char* file, const SAVED_GAME& game, std::string* error);
// A script name from a save: inside "./scenarios/" (no "..", not absolute,
// safe components).
bool IsSafeScriptPath(const std::string& path);
// The mission's state file: "./scenarios/campaign/" + the mission name with
// its final ".msn" made ".st"; empty when the name is unsafe or does not end
// in ".msn".
std::string SavedMissionStatePath(const std::string& mission);

}  // namespace Windows
