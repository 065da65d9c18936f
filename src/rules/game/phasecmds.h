// Commands that carry a game's bookkeeping through the history: the end of a
// phase and of a turn, a disclosure, a scenario's money, a victory marker and
// the two message commands. All of them can always be made.
#pragma once

#include <cstdint>

#include "rules/game/command.h"

namespace Windows {

// One phase of a side's turn ends and the next begins. Ending the combat
// phase removes the dead; entering deployment collects the side's revenue.
// Payload: ended phase, new phase, colour.
class XEndPhaseCmd : public XBasicCmd {
 public:
  XEndPhaseCmd() : XBasicCmd(CMD_END_PHASE) {}
  XEndPhaseCmd(int ended, int next, COLOR side)
      : XBasicCmd(CMD_END_PHASE), ended_phase(ended), new_phase(next), color(side) {}

  using XBasicCmd::Store;
  bool Store(XStream* dst) override;
  bool Restore(XStream* src) override;
  int CanBeMade() override { return 1; }
  int ApplyCommand(bool bDisplay) override;
  uint32_t GetActiveUnit() override { return 0xFFFFFFFFu; }
  COLOR GetColor() const override { return color; }

  int32_t ended_phase = 0;
  int32_t new_phase = 0;
  COLOR color = COLOR_NONE;
};

// A side's turn ends: unspent guerrilla money against it is lost, every unit
// and plane is ready again. Payload: colour (-1 in a fresh object).
class XEndTurnCmd : public XBasicCmd {
 public:
  XEndTurnCmd() : XBasicCmd(CMD_END_TURN) {}
  explicit XEndTurnCmd(COLOR side) : XBasicCmd(CMD_END_TURN), color(side) {}

  using XBasicCmd::Store;
  bool Store(XStream* dst) override;
  bool Restore(XStream* src) override;
  int CanBeMade() override { return 1; }
  int ApplyCommand(bool bDisplay) override;
  COLOR GetColor() const override { return color; }

  COLOR color = static_cast<COLOR>(-1);
};

// A side reveals a hidden ally. Payload: cid, colour.
class XDiscloseCountryCmd : public XBasicCmd {
 public:
  XDiscloseCountryCmd() : XBasicCmd(CMD_DISCLOSE_COUNTRY) {}
  XDiscloseCountryCmd(unsigned int country, COLOR side)
      : XBasicCmd(CMD_DISCLOSE_COUNTRY), cid(country), color(side) {}

  using XBasicCmd::Store;
  bool Store(XStream* dst) override;
  bool Restore(XStream* src) override;
  // 1 while the side may disclose one more ally this turn
  // (XGameData::CanDiscloseMore for its colour), or in GOD_MODE.
  int CanBeMade() override;
  int ApplyCommand(bool bDisplay) override;
  COLOR GetColor() const override { return color; }

  uint32_t cid = 0;
  COLOR color = COLOR_NONE;
};

// Money kinds of XMoneyCmd.
enum MONEY_TYPE : int32_t {
  MT_RESOURCES = 0,
  MT_TOTAL_REVENUE = 1,
  MT_REVENUE_DOZE = 2,
  MT_CONTRIBUTION = 3,
  MT_GUERILLA = 4,
  MT_DISCLOSURE = 5,
  MT_BANK = 6,
  MT_DEFEAT = 7,
};

// A scenario sets one money value of a country, or declares it defeated.
// Payload: cid, kind, amount.
class XMoneyCmd : public XBasicCmd {
 public:
  XMoneyCmd() : XBasicCmd(CMD_MONEY) {}
  XMoneyCmd(unsigned int country, int kind, int value)
      : XBasicCmd(CMD_MONEY), cid(country), nWhatKind(kind), amount(value) {}

  using XBasicCmd::Store;
  bool Store(XStream* dst) override;
  bool Restore(XStream* src) override;
  int CanBeMade() override { return 1; }
  int ApplyCommand(bool bDisplay) override;

  uint32_t cid = 0;
  int32_t nWhatKind = 0;
  int32_t amount = 0;
};

// A marker without effect. Payload: its two words.
class XVictoryCmd : public XBasicCmd {
 public:
  XVictoryCmd() : XBasicCmd(CMD_VICTORY) {}

  using XBasicCmd::Store;
  bool Store(XStream* dst) override;
  bool Restore(XStream* src) override;
  int CanBeMade() override { return 1; }
  int ApplyCommand(bool) override { return 1; }

  uint32_t word1 = 0;
  uint32_t word2 = 0;
};

// Room of a message text, terminating zero included.
inline constexpr int kMessageTextSize = 256;

// A text shown during replay. Payload: first block (3 words), second block
// (3 words), text length L (with its zero), then the L bytes.
class XMessageCmd : public XBasicCmd {
 public:
  XMessageCmd() : XBasicCmd(CMD_MESSAGE) {}

  using XBasicCmd::Store;
  bool Store(XStream* dst) override;
  // A stored length above 256 is refused, with the text left empty.
  bool Restore(XStream* src) override;
  int CanBeMade() override { return 1; }
  int ApplyCommand(bool bDisplay) override;

  // Cuts the text to the room it has.
  void SetText(const char* s);

  char text[kMessageTextSize] = {};
  int32_t block1[3] = {};
  int32_t block2[3] = {};
};

// A chat text with the sender's camera view. Records of type 161 read as
// 162. Payload: view block (16 words), text length L, then the L bytes.
class XMessageCmd2 : public XBasicCmd {
 public:
  XMessageCmd2() : XBasicCmd(CMD_MESSAGE2) {}

  using XBasicCmd::Store;
  bool Store(XStream* dst) override;
  // A stored length above 256 is refused, with the text left empty.
  bool Restore(XStream* src) override;
  int CanBeMade() override { return 1; }
  int ApplyCommand(bool bDisplay) override;

  void SetText(const char* s);

  char text[kMessageTextSize] = {};
  float view[16] = {};
};

}  // namespace Windows
