// The first-generation computer player's turn, its parts and its phases.
#include "ai/turn/xai.h"

#include <iterator>

#include "ai/core/aimove.h"
#include "ai/core/aitypes.h"
#include "ai/core/aiunit.h"
#include "ai/core/aiutil.h"
#include "ai/forces/aienforces.h"
#include "ai/forces/aimyforces.h"
#include "ai/plans/aimanager.h"
#include "ai/plans/aiplan.h"
#include "ai/turn/aiexecutor.h"
#include "ai2/core/hooks.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "rules/game/boardsnapshot.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/phasecmds.h"

namespace Windows {

// Plays a whole turn for one computer side, from taking in the opponent's commands to handing its
// own back. MakeMove runs the blocks in a fixed order; each later block enters its phase through
// GoToNextPhase, and EndBlock closes the turn even after a failure. The parts made by BuildParts
// are shared by all steps and also reached through static pointers, which MakeCurrent sets back to
// this player. In a deathmatch's first turn PlayTurn leaves the opponent's commands unapplied, and
// ApplyHeldBackTurn brings them in just before sending. The level below is read again at the start
// of each turn.
int ailevel = 0;

namespace {

// A deathmatch's first turn: the opponent's turn is applied only when this
// side has played.
bool IsDeathmatchFirstTurn(const XGameData& game) {
  // The type is tested as a bit, so other flags may be set beside it.
  return (game.game_type & GT_DEATHMATCH) != 0 && game.GetTurnNumber() == 0;
}

// Runs one block of the turn; a failure is logged and the turn goes on.
template <class F>
void Block(const char* failure, F body) {
  // Nothing is rolled back: commands added before the failure stay in the turn, and the next block
  // starts from the phase reached so far.
  try {
    body();
  } catch (...) {
    XSmartLog::WriteError("%s", failure);
  }
}

}  // namespace

XAI::XAI(XGameData* game) : pGameData(game) {
  if (XGameData::ai_simulation) {
    aiTyper::Init();
    return;
  }
  BuildParts();
  myList<XUnit*> mine;
  pGameData->GetMyUnits(mine);
  // Units already on the board are grouped at once; in simulation MakeMove does this after
  // PlayTurn instead.
  pMyForces->Group(mine);
}

XAI::~XAI() {
  FreeParts();
}

// Does not free older parts, so FreeParts has to come first when a player is rebuilt. The forces
// and the scripter are made before the manager, which receives their pointers.
void XAI::BuildParts() {
  pMyForces = new aiMyForces;
  pEnForces = new aiEnForces;
  aiTyper::Init();
  pScripter = new aiScripter;
  pManager = new aiManager(pGameData, pMyForces, pEnForces, pScripter);
  pUtil = new aiUtil(pGameData);
  aiUtil::theUtil = pUtil;
  pUtil->BuildNeigborsVector();
  pUtil->BuildBoundaries();
  pTyper = new aiTyper(pGameData->player->race);
  aiTyper::theTyper = pTyper;
  pExecutor = new aiExecutor(pGameData->turn_history, pGameData);
  aiUnit::Init();
  aiMyUnit::Init();
  Publish();
}

// One set of statics serves the whole process, so the player that published last is the one the
// groups and plans see.
void XAI::Publish() {
  aiUnit::pData = pGameData;
  aiMyGroup::pData = pGameData;
  aiEnGroup::pData = pGameData;
  aiMyForces::pData = pGameData;
  aiEnForces::pData = pGameData;
  aiPlan::pData = pGameData;
}

void XAI::MakeCurrent() {
  // Without parts, as in simulation before the first turn, the pointers stay as they are.
  if (!pMyForces || !pEnForces || !pUtil || !pTyper) return;
  aiUtil::theUtil = pUtil;
  aiTyper::theTyper = pTyper;
  aiPlanLink::myForces = pMyForces;
  aiPlanLink::enForces = pEnForces;
  Publish();
}

// The manager goes first because it was built on the forces and the scripter. Each pointer is set
// to null after its delete, so a second call, as from the destructor, frees nothing twice.
void XAI::FreeParts() {
  delete pManager;
  pManager = nullptr;
  delete pMyForces;
  pMyForces = nullptr;
  delete pEnForces;
  pEnForces = nullptr;
  delete pScripter;
  pScripter = nullptr;
  // Another player may have published its own parts since; only a pointer that is still this
  // player's is cleared.
  if (aiUtil::theUtil == pUtil) aiUtil::theUtil = nullptr;
  delete pUtil;
  pUtil = nullptr;
  if (aiTyper::theTyper == pTyper) aiTyper::theTyper = nullptr;
  delete pTyper;
  pTyper = nullptr;
  delete pExecutor;
  pExecutor = nullptr;
  // The pointers of this player's game state go with it.
  for (XGameData** p : {&aiUnit::pData, &aiMyGroup::pData, &aiEnGroup::pData, &aiMyForces::pData,
                        &aiEnForces::pData, &aiPlan::pData})
    if (*p == pGameData) *p = nullptr;
}

int XAI::ReadLevel() {
  const int level = enVelkorProfile::GetInt("misc", "AILevel", 3);
  // Holds the setting to its range: 7 becomes 3, 0 becomes 1, and a missing entry reads as 3.
  return level > 3 ? 3 : (level < 1 ? 1 : level);
}

void XAI::MakeMove() {
  const bool simulation = XGameData::ai_simulation != 0;
  if (simulation) {
    // A simulated turn starts with fresh parts, so no groups or plans carry over from the turn
    // before.
    FreeParts();
    BuildParts();
  }
  ailevel = ReadLevel();
  // Set directly, without a command, because the first GoToNextPhase records this value as the
  // phase that ends.
  pGameData->game_phase = GPH_SHOW_MOVEMENT;
  mTurnEnded = false;
  mRefusedSetups = 0;
  XAI2ProgressBar* bar = GetAI2ProgressBar();

  Block("ERROR: AI : BEGIN.", [&] {
    if (!simulation && bar) {
      bar->Show(0, nullptr);
      bar->Update(0);
    }
    OnStep("BEGIN", "PlayTurn");
    PlayTurn();
    // The rebuilt parts are empty, so both sides' groups are filled from the board, after PlayTurn
    // has brought it up to date.
    if (simulation) {
      myList<XUnit*> units;
      pGameData->GetMyUnits(units);
      pMyForces->Group(units);
      units.clear();
      pGameData->GetEnUnits(units);
      pEnForces->UpdateGroups(pManager, units);
    }
  });

  Block("ERROR: AI : GUERILLA.", [&] {
    XSmartLog::WriteDebug("AI thinking ...");
    GoToNextPhase(GPH_GUERILLA);
    OnStep("GUERILLA", "Manage");
    pMyForces->CreateVirtualGroups(VGT_GUERILLA);
    // Has to run between creating the virtual groups and spending them, since SetupGuerilla passes
    // over a group without a plan.
    pManager->Manage();
    SetupGuerilla();
    pMyForces->RemoveNotUsedVirtualGroups();
  });

  Block("ERROR: AI : COMBAT.", [&] {
    GoToNextPhase(GPH_COMBAT);
    // Dissolving the groups lets the units set down in the guerrilla phase be regrouped with the
    // older ones before planning.
    pMyForces->DismissGroups();
    pManager->UpdateEnemies();
    pManager->JoinGroups(true);
    pManager->Manage();
    pManager->JoinGroups(false);
    pManager->ShowStatusQuo();
    OnStep("COMBAT", "DragAndDrop");
    DragAndDrop();
    if (!simulation) pEnForces->FlushFireRangeBuffers();
    OnStep("COMBAT", "MoveAndFire");
    MoveAndFire();
    if (!simulation) pEnForces->FlushFireRangeBuffers();
    // A second transport pass, because the moves and fires in between may have opened ways the
    // first pass did not have.
    DragAndDrop();
    AirManeuvers();
    // Dead enemies leave the groups before these are refreshed and the own groups joined again.
    pEnForces->RemoveDead();
    pManager->RefreshEnemies();
    pMyForces->DismissGroups();
    pManager->JoinGroups(true);
  });

  Block("ERROR: AI : TREASURE & DISCLOSURE.", [&] {
    GoToNextPhase(GPH_DEPLOYMENT);
    pMyForces->CreateVirtualGroups(VGT_TREASURE);
    // Both kinds exist before the single Manage call, so the manager plans deployment and
    // disclosure together.
    pMyForces->CreateVirtualGroups(VGT_DISCLOSURE);
    pManager->Manage();
    pMyForces->RemoveNotUsedVirtualGroups();
    OnStep("TREASURE & DISCLOSURE", "PurchaseUnits");
    PurchaseUnits(VGT_TREASURE);
    // The phase changes between the two purchases because SetUnit stamps its commands with the
    // history's current phase.
    GoToNextPhase(GPH_DISCLOSE);
    PurchaseUnits(VGT_DISCLOSURE);
  });

  EndBlock(simulation);
  CollectMemLeaks();
}

void XAI::EndBlock(bool simulation) {
  XAI2ProgressBar* bar = GetAI2ProgressBar();
  // These flags tell the handler how far the block came, so that no finished step is repeated. If
  // EndTurn throws, sent is true and ended false: the turn is not sent again, only EndTurn is
  // retried.
  bool sent = false, ended = false, hidden = false;
  try {
    OnStep("END", "JoinGroups");
    pManager->JoinGroups(true);
    XSmartLog::WriteDebug("JOIN DONE");
    if (!simulation && HookShowAI()) pManager->Manage();
    OnStep("END", "ShowStatusQuo");
    pManager->ShowStatusQuo();
    XSmartLog::WriteDebug("MANAGEMENT DONE");
    if (mRefusedSetups > 0)
      XSmartLog::WriteWarning("AI: %d set-ups of this turn not made: the rules refuse them",
                              mRefusedSetups);
    OnStep("END", "GoToNextPhase");
    GoToNextPhase(GPH_END_TURN);
    OnStep("END", "report");
    report("xxxxxxxxxxxxxxxxxxxxxxxxx");
    XSmartLog::WriteDebug("AI has made move");
    if (!simulation) {
      OnStep("END", "ShowInfo");
      ShowInfo();
      if (bar) bar->Update(100);
    }
    OnStep("END", "ApplyHeldBackTurn");
    ApplyHeldBackTurn();
    OnStep("END", "SendTurn");
    pGameData->SendTurn();
    sent = true;
    OnStep("END", "EndTurn");
    pGameData->EndTurn();
    ended = true;
    OnStep("END", "HideProgressBar");
    if (!simulation && bar) bar->Hide();
    hidden = true;
  } catch (...) {
    XSmartLog::WriteError("ERROR: AI : END.");
    // The human side waits for this turn: finish what the block left.
    try {
      // Two states are possible: the phase was never entered, and GoToNextPhase adds both
      // commands, or it was entered but the end-of-turn command is still lacking, and only that
      // one is added.
      if (pGameData->game_phase != GPH_END_TURN) {
        GoToNextPhase(GPH_END_TURN);
      } else if (!mTurnEnded) {
        pGameData->turn_history->Add(new XEndTurnCmd(pGameData->player->color), false, false);
        mTurnEnded = true;
      }
      if (!sent) {
        // Returns at once if the held-back turn was already applied, because its index is then -1.
        ApplyHeldBackTurn();
        pGameData->SendTurn();
      }
      if (!ended) pGameData->EndTurn();
    } catch (...) {
      XSmartLog::WriteError("ERROR: AI : END. The turn could not be passed back");
    }
    if (!simulation && bar && !hidden) bar->Hide();
  }
}

void XAI::PlayTurn() {
  pGameData->ReciveTurn();
  mHeldBackFrom = -1;
  if (!IsDeathmatchFirstTurn(*pGameData)) {
    // Replayed in two steps so that own units lost by the end of the opponent's combat leave their
    // groups before the rest of that turn is applied.
    pGameData->turn_history->RedoFromBeginTillEndPhase(false, GPH_COMBAT);
    if (pMyForces) pMyForces->RemoveDead();
    pGameData->turn_history->RedoFromCurrentTillEnd(false);
  } else {
    // Taken before TakeAll appends the turn: with 12 commands in the history, the held-back ones
    // start at index 12.
    mHeldBackFrom = static_cast<int>(pGameData->history->hlist.size());
    if (!StoreBoardSnapshot(*pGameData, &mBoardBefore)) mBoardBefore.Clear();
  }
  pGameData->history->TakeAll(*pGameData->turn_history);
}

void XAI::ApplyHeldBackTurn() {
  if (mHeldBackFrom < 0) return;
  // The board's units are new objects after the rebuild: the parts that
  // outlive the turn read them again from the block, by id, as a loaded game
  // does (a simulation builds its parts anew every turn).
  const bool keep = !XGameData::ai_simulation && pMyForces && pEnForces && pManager;
  XMemoryStream block;
  // Saved before the board is rebuilt, while the groups still point at living units.
  if (keep) Save(block);
  const int dropped = ApplyOpponentsTurnFirst(*pGameData, &mBoardBefore, mHeldBackFrom);
  // Cleared before the parts are reloaded, so a failure there cannot make the handler in EndBlock
  // apply the turn twice.
  mHeldBackFrom = -1;
  mBoardBefore.Clear();
  if (dropped < 0 || !keep) return;
  // Saving left the position at the end of the block, and LoadBlock reads from the current
  // position.
  block.Seek(0, XSEEK_BEGIN);
  LoadBlock(block, HookShowAI());
}

void XAI::GoToNextPhase(GAME_PHASE next) {
  const COLOR own = pGameData->player->color;
  // The command needs the old phase, so game_phase changes only after it is built.
  pGameData->turn_history->Add(new XEndPhaseCmd(pGameData->game_phase, next, own), false, false);
  pGameData->game_phase = next;
  if (next == GPH_END_TURN) {
    pGameData->turn_history->Add(new XEndTurnCmd(own), false, false);
    mTurnEnded = true;
  }
}

int XAI::CollectMemLeaks() {
  return aiMoveArena::Collect();
}

void XAI::ShowInfo() const {
  if (!pMyForces || !pEnForces || !pManager) return;
  pMyForces->ShowTask();
  pEnForces->ShowTask();
  myList<COMMAND_DATA*> orders;
  pManager->ShowPlans(orders);
  const bool show = HookShowAI();
  for (COMMAND_DATA* order : orders) {
    if (show) HookExecuteCommand(order);
    // The orders belong to this method and are deleted whether or not they were shown.
    delete order;
  }
}

bool XAI::ReadBlockOfFirstGeneration(XGameData* game, XStream& stream) {
  // The show-AI display stays off while a throw-away player reads.
  XAI reader(game);
  return reader.LoadBlock(stream, false);
}

}  // namespace Windows
