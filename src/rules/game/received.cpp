// The checks on a command received from the other player before it is applied.
#include "rules/game/received.h"

#include <iterator>
#include <set>

#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/firecmds.h"
#include "rules/game/gamedata.h"
#include "rules/game/movecmds.h"
#include "rules/game/phasecmds.h"
#include "rules/game/setupcmds.h"

namespace Windows {

// Decides whether a command received from the other player may be applied, and logs the reason
// when it may not. ReceivedTurnWalk::Check follows the sender's turn through its phase, its end
// and the units that fired, tests the next command against that with CheckTurn, and passes it to
// CheckReceivedCommand. That function tests the type, the side, what the command names and finally
// the rules. The helpers return a null Reason for a pass, and later ones rely on what earlier ones
// established, so the order of the tests matters.
bool IsPlayerCommandType(uint32_t type) {
  switch (type) {
    case CMD_MOVE:
    case CMD_FIRE:
    case CMD_SETUP:
    case CMD_BOMB:
    case CMD_TRANSFER:
    case CMD_LOAD:
    case CMD_UNLOAD:
    case CMD_RELOAD:
    case CMD_DISCLOSE_COUNTRY:
    case CMD_SETUP_GUERILLA:
    case CMD_END_PHASE:
    case CMD_END_TURN:
    case CMD_MESSAGE2_OLD:
    case CMD_MESSAGE2:
      return true;
    // CMD_MONEY, CMD_VICTORY and CMD_MESSAGE end up here, so a received turn cannot set a
    // country's money.
    default:
      return false;
  }
}

namespace {

// Why a received command is refused; null when it is not.
using Reason = const char*;

// False also when the id names no unit, so after a true result the unit can be looked up and used
// without a null test.
bool Owns(XGameData* game, uint32_t id, COLOR sender) {
  const XUnit* unit = game->GetUnit(id);
  return unit && unit->color == sender;
}

// A purchase or guerrilla: a type of the sender's race, in the country the
// hex belongs to, with a unit id of the sender that is not taken yet.
Reason CheckNewForce(XGameData* game, const XUnitSetupCmd* cmd, COLOR sender) {
  const UNIT* row = XUnit::Get(cmd->unit_type);
  // The row must be known before its race and ability are read below.
  if (!row || cmd->unit_type >= LOADABLE_TYPES) return "not a unit type of a side";
  if (ColorOfRace(row->race) != sender) return "a unit type of the other side";
  const XCountry* country = game->country_list->Get(cmd->cid);
  if (!country) return "no such country";
  if (game->GetTerritoryID(cmd->x, cmd->y) != cmd->cid) return "the hex is outside the country";
  if (cmd->GetType() == CMD_SETUP_GUERILLA && !country->isMustSetupGuerilla(sender))
    return "no guerrilla for the sender there";
  // A plane takes a strip at a base rather than a unit id, so its uid must be 0.
  if (row->ability == UA_FLY) {
    if (cmd->uid) return "a plane with a unit id";
  } else if (cmd->uid) {
    // A uid of 0 skips both tests. Any other must belong to the sender's range and be free, or two
    // units would share one id.
    if (ColorOfUnitId(cmd->uid) != sender) return "a unit id of the other side";
    if (game->GetUnit(cmd->uid)) return "the unit id is taken";
  }
  return nullptr;
}

Reason CheckBomb(XGameData* game, const XBombCmd* bomb, COLOR sender) {
  // The base must be recognised before its colour, strips and position are read, as the lookups
  // below use their results without a null test.
  if (!game->IsBase(bomb->base)) return "not a base";
  if (game->GetBaseColor(bomb->base) != sender) return "a base of the other side";
  const XUnit* victim = game->GetUnit(bomb->victim);
  if (!victim || victim->color == sender) return "not an enemy unit";
  const bool capital = game->IsCapital(bomb->base);
  const int strips = capital ? MAX_CITY_PLANES : MAX_CARRIER_PLANES;
  // nPlane is signed and indexes the strip arrays below, so both ends are checked first. The upper
  // bound depends on whether the base is a capital or a carrier.
  if (bomb->nPlane < 0 || bomb->nPlane >= strips) return "no such strip";
  bool on_strip = false;
  int action = 0;
  if (capital) {
    const XCountry* country = game->country_list->GetCountryByCityID(bomb->base);
    on_strip = country->capital.bStrip[bomb->nPlane];
    action = country->capital.nPlanesAction[bomb->nPlane];
  } else {
    const XUnit* carrier = game->GetUnit(bomb->base);
    on_strip = carrier->bStrip[bomb->nPlane] != 0;
    action = carrier->nPlanesAction[bomb->nPlane];
  }
  // A nonzero action means the plane has already been used; XEndTurnCmd sets the actions back to
  // 0.
  if (!on_strip || action != 0) return "no ready plane on the strip";
  // A victim at exactly the bombing range can still be reached.
  if (XLogicMap::GetDistance(game->GetBasePos(bomb->base), victim->GetPos()) >
      XGameData::GetPlaneBombRange())
    return "out of reach";
  return nullptr;
}

// A move starts where the unit stands; a recorded path ends at the target
// and costs the unit at least what walking it costs, within its points.
Reason CheckMove(XGameData* game, const XMoveCmd* move) {
  // Used without a null test because CheckSides calls this only after Owns has found the unit.
  XUnit* unit = game->GetUnit(move->uid);
  if (!(unit->pos == move->from)) return "the unit is not where the move starts";
  // Without a recorded path there is nothing to compare; the path is computed when the move is
  // first applied.
  if (move->nHexListSize == 0) return nullptr;
  // With header word 1 CanBeMade looks only at the destination and not at the stored legs, so a
  // recorded path is accepted only under the normal header word.
  if (move->header != XBasicCmd::HEADER_WORD) return "a path the rules would not check";
  if (move->path.empty() || !(move->path.back().pos == move->to))
    return "the path does not end at the target";
  int last = 0;
  const int64_t cost = game->WalkWaypoints(unit, move->path, &last);
  // An impassable leg is tested by its own value, apart from the comparison with the movement
  // points.
  if (cost == COST_IMPASSABLE || cost > unit->GetMP(0)) return "beyond the unit's movement points";
  // For a walk that costs 5, a stated cost of 5 or more passes and 4 is refused.
  if (move->path_cost < cost) return "the path costs more than the move pays";
  return nullptr;
}

// Ties the command to its sender: commands with a colour have it compared, and those that name
// units or bases have their ownership looked up. The casts rest on the type code, which fixes the
// class of a restored command.
Reason CheckSides(XGameData* game, XBasicCmd* cmd, COLOR sender) {
  switch (cmd->GetType()) {
    case CMD_MOVE:
      return Owns(game, static_cast<XMoveCmd*>(cmd)->uid, sender)
                 ? CheckMove(game, static_cast<XMoveCmd*>(cmd))
                 : "not the sender's unit";
    case CMD_FIRE:
      return Owns(game, static_cast<XFireCmd*>(cmd)->attacker, sender) ? nullptr
                                                                       : "not the sender's unit";
    case CMD_LOAD: {
      auto* load = static_cast<XLoadCmd*>(cmd);
      return Owns(game, load->uid, sender) && Owns(game, load->transport, sender)
                 ? nullptr
                 : "not the sender's units";
    }
    case CMD_UNLOAD: {
      auto* unload = static_cast<XUnloadCmd*>(cmd);
      return Owns(game, unload->uid, sender) && Owns(game, unload->transport, sender)
                 ? nullptr
                 : "not the sender's units";
    }
    case CMD_RELOAD: {
      auto* reload = static_cast<XReloadCmd*>(cmd);
      return Owns(game, reload->uid, sender) && Owns(game, reload->source, sender) &&
                     Owns(game, reload->destination, sender)
                 ? nullptr
                 : "not the sender's units";
    }
    case CMD_TRANSFER: {
      auto* transfer = static_cast<XTransferCmd*>(cmd);
      if (transfer->color != sender) return "the other side's colour";
      // Both ids must be bases before GetBaseColor is asked about the source.
      if (!game->IsBase(transfer->source) || !game->IsBase(transfer->destination))
        return "not a base";
      return game->GetBaseColor(transfer->source) == sender ? nullptr : "a base of the other side";
    }
    case CMD_BOMB:
      return CheckBomb(game, static_cast<XBombCmd*>(cmd), sender);
    case CMD_SETUP:
    case CMD_SETUP_GUERILLA:
      return CheckNewForce(game, static_cast<XUnitSetupCmd*>(cmd), sender);
    case CMD_DISCLOSE_COUNTRY: {
      auto* disclose = static_cast<XDiscloseCountryCmd*>(cmd);
      if (disclose->color != sender) return "the other side's colour";
      const XCountry* country = game->country_list->Get(disclose->cid);
      // A country that is already disclosed is no longer a hidden ally, so it cannot be disclosed
      // and counted twice.
      return country && country->isHiddenAlly(sender) ? nullptr : "not a hidden ally of the sender";
    }
    case CMD_END_PHASE: {
      auto* end_phase = static_cast<XEndPhaseCmd*>(cmd);
      if (end_phase->color != sender) return "the other side's colour";
      // Both phases are raw stored numbers, so they are confined to the known range here. Whether
      // they fit the turn is left to CheckTurn.
      const bool known =
          end_phase->ended_phase >= GPH_GUERILLA && end_phase->ended_phase <= GPH_END_TURN &&
          end_phase->new_phase >= GPH_GUERILLA && end_phase->new_phase <= GPH_END_TURN;
      return known ? nullptr : "no such phase";
    }
    case CMD_END_TURN:
      return static_cast<XEndTurnCmd*>(cmd)->color == sender ? nullptr : "the other side's colour";
    case CMD_MESSAGE2:
      // A chat text names no unit, base or side, so there is nothing to compare.
      return nullptr;
    default:
      return "a command a player cannot make";
  }
}

// The rules for a guerrilla plane name the receiving side's colour; here the
// sender's counts.
bool GuerillaPlaneAllowed(XGameData* game, const XSetupGuerillaCmd* cmd, COLOR sender) {
  // Country and row are used without null tests because CheckNewForce has already found both.
  const XCountry* country = game->country_list->Get(cmd->cid);
  const UNIT* row = XUnit::Get(cmd->unit_type);
  // One strip must be free and the guerrilla money must cover the price; a price equal to the
  // money is allowed.
  return game->GetPlanesNumber(cmd->cid) < MAX_CITY_PLANES &&
         row->price <= country->am.amGuerilla && country->colCapitalColor == sender;
}

// Where a phase comes in the order of a turn's phases; -1 for none.
int PhaseRank(int phase) {
  // Ranks give the order of play without relying on the numeric order of the phase codes.
  switch (phase) {
    case GPH_GUERILLA:
      return 0;
    case GPH_COMBAT:
      return 1;
    case GPH_CONTRIBUTION:
      return 2;
    case GPH_DEPLOYMENT:
      return 3;
    case GPH_DISCLOSE:
      return 4;
    case GPH_END_TURN:
      return 5;
    default:
      return -1;
  }
}

// What a player's click could not do at this point of its turn (its phase,
// whether it has ended, the units that fired): act outside the command's
// phase, fire twice, buy with another phase's money, go on after its end of
// turn (a received turn is one turn of its sender).
Reason CheckTurn(int phase, bool ended, const std::set<uint32_t>& fired, XBasicCmd* cmd) {
  // This comes before the switch, so even a chat text is refused once the turn has ended.
  if (ended) return "after the sender's end of turn";
  switch (cmd->GetType()) {
    case CMD_MOVE:
    case CMD_LOAD:
    case CMD_UNLOAD:
    case CMD_RELOAD:
    case CMD_BOMB:
      return phase == GPH_COMBAT ? nullptr : "not in the combat phase";
    case CMD_FIRE:
      if (phase != GPH_COMBAT) return "not in the combat phase";
      return fired.count(static_cast<XFireCmd*>(cmd)->attacker) ? "the unit has fired this turn"
                                                                : nullptr;
    case CMD_TRANSFER:
      return phase == GPH_COMBAT || phase == GPH_DEPLOYMENT ? nullptr : "not a phase for planes";
    case CMD_SETUP_GUERILLA:
      return phase == GPH_GUERILLA ? nullptr : "not in the guerrilla phase";
    case CMD_SETUP: {
      // The command states which phase's money it spends. A purchase marked for the disclose phase
      // is refused during deployment, though both phases allow buying.
      const int paid = static_cast<XSetupCmd*>(cmd)->phase;
      if (phase != GPH_GUERILLA && phase != GPH_DEPLOYMENT && phase != GPH_DISCLOSE)
        return "not in a phase with money";
      return paid == phase ? nullptr : "paid with another phase's money";
    }
    case CMD_DISCLOSE_COUNTRY:
      return phase == GPH_DISCLOSE ? nullptr : "not in the disclose phase";
    case CMD_END_PHASE: {
      auto* end_phase = static_cast<XEndPhaseCmd*>(cmd);
      if (end_phase->ended_phase != phase) return "ends a phase the turn is not in";
      // Phases may be skipped but not repeated: from combat (1) to deployment (3) passes, while
      // combat again (1), guerrilla (0) or an unknown phase (-1) is refused.
      return PhaseRank(end_phase->new_phase) > PhaseRank(phase) ? nullptr : "goes back in the turn";
    }
    case CMD_END_TURN:
      // An XEndPhaseCmd whose new phase is GPH_END_TURN must have come earlier in the turn.
      return phase == GPH_END_TURN ? nullptr : "the turn has not reached its end";
    default:
      return nullptr;
  }
}

void Refuse(const XBasicCmd* cmd, Reason reason) {
  XSmartLog::WriteError("Refused a command No. %u from the other player: %s", cmd->GetType(),
                        reason);
}

}  // namespace

// Every turn is taken to start in the guerrilla phase. The two remembered commands are dropped as
// well, so no comparison is made with an earlier turn.
void ReceivedTurnWalk::Reset() {
  mPhase = GPH_GUERILLA;
  mEnded = false;
  mFired.clear();
  mLastRead = nullptr;
  mChecked = nullptr;
}

// Commands are told apart by their type codes: a restored command of a code
// is always of its class.
void ReceivedTurnWalk::Read(const XBasicCmd* cmd) {
  switch (cmd->GetType()) {
    case CMD_END_PHASE:
      // The phase follows the sender's own commands and is not read from the game's game_phase.
      mPhase = static_cast<const XEndPhaseCmd*>(cmd)->new_phase;
      break;
    case CMD_END_TURN:
      mEnded = true;
      break;
    case CMD_FIRE:
      mFired.insert(static_cast<const XFireCmd*>(cmd)->attacker);
      break;
    default:
      break;
  }
  // Marks how far the state has been carried: it covers the commands up to and including this one.
  mLastRead = cmd;
}

bool ReceivedTurnWalk::Check(XGameData* game, const TurnCommands& turn,
                             TurnCommands::const_iterator next, COLOR sender) {
  // Checks the command at next against the ones before it in the list. mChecked is the command
  // examined last time; its effect on the phase, end or fired units is counted only when a
  // following command is checked.
  if (!game || next == turn.end()) return false;
  XBasicCmd* cmd = *next;
  if (next == turn.begin()) {
    Reset();
  } else {
    const XBasicCmd* before = *std::prev(next);
    if (mChecked && before == mChecked) {
      // The usual step forward: the predecessor was checked last time, so it alone is added to the
      // state.
      Read(mChecked);
    } else if (!mLastRead || before != mLastRead) {
      // The walk is not at the predecessor, so the state is rebuilt from the start of the turn.
      // Checking the same command again avoids this: its predecessor is still mLastRead and the
      // state stands as it is.
      Reset();
      for (auto it = turn.begin(); it != next; ++it) Read(*it);
    }
  }
  // Remembered before the verdict, whether the command passes or not.
  mChecked = cmd;
  // Other types skip the turn test and are refused in CheckReceivedCommand, so the refusal is
  // logged once with the fitting reason.
  if (IsPlayerCommandType(cmd->GetType())) {
    if (Reason reason = CheckTurn(mPhase, mEnded, mFired, cmd)) {
      Refuse(cmd, reason);
      return false;
    }
  }
  return CheckReceivedCommand(game, cmd, sender);
}

// Runs from the cheapest test to the rules themselves and stops at the first reason found. It
// knows nothing of the turn's phase, which ReceivedTurnWalk::Check covers.
bool CheckReceivedCommand(XGameData* game, XBasicCmd* cmd, COLOR sender) {
  if (!game || !cmd) return false;
  Reason reason = nullptr;
  if (!IsPlayerCommandType(cmd->GetType()))
    reason = "a command a player cannot make";
  else if (sender != RED && sender != GREEN)
    reason = "no such side";
  else
    reason = CheckSides(game, cmd, sender);

  if (!reason) {
    // Must be set before CanBeMade, which works on the command's own game pointer;
    // XDiscloseCountryCmd, for one, answers 0 without it.
    cmd->game = game;
    auto* guerilla =
        cmd->GetType() == CMD_SETUP_GUERILLA ? static_cast<XSetupGuerillaCmd*>(cmd) : nullptr;
    // The unit type is known to exist here, since CheckSides passed. Guerrilla planes skip
    // CanBeMade and use the sender's version of the rule instead.
    if (guerilla && XUnit::Get(guerilla->unit_type)->ability == UA_FLY) {
      if (!GuerillaPlaneAllowed(game, guerilla, sender)) reason = "the rules do not allow it now";
    } else if (!cmd->CanBeMade()) {
      reason = "the rules do not allow it now";
    }
  }
  if (reason) {
    Refuse(cmd, reason);
    return false;
  }
  return true;
}

}  // namespace Windows
