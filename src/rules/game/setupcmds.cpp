// Set-up commands: purchases, guerrillas, a scenario's free placement and a capital's colour.
#include "rules/game/setupcmds.h"

#include <memory>

#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/data/hooks.h"
#include "rules/game/cmdio.h"
#include "rules/game/cmdscreen.h"
#include "rules/game/gamedata.h"

namespace Windows {

using cmdio::ReadWord;
using cmdio::ReadWords;
using cmdio::WriteWords;

namespace {

// Decides between the two ways a set-up goes: a plane only takes a strip of its base, while any
// other type becomes an XUnit on the map.
bool IsPlaneRow(const UNIT* row) {
  return row->ability == UA_FLY;
}

// Shows a plane placed on strip `strip` of a base.
void ShowPlane(uint32_t base, bool human, int strip) {
  // Only tells the screen. Taking the strip in bStrip is left to the caller.
  COMMAND_DATA order;
  order.code = DC_PLANE;
  order.id = base;
  order.id2 = human ? 1 : 0;
  order.x = strip;
  order.kind = PLANE_PLACE;
  order.amount = 1.0f;
  HookExecuteCommand(&order);
}

// The strip of the capital that a plane set-up takes; -1 (after its
// assertion) when the capital is full or the strip is outside it or taken.
int CapitalStrip(XGameData* game, XCountry* country, int strip, bool choose, unsigned int line) {
  // Finds and checks the strip but changes nothing, so a caller can still give up without undoing
  // anything. The line passed in is the caller's, which makes the assertion point at the command
  // concerned.
  const int planes = game->GetPlanesNumber(static_cast<uint32_t>(country->id));
  if (!(planes < MAX_CITY_PLANES && planes >= 0)) {
    CommandCheckFailed(game, "nPlanes < MAX_CITY_PLANES && nPlanes >= 0", __FILE__, line);
    return -1;
  }
  // Only a caller that passes choose gets a free strip for -1; for the others -1 fails the range
  // test below.
  if (strip == -1 && choose) strip = game->GetFreeStrip(XCountryList::GetCityID(country));
  // The range is tested before bStrip is read, so a strip from outside cannot index past the
  // array.
  if (strip < 0 || strip >= MAX_CITY_PLANES || country->capital.bStrip[strip]) {
    CommandCheckFailed(game, "nStrip >= 0", __FILE__, line);
    return -1;
  }
  return strip;
}

// Takes a price from a country's money; money already at its lowest stays
// there. A price the money does not cover is a failed check: the rules buy
// nothing the money cannot pay for, but in GOD_MODE.
void Pay(XGameData* game, int32_t& money, int price, unsigned int line) {
  // The failed check does not end the payment: the deduction below still runs, with AddMoney
  // keeping the bounds.
  if (price > money && !game->GOD_MODE) CommandCheckFailed(game, "price <= money", __FILE__, line);
  // The price is widened before its sign is changed, so even the lowest 32-bit value can be
  // negated without overflow.
  money = AddMoney(money, -int64_t{price});
}

// A new unit of the row: a fresh id for uid 0, else the recorded one.
std::unique_ptr<XUnit> NewUnit(const UNIT* row, uint32_t uid, XGameData* game, bool guerilla) {
  if (uid == 0) return std::make_unique<XUnit>(row, game, guerilla);
  return std::make_unique<XUnit>(row, uid, game, guerilla);
}

// A bought or raised unit on (x, y), in the game's unit list and facing the
// nearest border or unit; null (after its assertions) when it cannot stand
// there.
XUnit* PlaceNewUnit(XGameData* game, const UNIT* row, uint32_t uid, bool guerilla, int x, int y) {
  // Until the terrain is accepted the unit belongs to this pointer, so a refusal frees it and the
  // game never sees it.
  std::unique_ptr<XUnit> created = NewUnit(row, uid, game, guerilla);
  if (!created->IsTerrainSuitable(x, y)) {
    CommandCheckFailed(game, "unit->IsTerrainSuitable(x, y)", __FILE__, __LINE__);
    CommandCheckFailed(game, "0", __FILE__, __LINE__);
    return nullptr;
  }
  // From here the game's unit list holds the unit. The callers set its face afterwards, once it
  // has its position.
  XUnit* unit = created.release();
  unit->ChangePos(x, y);
  game->all_units->Add(unit);
  return unit;
}

}  // namespace

// Destroying a set-up command takes the unit with its uid out of the game and frees it. With uid 0
// there is nothing to take out, as for a bought plane that was given no id.
XUnitSetupCmd::~XUnitSetupCmd() {
  if (!game || !uid || !game->all_units) return;
  delete game->all_units->Remove(uid);
}

// ---- XSetupCmd -----------------------------------------------------------------

XSetupCmd::XSetupCmd(UNIT_TYPE type, unsigned int country, int px, int py, int phase_, int strip)
    : XUnitSetupCmd(CMD_SETUP, type, country, px, py, strip), phase(phase_) {}

// The eight words must stay in the order in which Restore reads them; a change to one needs the
// same change in the other.
bool XSetupCmd::Store(XStream* dst) {
  XMemoryStream payload;
  WriteWords(&payload, cid, uid, unit_type, phase, x, y, nStrip, reserved);
  return XBasicCmd::Store(dst, &payload);
}

bool XSetupCmd::Restore(XStream* src) {
  return ReadWords(src, &cid, &uid, &unit_type, &phase, &x, &y, &nStrip, &reserved);
}

int XSetupCmd::CanBeMade() {
  UNIT* row = XUnit::Get(unit_type);
  if (!row) {
    CheckFailed("unit", __FILE__, __LINE__);
    return 0;
  }
  // A command with a recorded id is judged for the side that id belongs to, and a fresh one for
  // the local player.
  const COLOR colour = uid ? ColorOfUnitId(uid) : game->player->color;
  // Phase 0 stands for the phase the game is in now; ApplyCommand reads it the same way, so the
  // check and the payment use the same money.
  const int p = phase ? phase : static_cast<int>(game->game_phase);
  return game->CanSetupNewUnitHere(x, y, row, colour, static_cast<GAME_PHASE>(p));
}

int XSetupCmd::ApplyCommand(bool bDisplay) {
  UNIT* row = XUnit::Get(unit_type);
  XCountry* country = game->country_list->Get(cid);
  // A hex outside the country is reported but does not stop the command; only a missing row or
  // country does.
  if (game->GetTerritoryID(x, y) != cid)
    CheckFailed("pGameData->GetTerritoryID(x, y) == cid", __FILE__, __LINE__);
  if (!country) CheckFailed("country", __FILE__, __LINE__);
  if (!row || !country) return false;
  const int p = phase ? phase : static_cast<int>(game->game_phase);

  if (IsPlaneRow(row)) {
    if (country->colCapitalColor != RED && country->colCapitalColor != GREEN)
      CheckFailed("country->colCapitalColor == RED || country->colCapitalColor == GREEN", __FILE__,
                  __LINE__);
    // The strip is settled before the payment, so a full capital costs nothing.
    const int strip = CapitalStrip(game, country, nStrip, true, __LINE__);
    if (strip < 0) return false;
    Pay(game, game->PhaseMoney(country, static_cast<GAME_PHASE>(p)), row->price, __LINE__);
    // The strip that was chosen is written back, so the command, when stored, names it instead of
    // -1.
    nStrip = strip;
    country->capital.bStrip[strip] = true;
    if (bDisplay)
      ShowPlane(XCountryList::GetCityID(country), country->colCapitalColor != RED, strip);
    XSmartLog::WriteDebug("SETUP %s (%d) at (%d, %d) %s", row->name.c_str(), 0, x, y,
                          country->GetName());
    return true;
  }

  // Placed before it is paid for, so unsuitable terrain returns false with the money untouched.
  XUnit* unit = PlaceNewUnit(game, row, uid, false, x, y);
  if (!unit) return false;
  // Keeps the fresh id in the command: a stored copy then makes the unit under the same id, and
  // the destructor can find it.
  uid = unit->id;
  Pay(game, game->PhaseMoney(country, static_cast<GAME_PHASE>(p)), row->price, __LINE__);
  // Needs the unit on its hex, as the direction is looked for from there.
  unit->face = unit->FindNearestBorderOrUnit();
  if (bDisplay) {
    CommandScreen().SetupUnit(unit, false);
    CommandScreen().FocusGameScreen();
  }
  // Runs with or without display; bDisplay is only passed on.
  UpdateUnitPosition(XPOS(x, y), unit, bDisplay);
  XSmartLog::WriteDebug("SETUP %s (%d) at (%d, %d) %s", row->name.c_str(), static_cast<int>(uid), x,
                        y, country->GetName());
  return true;
}

// ---- XDumbSetupCmd -------------------------------------------------------------

XDumbSetupCmd::XDumbSetupCmd(UNIT_TYPE type, unsigned int country, int px, int py, int strip,
                             uint32_t last_word)
    : XUnitSetupCmd(CMD_DUMB_SETUP, type, country, px, py, strip), last(last_word) {}

// Writes the word last back just as Restore read it, and no phase, as this placement is not
// bought.
bool XDumbSetupCmd::Store(XStream* dst) {
  XMemoryStream payload;
  WriteWords(&payload, cid, uid, unit_type, x, y, nStrip, last);
  return XBasicCmd::Store(dst, &payload);
}

bool XDumbSetupCmd::Restore(XStream* src) {
  return ReadWords(src, &cid, &uid, &unit_type, &x, &y, &nStrip, &last);
}

// Places a scenario's unit without price or control checks. Each path returns true, so a unit that
// cannot be placed is left out and the rest of the set-up goes on.
int XDumbSetupCmd::ApplyCommand(bool bDisplay) {
  UNIT* row = XUnit::Get(unit_type);
  if (!row) return true;

  if (IsPlaneRow(row)) {
    // A plane goes to the capital on this hex if there is one, otherwise to a carrier standing
    // there.
    const uint32_t capital = game->IsCapital(x, y);
    if (!capital) {
      XUnit* carrier = game->GetUnit(XPOS(x, y));
      if (!(carrier && carrier->IsCarrier())) {
        CheckFailed("unit && unit->IsCarrier()", __FILE__, __LINE__);
        return true;
      }
      const int planes = carrier->GetPlanesNumber();
      // A wrong count is only reported; what decides is whether the given strip is in range and
      // free.
      if (!(planes < MAX_CARRIER_PLANES && planes >= 0))
        CheckFailed("nPlanes < MAX_CARRIER_PLANES && nPlanes >= 0", __FILE__, __LINE__);
      if (nStrip < 0 || nStrip >= MAX_CARRIER_PLANES) {
        CheckFailed("nStrip >= 0", __FILE__, __LINE__);
        return true;
      }
      if (carrier->bStrip[nStrip]) {
        CheckFailed("!unit->bStrip[nStrip]", __FILE__, __LINE__);
        return true;
      }
      carrier->bStrip[nStrip] = 1;
      if (bDisplay) ShowPlane(carrier->id, carrier->color != RED, nStrip);
      XSmartLog::WriteDebug("SETUP %s (%d) on carrier %d (%d, %d)", row->name.c_str(),
                            static_cast<int>(uid), static_cast<int>(carrier->id), x, y);
      return true;
    }
    // When the two ids differ this is reported, and the capital found on the map is used, not cid.
    if (capital != cid) CheckFailed("cid_cid == cid", __FILE__, __LINE__);
    XCountry* country = game->country_list->Get(capital);
    if (!country) {
      CheckFailed("country", __FILE__, __LINE__);
      return true;
    }
    // No strip is chosen here: the scenario has to name it, and -1 is refused.
    const int strip = CapitalStrip(game, country, nStrip, false, __LINE__);
    if (strip < 0) return true;
    country->capital.bStrip[strip] = true;
    if (bDisplay) ShowPlane(XCountryList::GetCityID(country), unit_type == U_FIGHTER, strip);
    XSmartLog::WriteDebug("SETUP %s (%d) at (%d, %d) %s", row->name.c_str(), static_cast<int>(uid),
                          x, y, country->GetName());
    return true;
  }

  // Two units under one id could not be told apart by GetUnit(uid), so the later one is dropped.
  // With uid 0 a fresh id is made below and there is nothing to compare.
  if (uid && game->GetUnit(uid)) {
    XSmartLog::WriteError("Scenario ERROR: several units with the same ID (%d)",
                          static_cast<int>(uid));
    CheckFailed("0", __FILE__, __LINE__);
    return true;
  }
  // Made before the hex is examined so that the error texts can give its id. Each early return
  // below frees it, and uid is written only once the unit is placed.
  std::unique_ptr<XUnit> created = NewUnit(row, uid, game, false);
  const uint32_t new_id = created->id;

  XUnit* occupant = game->GetUnit(XPOS(x, y));
  // A unit with slots on the hex takes the new one aboard, so in a scenario the transport has to
  // be set up before its passengers.
  if (occupant && occupant->m_info->slots > 0) {
    // Looks for the first empty place; with places 0 and 1 taken the unit goes to 2. Reaching
    // MAX_TRANSPORT means none is free.
    int slot = 0;
    while (slot < XUnit::MAX_TRANSPORT && occupant->passengers[slot]) ++slot;
    if (slot == XUnit::MAX_TRANSPORT) {
      CheckFailed("0 && \"Have no free space in transport\"", __FILE__, __LINE__);
      XSmartLog::WriteError("Scenario ERROR: transport is full. Can't load %d to %d",
                            static_cast<int>(new_id), static_cast<int>(occupant->id));
      return true;
    }
    XUnit* unit = created.release();
    uid = new_id;
    // The link is kept on both sides and must agree: inside and host in the passenger, its id
    // among the passengers of the transport. The passenger also takes over the transport's
    // position.
    unit->inside = 1;
    unit->host = occupant->id;
    unit->SetPos(occupant->GetPos().x, occupant->GetPos().y);
    occupant->passengers[slot] = unit->id;
    game->all_units->Add(unit);
    return true;
  }
  if (occupant) {
    XSmartLog::WriteError("Scenario ERROR: several units (%d, %d) in the same hex (%d, %d)",
                          static_cast<int>(new_id), static_cast<int>(occupant->id), x, y);
    CheckFailed("0", __FILE__, __LINE__);
    return true;
  }
  // Asked only for a unit that stands on the hex itself; one loaded above has already returned.
  if (!created->IsTerrainSuitable(x, y)) {
    XSmartLog::WriteError("Can't setup scenario unit %d", static_cast<int>(new_id));
    return true;
  }
  XUnit* unit = created.release();
  uid = new_id;
  unit->ChangePos(x, y);
  game->all_units->Add(unit);
  unit->face = unit->FindNearestBorderOrUnit();
  if (bDisplay) CommandScreen().SetupUnit(unit, false);
  UpdateUnitPosition(XPOS(x, y), unit, bDisplay);
  return true;
}

// ---- XSetupGuerillaCmd ---------------------------------------------------------

XSetupGuerillaCmd::XSetupGuerillaCmd(UNIT_TYPE type, unsigned int country, int px, int py,
                                     int strip)
    : XUnitSetupCmd(CMD_SETUP_GUERILLA, type, country, px, py, strip) {}

// The strip is written for each type of unit, though Restore takes it up only for the two fighter
// types.
bool XSetupGuerillaCmd::Store(XStream* dst) {
  XMemoryStream payload;
  WriteWords(&payload, cid, uid, unit_type, x, y, nStrip);
  return XBasicCmd::Store(dst, &payload);
}

bool XSetupGuerillaCmd::Restore(XStream* src) {
  if (!ReadWords(src, &cid, &uid, &unit_type, &x, &y)) return false;
  // For other types the strip word stays unread and nStrip keeps the value it had.
  if (unit_type == U_FIGHTER || unit_type == U_FIGHTER_A) return ReadWord(src, &nStrip);
  return true;
}

int XSetupGuerillaCmd::CanBeMade() {
  UNIT* row = XUnit::Get(unit_type);
  if (!row) {
    CheckFailed("unit", __FILE__, __LINE__);
    return 0;
  }
  return game->CanSetupGuerillaHere(x, y, row);
}

// Raises a guerrilla unit, paid from the country's amGuerilla instead of a phase's money. As in a
// purchase, the strip or the hex is settled before the payment.
int XSetupGuerillaCmd::ApplyCommand(bool bDisplay) {
  UNIT* row = XUnit::Get(unit_type);
  XCountry* country = game->country_list->Get(cid);
  if (!country) CheckFailed("country", __FILE__, __LINE__);
  if (!row || !country) return false;

  if (IsPlaneRow(row)) {
    // A plane must come with its strip: -1 is refused here, whereas a purchase would pick a free
    // one.
    const int strip = CapitalStrip(game, country, nStrip, false, __LINE__);
    if (strip < 0) return false;
    Pay(game, country->am.amGuerilla, row->price, __LINE__);
    country->capital.bStrip[strip] = true;
    if (bDisplay) ShowPlane(XCountryList::GetCityID(country), country->colAttackedBy == RED, strip);
    XSmartLog::WriteDebug("SETUP %s (%d) at (%d, %d) %s", row->name.c_str(), static_cast<int>(uid),
                          x, y, country->GetName());
    return true;
  }

  // The true makes this a guerrilla unit from its construction on, which is the difference from a
  // bought one.
  XUnit* unit = PlaceNewUnit(game, row, uid, true, x, y);
  if (!unit) return false;
  uid = unit->id;
  Pay(game, country->am.amGuerilla, row->price, __LINE__);
  unit->face = unit->FindNearestBorderOrUnit();
  if (bDisplay) CommandScreen().SetupUnit(unit, false);
  UpdateUnitPosition(XPOS(x, y), unit, bDisplay);
  XSmartLog::WriteDebug("SETUP %s (%d) at (%d, %d) %s          GUERILLA", row->name.c_str(),
                        static_cast<int>(uid), x, y, country->GetName());
  return true;
}

// ---- XChangeCapColorCmd --------------------------------------------------------

bool XChangeCapColorCmd::Store(XStream* dst) {
  XMemoryStream payload;
  // The country comes first and then the colour, the order Restore expects.
  WriteWords(&payload, cid, color);
  return XBasicCmd::Store(dst, &payload);
}

bool XChangeCapColorCmd::Restore(XStream* src) {
  return ReadWords(src, &cid, &color);
}

int XChangeCapColorCmd::ApplyCommand(bool bDisplay) {
  XCountry* country = game->country_list->Get(cid);
  // A scenario's capital of no country sets nothing; the set-up goes on.
  if (!country) {
    CheckFailed("country", __FILE__, __LINE__);
    return true;
  }
  country->colCapitalColor = color;
  // The event carries the country's border colour, asked for after the change, and not the
  // capital's colour itself.
  if (bDisplay) QueueCountryEvent(CE_CAPITAL_COLOR, cid, country->GetBorderColor(game->logic_map));
  return true;
}

}  // namespace Windows
