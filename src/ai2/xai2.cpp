// The second-generation computer player's turn, its phases and its block of
// a saved game.
#include "ai2/xai2.h"

#include <iterator>

#include "ai2/core/ai2defs.h"
#include "ai2/core/ai2util.h"
#include "ai2/core/hooks.h"
#include "ai2/precalc/ai2precalculator.h"
#include "ai2/strategy/ai2aviaplan.h"
#include "ai2/strategy/ai2manager.h"
#include "ai2/strategy/ai2navalplan.h"
#include "ai2/strategy/ai2plan.h"
#include "ai2/tactic/ai2tactic.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/data/stream.h"
#include "rules/game/boardsnapshot.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/phasecmds.h"
#include "rules/game/setupcmds.h"

// Plays one whole turn for the computer side and keeps its state in saved games. MakeMove takes in
// the opponent's turn, then walks the phases in order: the manager plans, PurchaseFor turns the
// plans' virtual units into set-up commands, and the tactic plays the combat phase. Phase changes,
// disclosures and purchases are recorded as commands in turn_history, which is sent at the end. In
// a deathmatch's first turn the opponent's commands are held back until this side has finished,
// and the parts are then rebuilt from a saved block.
QN_FILE_LOGGER(sXai2Log);

namespace Windows {

int bUseTransports = 0;

namespace {

// A deathmatch's first turn: the opponent's turn is not applied before this
// side plays.
bool IsDeathmatchFirstTurn(const XGameData& game) {
  return (game.game_type & GT_DEATHMATCH) != 0 && game.GetTurnNumber() == 0;
}

}  // namespace

XAI2::XAI2(XGameData* game) : pGameData(game) {
  CreateParts();
}

XAI2::~XAI2() {
  DeleteParts();
}

// Each part takes pointers to those made before it, so the order is fixed. The typer reads the
// player's race, so the game's player must be set by now.
void XAI2::CreateParts() {
  pUtil = new ai2Util(pGameData);
  pTyper = new ai2Typer(pGameData->player->race);
  pPrecalculator = new ai2Precalculator(pGameData, pUtil, pTyper);
  pManager = new ai2Manager(pGameData, pUtil, pTyper, pPrecalculator);
}

// Deletes in reverse order of creation, so no part outlives one it was given. The pointers are not
// reset: only CreateParts or the end of the object may follow.
void XAI2::DeleteParts() {
  delete pManager;
  delete pPrecalculator;
  delete pTyper;
  delete pUtil;
}

void XAI2::MakeMove() {
  // The profile setting can switch transports on, but a setting of 0 does not keep them off:
  // owning one unit with slots is enough to set the flag below.
  bUseTransports = enVelkorProfile::GetInt("misc", "AI2UseTransports", 0) != 0 ? 1 : 0;
  myList<XUnit*> mine;
  GetMyKindUnits(*pGameData, mine);
  for (const XUnit* u : mine)
    if (u->m_info->slots > 0) bUseTransports = 1;

  ai2Tactic tactic;
  pGameData->game_phase = GPH_SHOW_MOVEMENT;
  const bool simulation = XGameData::ai_simulation != 0;
  XAI2ProgressBar* bar = GetAI2ProgressBar();
  if (!simulation && bar) {
    bar->Show(0, nullptr);
    bar->Update(0);
  }
  PlayTurn();
  XSmartLog::WriteError("AI thinking ...");

  GoToNextPhase(GPH_GUERILLA);
  report("First Management Starts.");
  pManager->Proceed();
  report("First Management Is Done.");
  PurchaseUnits();
  // Comes after the guerilla purchases, so that their set-up commands are already in the history
  // when the tactic is set up.
  tactic.Initialize(pGameData, pTyper, pPrecalculator);

  GoToNextPhase(GPH_COMBAT);
  report("Combat Starts.");
  myList<ai2Plan*> plans(pManager->GetPlans());
  tactic.HandleCombatPhase(plans, pManager);
  report("Combat Is Over.");

  GoToNextPhase(GPH_DEPLOYMENT);
  report("Second Management Starts.");
  // Plans a second time because combat has changed the board since the first pass. The purchases
  // of both the deployment and the disclosure phase follow from this pass.
  pManager->Proceed();
  report("Second Management Is Done.");
  PurchaseUnits();

  GoToNextPhase(GPH_DISCLOSE);
  PurchaseUnits();
  pManager->ResetMembershipMemory();

  GoToNextPhase(GPH_END_TURN);
  XSmartLog::WriteError("AI has made move");
  if (bar) bar->Update(100);

  // A deathmatch's first turn: the opponent's turn, kept but not applied so
  // far, goes before this one now.
  if (IsDeathmatchFirstTurn(*pGameData)) ApplyHeldBackTurn();
  // The held-back turn has to be in place before this turn is sent. Applying it can replace the
  // typer and precalculator handed to `tactic`, so nothing after it may plan with that object.
  pGameData->SendTurn();
  pGameData->EndTurn();
  if (!simulation && bar) bar->Hide();
}

void XAI2::PlayTurn() {
  pGameData->ReciveTurn();
  // -1 means that nothing is held back, which makes ApplyHeldBackTurn return at once.
  mHeldBackFrom = -1;
  if (!IsDeathmatchFirstTurn(*pGameData)) {
    pGameData->turn_history->RedoFromBeginTillEndPhase(false, GPH_COMBAT);
    pGameData->turn_history->RedoFromCurrentTillEnd(false);
  } else {
    // Counted before TakeAll below adds the opponent's commands: with 40 commands in the history,
    // theirs start at index 40. The snapshot likewise has to show the board before them.
    mHeldBackFrom = static_cast<int>(pGameData->history->hlist.size());
    if (!StoreBoardSnapshot(*pGameData, &mBoardBefore)) mBoardBefore.Clear();
  }
  pGameData->history->TakeAll(*pGameData->turn_history);
}

void XAI2::ApplyHeldBackTurn() {
  if (mHeldBackFrom < 0) return;
  // The board's units are new objects after the rebuild: the player is
  // built again and reads its block, which names units by id, as a loaded
  // game does.
  XMemoryStream block;
  // Saved before the board is rebuilt, while the manager's plans still refer to live units.
  Save(block);
  const int dropped = ApplyOpponentsTurnFirst(*pGameData, &mBoardBefore, mHeldBackFrom);
  mHeldBackFrom = -1;
  mBoardBefore.Clear();
  // A negative result keeps the present parts; zero or more leads to the rebuild.
  if (dropped < 0) return;
  DeleteParts();
  CreateParts();
  // Save left the stream at its end, so it is rewound before reading.
  block.Seek(0, XSEEK_BEGIN);
  Load(block);
}

void XAI2::GoToNextPhase(GAME_PHASE phase) {
  const COLOR own = pGameData->player->color;
  // The command names the phase being left, so it is built before game_phase is overwritten. For
  // the end of the turn, the end-turn command follows the end-phase command.
  pGameData->turn_history->Add(new XEndPhaseCmd(pGameData->game_phase, phase, own), false, false);
  pGameData->game_phase = phase;
  if (phase == GPH_END_TURN) pGameData->turn_history->Add(new XEndTurnCmd(own), false, false);
}

void XAI2::Disclose(const XCountry* country) {
  const auto cid = static_cast<unsigned int>(country->id);
  if (pManager->DisclosureLimit() <= 0) {
    sXai2Log.error("Disclosure of country %u skipped: no disclosure is left this turn", cid);
    return;
  }
  auto* cmd = new XDiscloseCountryCmd(cid, pGameData->player->color);
  // The command needs its game before CanBeMade can test it against the rules. A refused command
  // never reaches the history and is deleted here.
  cmd->game = pGameData;
  if (!cmd->CanBeMade()) {
    sXai2Log.error("Disclosure of country %u skipped: the rules refuse it", cid);
    delete cmd;
    return;
  }
  pGameData->turn_history->Add(cmd, false, false);
}

// Buys what the plan wants in the money phase that belongs to the current game phase. Each virtual
// unit is tested on its own, so one refusal skips that unit and the rest still get their chance.
template <class Plan>
void XAI2::PurchaseFor(Plan* plan, bool checkHex, bool keepUnit) {
  const GAME_PHASE g = pGameData->game_phase;
  const AI2_MONEY_PHASE m = GetGamePhase(g);
  XHistory& history = *pGameData->turn_history;
  myList<ai2MyVirtualUnit*> list;
  plan->GetMyVUnits(list, m);
  for (ai2MyVirtualUnit* v : list) {
    // Only units meant for this turn are bought; a higher nTurn is left alone.
    if (v->nTurn != 0) continue;
    // A unit without a hex is reported and not bought: a set-up there
    // would name no hex.
    if (v->pos == NO_XPOS) {
      if (checkHex) QN_assert_failed("p != NO_XPOS", __FILE__, __LINE__);
      continue;
    }
    const unsigned int cid = static_cast<unsigned int>(v->pCountry->id);
    // Past the turn's quota the ally stays hidden, and its set-up below is
    // refused.
    if (g == GPH_DISCLOSE && pGameData->IsHiddenAlly(v->pCountry)) Disclose(v->pCountry);
    const UNIT_TYPE type = pTyper->GetRealUnit(v->kind);
    // The rules would refuse a unit on terrain it cannot stand on: such a
    // unit is not bought.
    if (pGameData->logic_map->GetCostOfMoving(v->pos, pTyper->GetAbility(v->kind)) ==
        COST_IMPASSABLE) {
      sXai2Log.error(
          "Purchase of unit type %d in country %u skipped: (%d, %d) is no terrain for it",
          static_cast<int>(type), cid, v->pos.x, v->pos.y);
      continue;
    }
    XUnitSetupCmd* cmd = nullptr;
    if (g == GPH_GUERILLA)
      cmd = new XSetupGuerillaCmd(type, cid, v->pos.x, v->pos.y, 1);
    else
      cmd = new XSetupCmd(type, cid, v->pos.x, v->pos.y, g, -1);
    // What the rules refuse is not added: applied here, it would fail its
    // check when the saved game or the replay is loaded.
    cmd->game = pGameData;
    if (!cmd->CanBeMade()) {
      // The row may be null for a type without an entry; the log then shows price 0.
      const UNIT* row = XUnit::Get(type);
      sXai2Log.error(
          "Purchase of unit type %d in country %u skipped: the rules refuse it at (%d, %d) "
          "(price %d, money %d)",
          static_cast<int>(type), cid, v->pos.x, v->pos.y, row ? row->price : 0,
          pGameData->GetAvailPhaseMoney(v->pCountry, g));
      delete cmd;
      continue;
    }
    history.Add(cmd, false, false);
    // Checked at compile time: a plan type without Add(XUnit*) drops this block instead of failing
    // to build.
    if constexpr (requires(XUnit * u) { plan->Add(u); }) {
      if (!keepUnit) continue;
      // The unit is looked up only after the command was added, since it is the command that puts
      // it on the board.
      if (XUnit* unit = pGameData->GetUnit(cmd->GetActiveUnit())) plan->Add(unit);
    }
  }
  // Called once for the whole money phase, so it covers the entries skipped above as well as those
  // bought.
  plan->RemoveMyVUnits(m);
  delete_all_from_stlc(list);
}

// Each purchase is applied before the next is checked, so land plans have first claim on a
// country's money, then naval, then air plans. For air plans a missing hex is passed over silently
// and bought units are not added to the plan.
void XAI2::PurchaseUnits() {
  for (ai2Plan* plan : pManager->GetPlans()) PurchaseFor(plan, true, true);
  for (ai2NavalPlan* plan : pManager->GetNavalPlans()) PurchaseFor(plan, true, true);
  for (ai2AviaPlan* plan : pManager->GetAviaPlans()) PurchaseFor(plan, false, false);
}

void XAI2::ShowInfo() const {
  pManager->ShowInfo();
}

void XAI2::Save(XStream& stream) {
  // If the marker cannot be written, the manager's part is not attempted.
  if (!WriteLE(&stream, kAI2BlockMarker) || !pManager->Save(stream))
    sXai2Log.error("Computer player block: the saved game could not be written");
}

void XAI2::Load(XStream& stream) {
  // Clearing first means that a path which reads no plans, such as a short stream or a
  // first-generation block, leaves the manager empty.
  pManager->Clear();
  int32_t first = 0;
  if (!ReadLE(&stream, &first)) {
    sXai2Log.error("Computer player block: shorter than its first word");
  } else if (first == kAI2BlockMarker) {
    const char* error = "";
    if (!pManager->Load(stream, &error))
      sXai2Log.error("Computer player block: %s; the plans start empty", error);
  } else {
    // The four bytes just read are no marker but the start of the older block, so the stream steps
    // back for the hook to read it whole.
    stream.Seek(-4, XSEEK_CURRENT);
    const auto& skip = installedAi2Hooks().skipFirstGenerationBlock;
    if (!skip)
      sXai2Log.error("Computer player block: a first-generation block and nothing to read it");
    else if (!skip(pGameData, stream))
      sXai2Log.error("Computer player block: the first-generation block cannot be read");
  }
  report("Loaded");
}

}  // namespace Windows
