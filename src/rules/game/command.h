// Commands: every change to a game is a command that checks whether it can be
// made, applies itself with or without display, and stores and restores
// itself as a self-describing record.
//
// Stored record, all words little-endian u32:
//   type code | header word (always 2) | payload size (<= kMaxPayload) | payload
// A command stream is such records back to back, without count or end mark.
#pragma once

#include <cstdint>

#include "rules/data/basetypes.h"
#include "rules/data/xpos.h"

namespace Windows {

class XGameData;
class XStream;
class XUnit;
class XCountry;

// Type codes of the stored records.
enum COMMAND_TYPE : uint32_t {
  CMD_MOVE = 1,
  CMD_FIRE = 2,
  CMD_SETUP = 3,
  CMD_CHANGE_CAP_COLOR = 9,
  CMD_BOMB = 14,
  CMD_TRANSFER = 15,
  CMD_LOAD = 16,
  CMD_UNLOAD = 17,
  CMD_MESSAGE = 20,
  CMD_RELOAD = 21,
  CMD_DISCLOSE_COUNTRY = 32,
  CMD_SETUP_GUERILLA = 33,
  CMD_END_PHASE = 34,
  CMD_END_TURN = 64,
  CMD_DUMB_SETUP = 147,
  CMD_MONEY = 148,
  CMD_VICTORY = 151,
  CMD_MESSAGE2_OLD = 161,  // read as CMD_MESSAGE2
  CMD_MESSAGE2 = 162,
};

// Record layout.
inline constexpr uint32_t kMaxPayload = 2000;
inline constexpr int kRecordHeaderSize = 12;

// Display codes the commands send (COMMAND_DATA::code).
enum DISPLAY_CODE : uint32_t {
  DC_MOVE = 1,
  DC_SETUP = 3,
  DC_REMOVE = 4,
  DC_ARROW = 6,
  DC_NO_ARROWS = 7,
  DC_CITY_COLOR = 10,
  DC_CHANGE_BASE = 18,
  DC_PLANE = 19,
  DC_MESSAGE = 20,
  DC_DISCLOSE = 144,
  DC_FIRE_CLOSE = 149,
  DC_FIRE_RANGE = 150,
  DC_MESSAGE2 = 162,
};

// COMMAND_DATA::kind of a DC_PLANE order.
enum : int32_t { PLANE_PLACE = 0, PLANE_REMOVE = 2 };

class XBasicCmd {
 public:
  // The header word of every command the program creates or restores.
  static constexpr uint32_t HEADER_WORD = 2;

  XBasicCmd() = default;
  explicit XBasicCmd(uint32_t type_code) : type(type_code) {}
  virtual ~XBasicCmd() = default;

  XBasicCmd(const XBasicCmd&) = delete;
  XBasicCmd& operator=(const XBasicCmd&) = delete;

  // Writes the record header and the payload stream's whole content; false
  // at the first write that fails (the record is then left truncated).
  bool Store(XStream* dst, XStream* payload);
  // Builds the payload and writes the record. The base asserts and fails.
  virtual bool Store(XStream* dst);
  // The base reads a record header (type code, header word) into this
  // object; subclasses read their payload. True when every read succeeded.
  virtual bool Restore(XStream* src);
  // Applies the command to the game; non-zero on success. The base asserts
  // and fails.
  virtual int ApplyCommand(bool bDisplay);
  // Id of the acting unit or base, and of the unit acted upon; 0 for none.
  virtual uint32_t GetActiveUnit() { return 0; }
  virtual uint32_t GetPassiveUnit() { return 0; }
  // Non-zero when the command is legal now. The base asserts and fails.
  virtual int CanBeMade();
  // A bomb's plane number, a transfer's destination strip; -1 otherwise.
  virtual int GetPlaneNo() const { return -1; }
  // The side of a phase or turn end, a transfer or a disclosure; none for
  // other commands.
  virtual COLOR GetColor() const { return COLOR_NONE; }

  uint32_t GetType() const { return type; }

  uint32_t header = HEADER_WORD;
  XGameData* game = nullptr;
  uint32_t type = 0;

 protected:
  // A failed check of this command: the failed assertion, counted in the
  // game's failed_checks (CommandCheckFailed).
  void CheckFailed(const char* expression, const char* file, unsigned int line) const;
  // Keeps the country of pos current after a unit entered it (unit) or left
  // it (null): attack, capital capture, plane loss, border colour.
  void UpdateUnitPosition(const XPOS& pos, XUnit* unit, bool bDisplay);

  // Hands a display order to the game screen.
  static void Show(COMMAND_DATA& order);
  // Queues a country event for the game screen.
  static void QueueCountryEvent(int32_t event, uint32_t cid, int32_t value = 0);
  // Hex distance: dx when dx > dy, else (dx + dy) / 2.
  static int HexDistance(const XPOS& a, const XPOS& b);
};

// Reports a failed check of a command as a failed assertion and counts it
// in the game's failed_checks (none without a game). The game goes on as
// after any assertion; a replay of a saved history stops at the command.
void CommandCheckFailed(XGameData* game, const char* expression, const char* file,
                        unsigned int line);

// Colour of a side by unit id before the unit exists: ids above 4095 are
// GREEN, others RED.
COLOR ColorOfUnitId(uint32_t uid);

}  // namespace Windows
