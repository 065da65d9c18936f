// Move, load, unload and plane flight commands.
#include "rules/game/movecmds.h"

#include <algorithm>

#include "platform/base/logging.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/data/stream.h"
#include "rules/game/cmdio.h"
#include "rules/game/cmdscreen.h"
#include "rules/game/gamedata.h"

namespace Windows {

using cmdio::ReadWords;
using cmdio::WriteWords;

// ---- XMoveCmd ------------------------------------------------------------------

XMoveCmd::XMoveCmd(uint32_t unit_id, const XPOS& start, const XPOS& target)
    : XBasicCmd(CMD_MOVE), uid(unit_id), from(start), to(target) {}

bool XMoveCmd::Store(XStream* dst) {
  XMemoryStream payload;
  // The count always matches the points written, so the record reads back.
  const int32_t points = static_cast<int32_t>(path.size());
  // Seven values come first, then three for each point, so a path of two points writes 13. Restore
  // reads them in this order.
  WriteWords(&payload, uid, from.x, from.y, to.x, to.y, path_cost, points);
  for (const PandR& p : path) WriteWords(&payload, p.pos.x, p.pos.y, p.cost);
  return XBasicCmd::Store(dst, &payload);
}

bool XMoveCmd::Restore(XStream* src) {
  if (!ReadWords(src, &uid, &from.x, &from.y, &to.x, &to.y, &path_cost, &nHexListSize))
    return false;
  path.clear();
  // The count comes from the record, but the loop ends at the first point that can't be read, so a
  // count too large for the payload fails the restore. A count of zero or less reads no points.
  for (int32_t i = 0; i < nHexListSize; ++i) {
    PandR p;
    if (!ReadWords(src, &p.pos.x, &p.pos.y, &p.cost)) return false;
    path.push_back(p);
  }
  return true;
}

int XMoveCmd::CanBeMade() {
  XUnit* unit = game->GetUnit(uid);
  if (!unit) return 0;
  // Without a stored path only the target can be judged. With one, the path itself is passed along
  // to be checked.
  if (nHexListSize == 0 || header == 1) return game->CanThisUnitMoveTo(to.x, to.y, unit);
  return game->CanThisUnitMoveTo(to.x, to.y, unit, path);
}

// Walks the unit along the stored path, or along one worked out here when none is stored. All
// refusals come before the unit or the board is changed.
int XMoveCmd::ApplyCommand(bool bDisplay) {
  XUnit* unit = game->GetUnit(uid);
  if (!unit) {
    CheckFailed("unit", __FILE__, __LINE__);
    XSmartLog::WriteError("Cannot execute MOVE command.");
    game->WriteLogInfoAbout(uid);
    return false;
  }
  if (!CanBeMade()) {
    XSmartLog::WriteError("Can't Apply MoveCmd: %s (%d) from (%d, %d) -> to (%d, %d)",
                          unit->GetUnitName(), static_cast<int>(uid), from.x, from.y, to.x, to.y);
    return false;
  }
  if (unit->color == COLOR_NONE) CheckFailed("unit->GetColor() != NONE", __FILE__, __LINE__);

  myList<PandR> walk;
  if (nHexListSize == 0) {
    // One table serves every move; it is rebuilt for each.
    static myTable<bool> prohibited;
    game->BuildStdProhibitedTbl(prohibited, unit->color);
    // The computed path, its cost and its length are kept in the command. A later Store writes
    // them, and applying the command again takes this same path instead of searching anew.
    path.clear();
    path_cost = game->GetOptimalPathAndCost(path, unit, to, unit->GetMP(0), prohibited);
    nHexListSize = static_cast<int32_t>(path.size());
    walk = path;
  } else {
    walk = path;
  }
  if (nHexListSize == 0) CheckFailed("nHexListSize", __FILE__, __LINE__);
  if (walk.empty()) return false;

  if (bDisplay) {
    myList<XPOS> hexes;
    // The display order is built while the unit still stands at its start. That hex is there for
    // the smoothing and is removed from the front afterwards.
    hexes.push_back(unit->GetPos());
    for (const PandR& p : walk) hexes.push_back(p.pos);
    game->SmoothPath(hexes, unit, nullptr);
    if (!hexes.empty()) hexes.pop_front();
    COMMAND_DATA order;
    order.code = DC_MOVE;
    order.id = unit->id;
    order.path.assign(hexes.begin(), hexes.end());
    Show(order);
  }

  // With the start in front, neighbouring pairs cover every step: a path of three points gives
  // three steps, the first from `from`. In each step the old hex is emptied before the new one is
  // filled.
  walk.push_front(PandR(from, 0));
  auto a = walk.begin();
  for (auto b = std::next(a); b != walk.end(); ++a, ++b) {
    unit->ChangePos(b->pos.x, b->pos.y);
    UpdateUnitPosition(a->pos, nullptr, bDisplay);
    UpdateUnitPosition(b->pos, unit, bDisplay);
  }

  // The cost may come from a record, so the subtraction is done in 64 bits and the result is held
  // between 0 and the unit type's full allowance. With 5 points left, a cost of 7 gives 0 rather
  // than -2.
  const int64_t left = static_cast<int64_t>(unit->mp) - path_cost;
  unit->mp = static_cast<int>(std::clamp<int64_t>(left, 0, unit->m_info->mp));
  // The unit faces along the line from start to target, not along its last step.
  unit->face = unit->GetDirectionHex(from, to);

  XSmartLog::WriteDebug("MOVE: %s (%d) from (%d, %d) -> to (%d, %d)", unit->GetUnitName(),
                        static_cast<int>(uid), from.x, from.y, to.x, to.y);
  return true;
}

// ---- XLoadCmd ------------------------------------------------------------------

bool XLoadCmd::Store(XStream* dst) {
  XMemoryStream payload;
  WriteWords(&payload, transport, uid);
  return XBasicCmd::Store(dst, &payload);
}

bool XLoadCmd::Restore(XStream* src) {
  // The carrier comes before the passenger, as Store writes them.
  return ReadWords(src, &transport, &uid);
}

int XLoadCmd::CanBeMade() {
  XUnit* passenger = game->GetUnit(uid);
  // A unit already inside another one can't be loaded again; it has to be unloaded first.
  if (!passenger || passenger->inside) return 0;
  XUnit* carrier = game->GetUnit(transport);
  if (!carrier) return 0;
  return game->CanOneTransportAnother(carrier, passenger);
}

int XLoadCmd::ApplyCommand(bool bDisplay) {
  if (!CanBeMade()) {
    CheckFailed("nResult", __FILE__, __LINE__);
    return false;
  }
  // CanBeMade has just found both units, so neither lookup gives null here.
  XUnit* passenger = game->GetUnit(uid);
  XUnit* carrier = game->GetUnit(transport);
  // The position is saved before GoIn because the hex to be emptied on the board below, and the
  // log line, need the place the passenger left.
  old_pos = passenger->GetPos();
  if (bDisplay) {
    COMMAND_DATA order;
    order.code = DC_REMOVE;
    order.id = uid;
    order.amount = 1.0f;
    Show(order);
  }
  passenger->GoIn(carrier);
  UpdateUnitPosition(old_pos, nullptr, bDisplay);
  XSmartLog::WriteDebug("LOAD %s (%d) to %s (%d), (%d, %d) -> (%d, %d)", passenger->GetUnitName(),
                        static_cast<int>(uid), carrier->GetUnitName(), static_cast<int>(transport),
                        old_pos.x, old_pos.y, carrier->GetPos().x, carrier->GetPos().y);
  return true;
}

// ---- XUnloadCmd ----------------------------------------------------------------

bool XUnloadCmd::Store(XStream* dst) {
  XMemoryStream payload;
  WriteWords(&payload, transport, uid, to.x, to.y);
  return XBasicCmd::Store(dst, &payload);
}

bool XUnloadCmd::Restore(XStream* src) {
  return ReadWords(src, &transport, &uid, &to.x, &to.y);
}

int XUnloadCmd::CanBeMade() {
  return game->CanThisUnitUnload(game->GetUnit(transport), game->GetUnit(uid), to.x, to.y);
}

int XUnloadCmd::ApplyCommand(bool bDisplay) {
  if (!CanBeMade()) {
    CheckFailed("nResult", __FILE__, __LINE__);
    return false;
  }
  XUnit* passenger = game->GetUnit(uid);
  XUnit* carrier = game->GetUnit(transport);
  // The passenger leaves the carrier first; then it is turned to face away from the carrier's hex
  // and entered on the board at `to`.
  passenger->GoOut(carrier, to);
  passenger->face = passenger->GetDirectionHex(carrier->GetPos(), to);
  if (bDisplay) CommandScreen().SetupUnit(passenger, false);
  UpdateUnitPosition(to, passenger, bDisplay);
  XSmartLog::WriteDebug("UNLOAD %s (%d) to (%d, %d) from %s (%d)", passenger->GetUnitName(),
                        static_cast<int>(uid), to.x, to.y, carrier->GetUnitName(),
                        static_cast<int>(transport));
  return true;
}

// ---- XTransferCmd --------------------------------------------------------------

bool XTransferCmd::Store(XStream* dst) {
  XMemoryStream payload;
  WriteWords(&payload, source, destination, nPlane, nDestinPlane, color);
  return XBasicCmd::Store(dst, &payload);
}

bool XTransferCmd::Restore(XStream* src) {
  // The field order must stay the same as in Store, since the record carries no names.
  return ReadWords(src, &source, &destination, &nPlane, &nDestinPlane, &color);
}

int XTransferCmd::CanBeMade() {
  // In this mode every transfer passes, whatever its bases and strips, so ApplyCommand tests those
  // itself.
  if (game->GOD_MODE) return 1;
  return game->CanTransferPlanes(source, destination, nPlane, nDestinPlane, color);
}

int XTransferCmd::ApplyCommand(bool bDisplay) {
  // The strips come from the record: a destination that is no base or a
  // strip outside it is refused even where the rules are waived.
  const int strips = game->IsCapital(destination) ? MAX_CITY_PLANES : MAX_CARRIER_PLANES;
  // The source strip is held to the carrier limit even for a capital, while the destination limit
  // depends on the kind of base. The range is tested before CanBeMade, so a strip outside it does
  // not reach the transfer rules from here.
  const bool in_range = game->IsBase(source) && game->IsBase(destination) && nPlane >= 0 &&
                        nPlane < MAX_CARRIER_PLANES && nDestinPlane >= 0 && nDestinPlane < strips;
  if (!in_range || !CanBeMade()) {
    CheckFailed("nResult", __FILE__, __LINE__);
    XSmartLog::WriteError("Cannot execute Transfer command.");
    game->WriteLogInfoAbout(source);
    game->WriteLogInfoAbout(destination);
    XSmartLog::WriteDebug("nPlane: %d, nDestinPlane: %d", nPlane, nDestinPlane);
    return false;
  }
  // The transfer runs before the display order is filled, because its result goes into that order.
  const int left = game->TransferPlanes(source, nPlane, destination, nDestinPlane, bDisplay);
  if (bDisplay) {
    COMMAND_DATA order;
    order.code = DC_CHANGE_BASE;
    order.id = source;
    order.id2 = destination;
    order.x = left;
    order.y = nDestinPlane;
    order.amount = 1.0f;
    Show(order);
  }
  XSmartLog::WriteDebug("CHANGED BASE: (%d) -> (%d)", static_cast<int>(source),
                        static_cast<int>(destination));
  return true;
}

}  // namespace Windows
