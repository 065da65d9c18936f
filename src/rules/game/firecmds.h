// Combat and re-boarding: a unit fires at an enemy, a plane bombs a unit from
// its base, a carried unit changes to an adjacent transport. Damage is fixed:
// no random numbers. The dead stay in the unit list until the combat phase
// ends.
#pragma once

#include <cstdint>

#include "rules/game/command.h"

namespace Windows {

class XCountry;

// Payload: attacker id, victim id.
class XFireCmd : public XBasicCmd {
 public:
  XFireCmd() : XBasicCmd(CMD_FIRE) {}
  XFireCmd(uint32_t victim_id, uint32_t attacker_id)
      : XBasicCmd(CMD_FIRE), victim(victim_id), attacker(attacker_id) {}

  using XBasicCmd::Store;
  bool Store(XStream* dst) override;
  bool Restore(XStream* src) override;
  // The attacker's fire power when the shot is allowed, else 0.
  int CanBeMade() override;
  int ApplyCommand(bool bDisplay) override;
  uint32_t GetActiveUnit() override { return attacker; }
  uint32_t GetPassiveUnit() override { return victim; }
  // The attack arrow from the attacker to the victim.
  void ShowArrow() const;

  uint32_t victim = 0;
  uint32_t attacker = 0;
};

// A plane on a base (a city id or a carrier's id) bombs a unit: 1 hit point.
// Payload: base id, plane number (its strip), victim id.
class XBombCmd : public XBasicCmd {
 public:
  XBombCmd() : XBasicCmd(CMD_BOMB) {}
  XBombCmd(uint32_t base_id, int plane, uint32_t victim_id)
      : XBasicCmd(CMD_BOMB), base(base_id), nPlane(plane), victim(victim_id) {}

  using XBasicCmd::Store;
  bool Store(XStream* dst) override;
  bool Restore(XStream* src) override;
  // Always 1; asserts when the victim is missing or the base has no plane
  // left that has not acted.
  int CanBeMade() override;
  int ApplyCommand(bool bDisplay) override;
  uint32_t GetActiveUnit() override { return base; }
  uint32_t GetPassiveUnit() override { return victim; }
  int GetPlaneNo() const override { return nPlane; }

  uint32_t base = 0;
  int32_t nPlane = 0;
  uint32_t victim = 0;
};

// A carried unit moves from its transport into an adjacent one.
// Payload: destination transport id, uid, source transport id.
class XReloadCmd : public XBasicCmd {
 public:
  XReloadCmd() : XBasicCmd(CMD_RELOAD) {}
  XReloadCmd(uint32_t unit_id, uint32_t destination_id, uint32_t source_id)
      : XBasicCmd(CMD_RELOAD), uid(unit_id), destination(destination_id), source(source_id) {}

  using XBasicCmd::Store;
  bool Store(XStream* dst) override;
  bool Restore(XStream* src) override;
  int CanBeMade() override;
  int ApplyCommand(bool bDisplay) override;
  uint32_t GetActiveUnit() override { return uid; }
  uint32_t GetPassiveUnit() override { return destination; }

  uint32_t uid = 0;
  uint32_t destination = 0;
  uint32_t source = 0;
};

}  // namespace Windows
