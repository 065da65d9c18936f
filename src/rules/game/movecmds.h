// Commands that change where units and planes are: a walk along a path,
// boarding and leaving a transport, and a plane's flight between bases.
#pragma once

#include <cstdint>

#include "rules/board/logicmap.h"
#include "rules/data/helpers.h"
#include "rules/game/command.h"

namespace Windows {

// A unit walks along a path. Created with from = the unit's hex and no path;
// the first application computes the path and keeps it, so a stored command
// replays exactly the hexes it was first given.
// Payload: uid, from x, from y, to x, to y, path cost, point count, then per
// point x, y, cost (28 + 12 * points bytes).
class XMoveCmd : public XBasicCmd {
 public:
  static constexpr int kFixedPayload = 28;
  static constexpr int kPointSize = 12;

  XMoveCmd() : XBasicCmd(CMD_MOVE) {}
  XMoveCmd(uint32_t unit_id, const XPOS& from, const XPOS& to);

  using XBasicCmd::Store;
  bool Store(XStream* dst) override;
  // Reads the seven words, then as many points as the count says (none when
  // it is 0 or negative); false when any of them cannot be read.
  bool Restore(XStream* src) override;
  // Without a path (or with header word 1): whether the destination can be
  // reached; with one: the cost of the last stored leg that can be walked.
  int CanBeMade() override;
  int ApplyCommand(bool bDisplay) override;
  uint32_t GetActiveUnit() override { return uid; }

  uint32_t uid = 0;
  XPOS from;
  XPOS to;
  myList<PandR> path;
  int32_t nHexListSize = 0;
  int32_t path_cost = 0;
};

// A unit boards an adjacent transport. Payload: transport id, uid.
class XLoadCmd : public XBasicCmd {
 public:
  XLoadCmd() : XBasicCmd(CMD_LOAD) {}
  XLoadCmd(uint32_t passenger, uint32_t transport_id)
      : XBasicCmd(CMD_LOAD), uid(passenger), transport(transport_id) {}

  using XBasicCmd::Store;
  bool Store(XStream* dst) override;
  bool Restore(XStream* src) override;
  int CanBeMade() override;
  int ApplyCommand(bool bDisplay) override;
  uint32_t GetActiveUnit() override { return uid; }
  uint32_t GetPassiveUnit() override { return transport; }

  uint32_t uid = 0;
  uint32_t transport = 0;
  XPOS old_pos = NO_XPOS;  // filled when applied; not stored
};

// A carried unit leaves its transport onto an adjacent hex.
// Payload: transport id, uid, target x, target y.
class XUnloadCmd : public XBasicCmd {
 public:
  XUnloadCmd() : XBasicCmd(CMD_UNLOAD) {}
  XUnloadCmd(uint32_t passenger, uint32_t transport_id, const XPOS& target)
      : XBasicCmd(CMD_UNLOAD), uid(passenger), transport(transport_id), to(target) {}

  using XBasicCmd::Store;
  bool Store(XStream* dst) override;
  bool Restore(XStream* src) override;
  int CanBeMade() override;
  int ApplyCommand(bool bDisplay) override;
  uint32_t GetActiveUnit() override { return uid; }
  uint32_t GetPassiveUnit() override { return transport; }

  uint32_t uid = 0;
  uint32_t transport = 0;
  XPOS to;
};

// A plane flies from one base (a city id or a carrier's id) to another.
// nPlane counts the source base's planes; nDestinPlane is the strip it takes.
// Payload: source, destination, nPlane, nDestinPlane, colour.
class XTransferCmd : public XBasicCmd {
 public:
  XTransferCmd() : XBasicCmd(CMD_TRANSFER) {}
  XTransferCmd(uint32_t source_base, uint32_t destination_base, int plane, int strip, COLOR side)
      : XBasicCmd(CMD_TRANSFER),
        source(source_base),
        destination(destination_base),
        color(side),
        nPlane(plane),
        nDestinPlane(strip) {}

  using XBasicCmd::Store;
  bool Store(XStream* dst) override;
  bool Restore(XStream* src) override;
  int CanBeMade() override;
  int ApplyCommand(bool bDisplay) override;
  uint32_t GetActiveUnit() override { return destination; }
  uint32_t GetPassiveUnit() override { return source; }
  int GetPlaneNo() const override { return nDestinPlane; }
  COLOR GetColor() const override { return color; }

  uint32_t source = 0;
  uint32_t destination = 0;
  COLOR color = COLOR_NONE;
  int32_t nPlane = 0;
  int32_t nDestinPlane = 0;
};

}  // namespace Windows
