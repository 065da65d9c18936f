// The command base: the self-describing record and the defaults of every command.
#include "rules/game/command.h"

#include <cstdlib>

#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/data/hooks.h"
#include "rules/data/stream.h"
#include "rules/game/cmdscreen.h"
#include "rules/game/gamedata.h"

namespace Windows {

// Holds what the commands share: storing and restoring the record, reporting failed checks,
// passing on display orders, and updating a country when a unit enters or leaves one of its hexes.
// The base ApplyCommand, CanBeMade and one-argument Store only report a failure, so a command has
// to bring its own. UpdateUnitPosition changes the game with or without display; bDisplay adds
// only orders, events and waiting. Unit ids tell the side: 4095 is RED, 4096 is GREEN.
COLOR ColorOfUnitId(uint32_t uid) {
  return uid > 4095 ? GREEN : RED;
}

void CommandCheckFailed(XGameData* game, const char* expression, const char* file,
                        unsigned int line) {
  // The report is made even for a null game; only the count is then left out.
  QN_assert_failed(expression, file, line);
  if (game) ++game->failed_checks;
}

void XBasicCmd::CheckFailed(const char* expression, const char* file, unsigned int line) const {
  CommandCheckFailed(game, expression, file, line);
}

bool XBasicCmd::Store(XStream* dst, XStream* payload) {
  if (!dst || !payload) return false;
  if (!WriteLE<uint32_t>(dst, type)) return false;
  if (!WriteLE<uint32_t>(dst, header)) return false;
  // The size goes before the payload, so a record with an empty one is 12 bytes: type, header and
  // a size of 0.
  if (!WriteLE<uint32_t>(dst, static_cast<uint32_t>(payload->Size()))) return false;
  // An empty payload has nothing to copy.
  if (payload->Size() == 0) return true;
  return payload->CopyTo(dst) != 0;
}

bool XBasicCmd::Store(XStream*) {
  QN_assert_failed("0", __FILE__, __LINE__);
  return false;
}

// Reads the type and header only; the size and payload that Store wrote stay in the stream. When
// the type cannot be read, the header is not tried and becomes 0.
bool XBasicCmd::Restore(XStream* src) {
  if (!src) return false;
  uint32_t t = 0;
  uint32_t h = 0;
  const bool ok_type = ReadLE(src, &t) != 0;
  type = t;
  const bool ok_header = ok_type && ReadLE(src, &h) != 0;
  header = h;
  return ok_type && ok_header;
}

int XBasicCmd::ApplyCommand(bool) {
  CheckFailed("0", __FILE__, __LINE__);
  return false;
}

int XBasicCmd::CanBeMade() {
  CheckFailed("0", __FILE__, __LINE__);
  return 0;
}

void XBasicCmd::Show(COMMAND_DATA& order) {
  HookExecuteCommand(&order);
}

void XBasicCmd::QueueCountryEvent(int32_t event, uint32_t cid, int32_t value) {
  UPDATE_COUNTRY_REC rec;
  rec.event = event;
  rec.cid = cid;
  rec.value = value;
  CommandScreen().UpdateCountry(rec);
}

int XBasicCmd::HexDistance(const XPOS& a, const XPOS& b) {
  return XLogicMap::GetDistance(a, b);
}

void XBasicCmd::UpdateUnitPosition(const XPOS& pos, XUnit* unit, bool bDisplay) {
  if (!game) return;
  XLogicMap* map = game->logic_map;
  if (map->IsValid(pos) && map->GetTerrain(pos.x, pos.y) == T_SEA) return;

  XCountry* country = game->GetCountry(pos);
  if (!country) {
    // Land of no country is a legitimate place to stand.
    XSmartLog::WriteInfo("Update Unit Position failed. Country not found");
    return;
  }
  const uint32_t cid = static_cast<uint32_t>(country->id);

  // No unit means that one has left pos: only the border can change, so attack and capture are not
  // looked at.
  if (!unit) {
    const COLOR border = country->GetBorderColor(map);
    if (border != country->colLastBorder) {
      if (bDisplay) QueueCountryEvent(CE_BORDER_LEFT, cid);
      country->colLastBorder = border;
    }
    return;
  }

  const COLOR c = unit->color;
  bool attacked_now = false;
  bool capital_taken = false;

  // Only the first entry by a side that is no disclosed ally gets in here. Giving the capital to
  // the opponent lets the capture test below work in the same step: RED entering an untouched
  // country's capital turns it GREEN, then RED, and sets both flags.
  if (country->colAttackedBy == COLOR_NONE && !country->isDisclosedAlly(c)) {
    if (country->colSecretAlly == c) {
      if (!game->GOD_MODE) CheckFailed("0", __FILE__, __LINE__);
      XSmartLog::WriteError("Attack of own country prohibited");
    }
    country->colAttackedBy = c;
    country->colCapitalColor = game->GetOpponentColor(c);
    attacked_now = true;
  }

  if (country->IsCapital(pos.x, pos.y) && country->colCapitalColor != c) {
    country->colCapitalColor = c;
    capital_taken = true;
    const uint32_t city = XCountryList::GetCityID(country);
    if (game->GetPlanesTotalForBase(city) > 0) {
      if (game->GetPlanesActedForBase(city)) {
        CheckFailed("0", __FILE__, __LINE__);
        XSmartLog::WriteError("Enemy planes cannot move or fire this (your) turn !!!");
      }
      // The strips are emptied even without display; with it, each lost plane gets its own removal
      // order.
      for (int strip = 0; strip < MAX_CITY_PLANES; ++strip) {
        if (!country->capital.bStrip[strip]) continue;
        country->capital.bStrip[strip] = false;
        if (bDisplay) {
          COMMAND_DATA order;
          order.code = DC_PLANE;
          order.id = city;
          order.x = strip;
          order.kind = PLANE_REMOVE;
          order.amount = 1.0f;
          Show(order);
        }
      }
      if (bDisplay) CommandScreen().WaitForAnimations();
    }
  }

  const COLOR border = country->GetBorderColor(map);
  // Has to be worked out before colLastBorder is overwritten. A border that changed to a color
  // other than the unit's is not won.
  const bool border_won = border == c && border != country->colLastBorder;
  country->colLastBorder = border;

  if (bDisplay) {
    // One step queues one event: a won border hides a capture, and a capture hides the attack that
    // came with it.
    int32_t event = CE_CAPITAL_COLOR;
    if (border_won)
      event = CE_BORDER_WON;
    else if (capital_taken)
      event = CE_CAPITAL_TAKEN;
    else if (attacked_now)
      event = CE_ATTACKED;
    QueueCountryEvent(event, cid);
  }
}

}  // namespace Windows
