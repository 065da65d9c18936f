// Fire, bombing and re-boarding commands.
#include "rules/game/firecmds.h"

#include <algorithm>

#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/cmdio.h"
#include "rules/game/cmdscreen.h"
#include "rules/game/gamedata.h"

namespace Windows {

using cmdio::ReadWords;
using cmdio::WriteWords;

namespace {

// Passengers of a transport that just died take its hit points.
void KillPassengers(XGameData* game, XUnit* transport, unsigned int line) {
  // Call after the damage is taken off. A transport with 2 hit points hit for 3 ends at -1, and
  // its passengers get -1 too, so tests for hp > 0 treat them as dead. The caller's line number
  // makes the report point to the command concerned.
  if (transport->hp > 0 || transport->m_info->slots < 1) return;
  const int count = transport->GetLoadedUnitCount();
  for (int i = 0; i < count; ++i) {
    XUnit* passenger = game->GetUnit(transport->GetLoaded(i));
    if (!passenger) {
      CommandCheckFailed(game, "pDesant", __FILE__, line);
      XSmartLog::WriteError("Cannot find a passanger to kill");
      // One missing passenger is reported and the rest still die.
      continue;
    }
    passenger->hp = transport->hp;
  }
}

// Part of the victim's full hit points that the damage takes; 1 for types
// without full hit points.
float DamageFraction(int damage, const XUnit* victim) {
  // Measured against the type's full hit points, not what the victim had left: 2 damage on a type
  // with 4 gives 0.5.
  const int full = victim->m_info->hp;
  return full > 0 ? static_cast<float>(damage) / static_cast<float>(full) : 1.0f;
}

// The last enemy unit inside a country allied with the local side died.
bool Liberated(XGameData* game, const XCountry* country, const XUnit* victim, int before,
               int after) {
  // Needs counts taken on both sides of the damage. Asking for before > 0 limits the event to the
  // hit that removes the last enemy; a country that was already empty reports nothing.
  return country && country->colSecretAlly == game->player->color &&
         victim->color == game->opponent->color && before > 0 && after == 0;
}

}  // namespace

// ---- XFireCmd ------------------------------------------------------------------

bool XFireCmd::Store(XStream* dst) {
  // The attacker goes first, although the constructor takes the victim first. Restore must read in
  // this same order, or saved games would swap the two.
  XMemoryStream payload;
  WriteWords(&payload, attacker, victim);
  return XBasicCmd::Store(dst, &payload);
}

bool XFireCmd::Restore(XStream* src) {
  return ReadWords(src, &attacker, &victim);
}

int XFireCmd::CanBeMade() {
  XUnit* a = game->GetUnit(attacker);
  XUnit* v = game->GetUnit(victim);
  // The ids can come from a stored record, so either unit may be missing.
  if (!a || !v) return 0;
  // This turn's fire is not checked: the command itself stands in the turn's
  // history while it is replayed.
  return game->CanOneShootAnother(a, v, -1, false);
}

// Sends a display order and changes nothing in the game.
void XFireCmd::ShowArrow() const {
  COMMAND_DATA order;
  order.code = DC_ARROW;
  order.id = attacker;
  order.id2 = victim;
  order.amount = 1.0f;
  Show(order);
}

// Checks first, so a refused shot leaves units and country as they were. Then the order matters:
// count the enemies, take the damage, count again, and settle the country last.
int XFireCmd::ApplyCommand(bool bDisplay) {
  if (!CanBeMade()) {
    CheckFailed("nResult", __FILE__, __LINE__);
    XSmartLog::WriteError("Fire command cannot be executed.");
    game->WriteLogInfoAbout(attacker);
    game->WriteLogInfoAbout(victim);
    return false;
  }
  XUnit* a = game->GetUnit(attacker);
  XUnit* v = game->GetUnit(victim);
  XLogicMap* map = game->logic_map;
  const XPOS target = v->GetPos();

  XCountry* country = map->IsValid(target) ? game->GetCountry(target) : nullptr;
  // Must be taken before the damage, or the kill that frees the country could not be noticed.
  const int before = country ? game->CountEnemiesInTheCountry(country) : 0;

  const int power = a->m_info->wd;
  // The attacker's full power is taken off, so hit points can go below zero; the unit itself is
  // not removed here.
  v->hp -= power;
  KillPassengers(game, v, __LINE__);

  const int after = country ? game->CountEnemiesInTheCountry(country) : 0;
  // face holds a hex to look at, not an angle.
  a->face = target;

  if (bDisplay) {
    const int d = HexDistance(a->GetPos(), target);
    const bool destroyer = a->GetType() == U_DESTROYER || a->GetType() == U_DESTROYER_A;
    const bool on_sea = map->IsValid(target) && map->GetTerrain(target.x, target.y) == T_SEA;
    COMMAND_DATA order;
    // Distance 1 shows close fire, and so does a destroyer firing at a target that is not on sea.
    // A destroyer 3 hexes from a ship at sea shows ranged fire.
    order.code = (d == 1 || (destroyer && !on_sea)) ? DC_FIRE_CLOSE : DC_FIRE_RANGE;
    order.id = attacker;
    order.id2 = victim;
    order.amount = DamageFraction(power, v);
    order.damage = power;
    Show(order);
    if (Liberated(game, country, v, before, after))
      QueueCountryEvent(CE_LIBERATED, static_cast<uint32_t>(country->id));
  }

  XSmartLog::WriteDebug("FIRE: %s (%d) -> %s (%d) (%d rest)", a->GetUnitName(),
                        static_cast<int>(attacker), v->GetUnitName(), static_cast<int>(victim),
                        v->hp);

  if (country) {
    // The border colour is read after the damage. If it is the attacker's, the attacker is passed
    // as the unit at the target hex although it has not moved; otherwise the victim is passed.
    if (country->GetBorderColor(map) == a->color)
      UpdateUnitPosition(target, a, bDisplay);
    else
      UpdateUnitPosition(target, v, bDisplay);
  }
  return true;
}

// ---- XBombCmd ------------------------------------------------------------------

bool XBombCmd::Store(XStream* dst) {
  // Base, plane, victim is the stored order, and Restore relies on it.
  XMemoryStream payload;
  WriteWords(&payload, base, nPlane, victim);
  return XBasicCmd::Store(dst, &payload);
}

bool XBombCmd::Restore(XStream* src) {
  return ReadWords(src, &base, &nPlane, &victim);
}

int XBombCmd::CanBeMade() {
  if (!game->GetUnit(victim)) CheckFailed("victim", __FILE__, __LINE__);
  if (!(game->GetPlanesActedForBase(base) < game->GetPlanesTotalForBase(base)))
    CheckFailed("nPlanesActed < nPlanesTotal", __FILE__, __LINE__);
  return 1;
}

int XBombCmd::ApplyCommand(bool bDisplay) {
  // Called for its reports alone, since it returns 1 in any case; the refusal is decided by the
  // test further down.
  CanBeMade();
  // The base, strip and victim come from the record: a base that is no base,
  // a strip outside it or a missing victim is refused.
  const int strips = game->IsCapital(base) ? MAX_CITY_PLANES : MAX_CARRIER_PLANES;
  XUnit* v = game->GetUnit(victim);
  // Strips count from 0, so the highest valid one is strips - 1. Nothing has been changed yet when
  // the command is refused.
  if (!v || !game->IsBase(base) || nPlane < 0 || nPlane >= strips) {
    CheckFailed("nResult", __FILE__, __LINE__);
    XSmartLog::WriteError("Bomb command cannot be executed.");
    game->WriteLogInfoAbout(base);
    game->WriteLogInfoAbout(victim);
    return false;
  }
  XLogicMap* map = game->logic_map;
  const XPOS target = v->GetPos();
  XCountry* country = map->IsValid(target) ? game->GetCountry(target) : nullptr;
  const int before = country ? game->CountEnemiesInTheCountry(country) : 0;

  // A bomb takes 1 hit point whatever the base or victim.
  v->hp -= 1;
  KillPassengers(game, v, __LINE__);
  game->SetBombAction(base, nPlane);

  const int after = country ? game->CountEnemiesInTheCountry(country) : 0;

  // A city base pays no movement; a carrier does. If the base is neither, that is reported and the
  // bomb still counts.
  if (!game->country_list->GetCountryByCityID(base)) {
    XUnit* carrier = game->GetUnit(base);
    if (!(carrier && carrier->IsCarrier())) {
      CheckFailed("carrier && carrier->IsCarrier()", __FILE__, __LINE__);
    } else {
      // The 64-bit difference cannot overflow, and the clamp keeps mp between 0 and the type's
      // full value. With mp 10 and GetMP(0) 4 the carrier keeps 6; with mp 3 it gets 0, not -1.
      const int64_t left = static_cast<int64_t>(carrier->mp) - carrier->GetMP(0);
      carrier->mp = static_cast<int>(std::clamp<int64_t>(left, 0, carrier->m_info->mp));
    }
  }

  if (bDisplay) {
    COMMAND_DATA fire;
    fire.code = DC_FIRE_CLOSE;
    fire.id = base;
    fire.id2 = victim;
    // x carries the strip number here, not a map coordinate.
    fire.x = nPlane;
    fire.amount = DamageFraction(1, v);
    fire.damage = 1;
    Show(fire);
    COMMAND_DATA arrow;
    arrow.code = DC_ARROW;
    arrow.id = base;
    arrow.id2 = victim;
    arrow.amount = 1.0f;
    Show(arrow);
    if (Liberated(game, country, v, before, after))
      QueueCountryEvent(CE_LIBERATED, static_cast<uint32_t>(country->id));
  }

  XSmartLog::WriteDebug("BOMB: base (%d) -> %s (%d) (%d rest)", static_cast<int>(base),
                        v->GetUnitName(), static_cast<int>(victim), v->hp);

  // The plane enters no hex, so just the border colour is brought up to date, without
  // UpdateUnitPosition.
  if (country) {
    const COLOR border = country->GetBorderColor(map);
    if (border != country->colLastBorder) {
      // A victim's side should not gain the border by being hit; this is reported, yet the new
      // colour is still stored.
      if (border == v->color) CheckFailed("colCryCtrl != victim->GetColor()", __FILE__, __LINE__);
      // Stored with or without display, so a silent replay reaches the same state. Remembering the
      // colour also limits the event to real changes.
      country->colLastBorder = border;
      if (bDisplay) QueueCountryEvent(CE_BORDER_WON, static_cast<uint32_t>(country->id));
    }
  }
  return true;
}

// ---- XReloadCmd ----------------------------------------------------------------

bool XReloadCmd::Store(XStream* dst) {
  XMemoryStream payload;
  // The destination comes first in the record, unlike in the constructor, which starts with the
  // unit.
  WriteWords(&payload, destination, uid, source);
  return XBasicCmd::Store(dst, &payload);
}

bool XReloadCmd::Restore(XStream* src) {
  return ReadWords(src, &destination, &uid, &source);
}

int XReloadCmd::CanBeMade() {
  // The rules query takes the new carrier, the current carrier, the unit.
  return game->CanThisUnitBeReloaded(game->GetUnit(destination), game->GetUnit(source),
                                     game->GetUnit(uid));
}

// Sends no display order, so the flag is unused. The pointers fetched after the check are used
// without a null test, so CanBeMade has to refuse ids without a unit.
int XReloadCmd::ApplyCommand(bool) {
  if (!CanBeMade()) {
    CheckFailed("nResult", __FILE__, __LINE__);
    return false;
  }
  XUnit* unit = game->GetUnit(uid);
  XUnit* from = game->GetUnit(source);
  XUnit* to = game->GetUnit(destination);
  // Takes the source before the destination, the reverse of the order in CanBeMade.
  unit->GoReload(from, to);
  XSmartLog::WriteDebug("RELOAD %s (%d) from %s (%d) to %s (%d)", unit->GetUnitName(),
                        static_cast<int>(uid), from->GetUnitName(), static_cast<int>(source),
                        to->GetUnitName(), static_cast<int>(destination));
  return true;
}

}  // namespace Windows
