// The base of every command: every change to a game is one, applied through
// the same code for a person, a computer player, a script and a replay.
#pragma once

#include <cstdint>

#include "platform/base/logging.h"
#include "rules/units/seams.h"

namespace Windows {

class XGameData;

// Type codes of the commands.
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
};

class XBasicCmd {
 public:
  // The header word of every command the program creates.
  static constexpr uint32_t HEADER_WORD = 2;

  explicit XBasicCmd(uint32_t type_code) : type(type_code) {}
  virtual ~XBasicCmd() = default;
  XBasicCmd(const XBasicCmd&) = delete;
  XBasicCmd& operator=(const XBasicCmd&) = delete;

  // Applies the command to `game`, with display orders when asked.
  virtual int ApplyCommand(bool bDisplay) {
    QN_assert_failed("0", __FILE__, __LINE__);
    return 0;
  }
  // Id of the acting unit or base; 0 when none.
  virtual unsigned int GetActiveUnit() { return 0; }
  // Id of the unit acted upon; 0 when none.
  virtual unsigned int GetPassiveUnit() { return 0; }
  // Whether the command is legal now.
  virtual int CanBeMade() {
    QN_assert_failed("0", __FILE__, __LINE__);
    return 0;
  }
  // A bomb's plane number, a transfer's destination strip; -1 otherwise.
  virtual int GetPlaneNo() const { return -1; }
  // The side of a phase or turn end; none for other commands.
  virtual COLOR GetColor() const { return COLOR_NONE; }

  uint32_t header = HEADER_WORD;
  XGameData* game = nullptr;  // set by the history
  uint32_t type = 0;
};

}  // namespace Windows
