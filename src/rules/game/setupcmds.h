// Commands that put new forces on the map and set a capital's side: a
// purchase, a guerrilla raised in an attacked country, a scenario's free
// placement, and a scenario's capital colour. Planes are not units: a plane
// set-up takes a strip of a capital or carrier and its unit id stays 0.
//
// A set-up command owns the identity of what it created: applying it fixes
// the unit id (and a plane's strip), so a replay recreates the same unit on
// the same strip, and destroying the command removes that unit from the game.
#pragma once

#include <cstdint>

#include "rules/board/unittype.h"
#include "rules/game/command.h"

namespace Windows {

// Removes the unit a set-up command created, when it is still in the game.
class XUnitSetupCmd : public XBasicCmd {
 public:
  using XBasicCmd::XBasicCmd;
  XUnitSetupCmd(uint32_t type_code, UNIT_TYPE t, unsigned int country, int px, int py, int strip)
      : XBasicCmd(type_code), cid(country), unit_type(t), x(px), y(py), nStrip(strip) {}
  ~XUnitSetupCmd() override;

  uint32_t GetActiveUnit() override { return uid; }

  uint32_t cid = 0;
  uint32_t uid = 0;
  UNIT_TYPE unit_type = U_LBOT;
  int32_t x = 0;
  int32_t y = 0;
  int32_t nStrip = -1;
};

// A unit or plane bought in a country, paid from the country's money for the
// phase (phase 0: the current one). nStrip -1 lets the purchase choose a
// capital strip. Payload: cid, uid, type, phase, x, y, nStrip, reserved.
class XSetupCmd : public XUnitSetupCmd {
 public:
  XSetupCmd() : XUnitSetupCmd(CMD_SETUP) {}
  XSetupCmd(UNIT_TYPE type, unsigned int country, int px, int py, int phase_, int strip);

  using XBasicCmd::Store;
  bool Store(XStream* dst) override;
  bool Restore(XStream* src) override;
  int CanBeMade() override;
  int ApplyCommand(bool bDisplay) override;

  uint32_t reserved = 0;
  int32_t phase = 0;
};

// A unit or plane placed by a scenario, free and under looser rules; a unit
// placed on a transport boards it. Payload: cid, uid, type, x, y, nStrip,
// last word (stored and restored, read by no rule).
class XDumbSetupCmd : public XUnitSetupCmd {
 public:
  XDumbSetupCmd() : XUnitSetupCmd(CMD_DUMB_SETUP) {}
  XDumbSetupCmd(UNIT_TYPE type, unsigned int country, int px, int py, int strip,
                uint32_t last_word = 0);

  using XBasicCmd::Store;
  bool Store(XStream* dst) override;
  bool Restore(XStream* src) override;
  int CanBeMade() override { return 1; }
  // Always true; a unit in error is skipped after its log line.
  int ApplyCommand(bool bDisplay) override;

  uint32_t last = 0;
};

// A guerrilla unit or plane raised in an attacked country, paid from its
// guerrilla money. Payload: cid, uid, type, x, y, nStrip; nStrip is read
// back only for the two plane types.
class XSetupGuerillaCmd : public XUnitSetupCmd {
 public:
  XSetupGuerillaCmd() : XUnitSetupCmd(CMD_SETUP_GUERILLA) {}
  XSetupGuerillaCmd(UNIT_TYPE type, unsigned int country, int px, int py, int strip);

  using XBasicCmd::Store;
  bool Store(XStream* dst) override;
  bool Restore(XStream* src) override;
  int CanBeMade() override;
  int ApplyCommand(bool bDisplay) override;
};

// A scenario sets which side holds a country's capital. Payload: cid, colour.
class XChangeCapColorCmd : public XBasicCmd {
 public:
  XChangeCapColorCmd() : XBasicCmd(CMD_CHANGE_CAP_COLOR) {}
  XChangeCapColorCmd(unsigned int country, COLOR c)
      : XBasicCmd(CMD_CHANGE_CAP_COLOR), cid(country), color(c) {}

  using XBasicCmd::Store;
  bool Store(XStream* dst) override;
  bool Restore(XStream* src) override;
  int CanBeMade() override { return 1; }
  int ApplyCommand(bool bDisplay) override;

  uint32_t cid = 0;
  COLOR color = COLOR_NONE;
};

}  // namespace Windows
