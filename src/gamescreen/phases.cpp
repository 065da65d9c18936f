// The local side's phases and the hand-over of the turn: a begin handler per
// phase enters it, an end handler warns about what is left undone and goes
// on to the next phase; the end of the turn saves, records and passes the
// turn to the computer, the other hot-seat player or the online store.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gamescreen/answers.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/seams/frontend.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen/textformat.h"
#include "gamescreen/waits/waits.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/phasecmds.h"
#include "rules/game/scenario.h"
#include "scene/camera/camera.h"
#include "scene/view/x3dviewport.h"
#include "ui/dialogs/helpmessage.h"

namespace Windows {

using namespace screen;

namespace {

constexpr EN_EFFECT_TYPE kGuerillaSound{750};
constexpr EN_EFFECT_TYPE kCombatSound{734};
constexpr EN_EFFECT_TYPE kDeploymentSound{754};
constexpr EN_EFFECT_TYPE kBeginDiscloseSound{738};

constexpr int kCityType = 28;

std::string Names(const myList<XCountry*>& list) {
  std::string out;
  for (XCountry* c : list) {
    if (!out.empty()) out += ", ";
    out += c->GetName();
  }
  return out;
}

}  // namespace

void XGameMain::ClearHelpLine() {
  if (mHelpLine) mHelpLine->Clear();
}

// Does nothing unless the control is on the screen. The turn's hand-over passes true and uses the
// stored speed; the start of a turn passes false and resets it. The focus then returns to the game
// screen so that keys reach it.
void XGameMain::RemoveCombatSpeed(bool stored) {
  if (!mCombatSpeed || !mCombatSpeed->mParent) return;
  mCombatSpeed->Remove();
  if (stored)
    FrontEnd().SetStoredPlayingSpeed(mCombatSpeed);
  else
    FrontEnd().ResetPlayingSpeed(mCombatSpeed);
  SetFocus(this);
}

// Every change of phase made by the handlers here drops the selection, records the step if asked,
// then sets the phase and brings the panel and the help line into step. The record has to come
// before the assignment, because the command holds the phase being left.
void XGameMain::UpdatePhase(GAME_PHASE phase, bool record) {
  UnselectUnit();
  UnselectAviation(true);
  if (!pGameData) return;
  // Showing the other side's movement is not recorded, even when the caller asks for it.
  if (record && phase != GPH_SHOW_MOVEMENT) {
    // Entering disclosure while already in it is recorded as a step from deployment, so the
    // history does not hold a step from a phase to itself.
    if (pGameData->game_phase == GPH_DISCLOSE && phase == GPH_DISCLOSE)
      pGameData->game_phase = GPH_DEPLOYMENT;
    AddToHistory(new XEndPhaseCmd(pGameData->game_phase, phase, pGameData->player->color));
  }
  XFrontEndSeam& fe = FrontEnd();
  if (mRightPanel) fe.ShowRollBack(mRightPanel, false);
  pGameData->game_phase = phase;
  if (mRightPanel) fe.UpdatePhase(mRightPanel, phase);
  UpdateHelpMessage();
  XSmartLog::WriteInfo("the screen is in phase %d", static_cast<int>(phase));
}

// Starts the side's own turn. The state is saved before any command of the turn is recorded, and a
// victory ends the matter there. Without guerilla countries the phase is not entered at all and
// combat begins directly.
void XGameMain::onBeginGuerilla() {
  if (X3DViewport::World) X3DViewport::World->setCenteringMode(0);
  SetFocus(this);
  RemoveCombatSpeed(false);
  SaveBeginOfTurnState();
  if (CheckForVictory()) return;
  ClearHelpLine();
  SelectCountry(0);
  myList<XCountry*> list;
  pGameData->GetGuerillaList(list);
  if (list.empty()) {
    onBeginCombat();
    return;
  }
  MakeSound(kGuerillaSound);
  UpdatePhase(GPH_GUERILLA, true);
  if (mPurchase) FrontEnd().UpdateInfo(mPurchase, GPH_GUERILLA, 0);
  ShowAllCityMoney();
  const COLOR me = pGameData->player->color;
  for (XCountry* c : list) {
    const XPOS centre = FindAgressorsCenter(c);
    MoveCameraTo(centre.x, centre.y);
    // The message waits until the camera has reached the country it speaks of.
    WaitFor(WaitKind::Camera);
    const std::string text = FormatText("tip_003", "s", c->GetName());
    std::string more = FormatText("tip_023", "d", c->am.amRevenueDoze);
    // A country that is the player's ally but not yet disclosed gets a further tip with its
    // contribution.
    if (c->isAlly(me) && !c->isDisclosed()) {
      QN_ASSERT(c->am.amContribution != 0 && "country->am.amContribution != 0");
      more += FormatText("tip_024", "sd", c->GetName(), c->am.amContribution);
    }
    more += "[/chapter]";
    MessageBoxA(STD_DIALOG_TYPE{30}, text.c_str(), more.c_str());
    // A request to quit ends the round of messages, so the remaining countries do not hold up the
    // exit.
    if (QuitRequested()) return;
  }
}

// Returns 0 when the player cancels the warning and the phase goes on, 1 once combat has been
// begun. The warning needs both a guerilla country left in the list and dialog 1 enabled.
int XGameMain::onEndGuerilla() {
  HideCityMoney();
  myList<XCountry*> list;
  pGameData->GetGuerillaList(list);
  if (XStdDialog::isEnabled(STD_DIALOG_TYPE{1}) && !list.empty()) {
    std::string text = XWin::GetString(list.size() == 1 ? "warning_002a" : "warning_002");
    bool first = true;
    for (XCountry* c : list) {
      if (!first) text += ", ";
      first = false;
      text += c->GetName();
      MoveCameraTo(c);
    }
    text += XWin::GetString("warning_003");
    if (MessageBoxA(STD_DIALOG_TYPE{1}, text.c_str(), nullptr) == kCancel) return 0;
  }
  ShowPanel(mPurchase, false);
  onBeginCombat();
  return 1;
}

int XGameMain::onBeginCombat() {
  // With every enemy unit lost there is nothing to fight, so the combat phase is not entered and
  // its end handler runs at once.
  if (pGameData->scenario && pGameData->scenario->HasEnemyLostAllUnits(Opponent()))
    return onEndCombat();
  ClearHelpLine();
  UpdatePhase(GPH_COMBAT, true);
  MakeSound(kCombatSound);
  MessageBoxA(STD_DIALOG_TYPE{28}, nullptr, nullptr);
  return 0;
}

// Warns about units or capitals that could still act and returns 1 when the phase may end. It
// returns 0 when the player chooses to fire, leaving the actor selected and in view, or when the
// program is being closed. An empty list gives 1 without a question.
int XGameMain::AskAboutActors(const std::vector<unsigned int>& ids, bool capitals) {
  int answer = kShowNext;
  size_t start = 0;
  while (answer == kShowNext && !ids.empty()) {
    for (size_t k = 0; k < ids.size(); ++k) {
      // Goes round the list from `start`: with three ids and a start of 2 the order is 2, 0, 1.
      const unsigned int id = ids[(start + k) % ids.size()];
      int type;
      if (capitals) {
        XCountry* c = pGameData->GetCountry(id);
        if (!c) continue;
        MoveCameraTo(c->capital.capital_position[0].x, c->capital.capital_position[0].y);
        const unsigned int city = XCountryList::GetCityID(id);
        // Planes are numbered by occupied strips only.
        int plane = 0;
        for (int strip = 0; strip < CAPITAL::STRIPS; ++strip) {
          if (!c->capital.bStrip[strip]) continue;
          // The first plane that has not acted is selected. With strip 0 empty, strip 1 holding a
          // plane that acted and strip 2 one that did not, `plane` is 1 at strip 2.
          if (!c->capital.nPlanesAction[strip]) {
            SelectAviation(city, plane);
            break;
          }
          ++plane;
        }
        // The higher number of each pair of dialogs is for several actors, here and for units
        // below, where carriers have a pair of their own.
        type = ids.size() == 1 ? 8 : 9;
      } else {
        XUnit* u = pGameData->GetUnit(id);
        if (!u) continue;
        SelectUnit(id);
        MoveCameraTo(u);
        const bool carrier = IsCarrierType(u->GetType());
        type = carrier ? (ids.size() == 1 ? 6 : 7) : (ids.size() == 1 ? 4 : 5);
      }
      answer = MessageBoxA(STD_DIALOG_TYPE{type}, nullptr, nullptr);
      if (answer == kFire || QuitRequested()) return 0;
      if (answer == kDontFire) return 1;
      if (answer == kShowNext) {
        // The next round begins after the actor just shown. With three ids, a start of 1 and k =
        // 1, index 2 was shown and the new start is 0.
        start = (start + k + 1) % ids.size();
        break;
      }
    }
    if (answer != kShowNext) break;
  }
  return 1;
}

// Gathers the side's units that could still act and asks about them, then does the same for
// capitals with planes. Either question can return 0 and keep the game in combat. A phase that
// ended automatically skips both questions.
int XGameMain::onEndCombat() {
  if (mPhaseEndedAutomatically) {
    onBeginDeployment();
    return 1;
  }
  const COLOR me = pGameData->player->color;
  XHistory* turn = pGameData->turn_history;
  std::vector<unsigned int> units;
  for (XUnit* u : pGameData->all_units->units) {
    if (!u || pGameData->IsEnemy(u) || u->GetType() == kCityType) continue;
    // Planes are not listed on their own: they are counted through their carrier here or their
    // capital below.
    if (u->m_info->ability == kPlaneAbility) continue;
    bool active;
    if (IsCarrierType(u->GetType())) {
      const unsigned int id = u->id;
      // A carrier counts while some of its planes have not acted and there is an enemy to bomb
      // from its place: 1 of 3 acted counts, 3 of 3 does not.
      active = pGameData->GetPlanesTotalForBase(id) >= 1 &&
               pGameData->GetPlanesActedForBase(id) < pGameData->GetPlanesTotalForBase(id) &&
               pGameData->AreAliveEnemyToBomb(u->GetPos());
    } else {
      // Being able to attack is not enough: a unit that has already fired this turn is left out.
      active = pGameData->CanAttackSmbThisTurn(u) && !(turn && turn->HasFired(u->id));
    }
    if (active) units.push_back(u->id);
  }
  if (!AskAboutActors(units, false)) return 0;
  std::vector<unsigned int> capitals;
  // Ids start at 1, since 0 stands for no country. The capital's own colour decides whose planes
  // these are, not the colour of the country.
  for (unsigned int id = 1; id < XCountryList::SLOTS; ++id) {
    XCountry* c = pGameData->GetCountry(id);
    if (!c) continue;
    const unsigned int city = XCountryList::GetCityID(id);
    const int total = pGameData->GetPlanesTotalForBase(city);
    if (total > 0 && pGameData->GetPlanesActedForBase(city) < total && c->colCapitalColor == me &&
        pGameData->AreAliveEnemyToBomb(c->capital.capital_position[0]))
      capitals.push_back(id);
  }
  if (!AskAboutActors(capitals, true)) return 0;
  onBeginDeployment();
  return 1;
}

void XGameMain::RevenueCountries(myList<XCountry*>& out) const {
  myList<XCountry*> all;
  pGameData->GetRevenueList(all);
  // Keeps countries whose resources are above zero and no more than one revenue amount. With an
  // amount of 5, resources of 3 or 5 are kept, while 0 and 7 are not.
  for (XCountry* c : all)
    if (c->am.amResources != 0 && c->am.amResources <= c->am.amRevenueDoze) out.push_back(c);
}

// Enters deployment, or passes straight through it when no country has revenue to spend. Otherwise
// the player is told about the countries RevenueCountries picked, in one of three ways depending
// on the answer to dialog 29 and on their number.
int XGameMain::onBeginDeployment() {
  ClearHelpLine();
  if (CheckForVictory()) return 0;
  myList<XCountry*> revenue;
  // Chosen before UpdatePhase records the new phase, so the list reflects the resources as combat
  // left them.
  RevenueCountries(revenue);
  UpdatePhase(GPH_DEPLOYMENT, true);
  SelectCountry(0);
  if (mPurchase) FrontEnd().UpdateInfo(mPurchase, GPH_DEPLOYMENT, 0);
  myList<XCountry*> spend;
  pGameData->GetAvailRevenueList(spend);
  if (spend.empty()) {
    // The end handler reads the same list, finds no idle country to warn about and goes on to
    // disclosure or the end of the turn.
    onEndDeployment();
    return 0;
  }
  MakeSound(kDeploymentSound);
  // Matches no answer, so with dialog 29 switched off the branches by number of countries decide.
  int answer = -1;
  if (XStdDialog::isEnabled(STD_DIALOG_TYPE{29}))
    answer = MessageBoxA(STD_DIALOG_TYPE{29}, nullptr, nullptr);
  if (answer == kShowCountries) {
    for (XCountry* c : spend) {
      MoveCameraTo(c);
      // The camera visits all countries with money to spend, but the message appears just for
      // those also in the revenue list, matched by id.
      for (XCountry* r : revenue) {
        if (r->id != c->id) continue;
        const std::string text = FormatText("warning_007", "s", r->GetName());
        MessageBoxA(STD_DIALOG_TYPE{16}, text.c_str(), nullptr);
      }
    }
  } else if (revenue.size() == 1) {
    XCountry* c = revenue.front();
    MoveCameraTo(c);
    const std::string text = FormatText("warning_007", "s", c->GetName());
    MessageBoxA(STD_DIALOG_TYPE{16}, text.c_str(), nullptr);
  } else if (revenue.size() > 1) {
    std::string names;
    size_t k = 0;
    for (XCountry* c : revenue) {
      // The last name is held back to follow the joining word. Countries A, B and C give "A, B"
      // here, then the text of warning_007a and C.
      if (++k == revenue.size()) break;
      if (!names.empty()) names += revenue.size() > 2 ? ", " : " ";
      names += c->GetName();
    }
    char joined[1024];
    // Bounded by the buffer: a very long list is cut and still ends with a zero.
    std::snprintf(joined, sizeof joined, "%s %s %s", names.c_str(), XWin::GetString("warning_007a"),
                  revenue.back()->GetName());
    const std::string text = FormatText("warning_007", "s", joined);
    if (MessageBoxA(STD_DIALOG_TYPE{17}, text.c_str(), nullptr) == kShowCountries)
      for (XCountry* c : revenue) {
        MoveCameraTo(c);
        WaitFor(WaitKind::Camera);
      }
  }
  ShowAllCityMoney();
  return 0;
}

// Returns 0 when the player cancels the warning about unspent money, which keeps the game in
// deployment. Otherwise it goes on to disclosure if an ally can still be disclosed, and to the end
// of the turn if not.
int XGameMain::onEndDeployment() {
  myList<XCountry*> spend;
  pGameData->GetAvailRevenueList(spend);
  myList<XCountry*> idle;
  for (XCountry* c : spend) {
    // A country that has spent anything in this turn's deployment is not warned about, even if
    // money is left.
    if (pGameData->turn_history && pGameData->turn_history->GetMoneySpentForDeployment(c->id)) {
      XSmartLog::WriteDebug("Exclude %s from SpentNothingList", c->GetName());
      continue;
    }
    idle.push_back(c);
  }
  if (!idle.empty() && XStdDialog::isEnabled(STD_DIALOG_TYPE{2})) {
    const std::string names = Names(idle);
    const bool several = idle.size() > 1;
    const std::string text =
        FormatText(several ? "warning_008" : "warning_009", "s", names.c_str());
    int answer = kShowNext;
    // Asking for the next country moves the camera along the list, and from the last one back to
    // the first. The text stays the same because it names all of them. OK ends the round and lets
    // the phase end.
    while (answer == kShowNext) {
      for (XCountry* c : idle) {
        MoveCameraTo(c);
        answer = MessageBoxA(STD_DIALOG_TYPE{several ? 3 : 2}, text.c_str(), nullptr);
        if (answer == kCancel || QuitRequested()) return 0;
        if (answer == kOk) break;
      }
    }
  }
  HideCityMoney();
  ShowPanel(mPurchase, false);
  if (pGameData->CanDiscloseMore())
    onBeginDisclose();
  else
    onBeginEndTurn();
  return 1;
}

// Picks between the wording for a demanded and for a voluntary disclosure. With three allies to
// disclose and at least one demanded, tip_022 is filled with 3. A null game counts as nothing
// demanded and none left.
std::string XGameMain::FirstDisclosuresText(const XGameData* game) {
  const bool must = game && game->MustDiscloseMore() > 0;
  const int left = game ? game->CanDiscloseMore() : 0;
  // One ally has words of its own.
  if (left == 1) return FormatText(must ? "tip_022a" : "tip_044a", "");
  return FormatText(must ? "tip_022" : "tip_044", "d", left);
}

int XGameMain::onBeginDisclose() {
  ClearHelpLine();
  UpdatePhase(GPH_DISCLOSE, true);
  ShowAllCityMoney();
  SelectCountry(0);
  MakeSound(kBeginDiscloseSound);
  // Dialog 25's further text is shown formatted: as it stands it reads "%d".
  if (pGameData->GetTurnNumber() != 0) {
    MessageBoxA(STD_DIALOG_TYPE{26}, nullptr, nullptr);
  } else if (XStdDialog::isEnabled(STD_DIALOG_TYPE{25}) &&
             MessageBoxA(STD_DIALOG_TYPE{25}, nullptr, FirstDisclosuresText(pGameData).c_str()) ==
                 kShowAllies) {
    const COLOR me = pGameData->player->color;
    for (unsigned int id = 1; id < XCountryList::SLOTS; ++id) {
      XCountry* c = pGameData->GetCountry(id);
      if (!c || !c->isHiddenAlly(me)) continue;
      MoveCameraTo(c);
      // Without the wait the camera would be sent on before it had shown the ally.
      WaitFor(WaitKind::Camera);
    }
  }
  // A loaded game may resume with an ally disclosed and its money left.
  SettleDiscloseChoice();
  // The country chosen in deployment is gone: the line is for this phase.
  UpdateHelpMessage();
  return 0;
}

// Finds the cheapest unit type of the player's race that the country's money buys, that is not
// disabled and that has somewhere to stand; null when there is none. `planes` tells whether flying
// types count.
const UNIT* XGameMain::PlaceableUnitFor(const XCountry* country, bool planes) const {
  if (!country || !pGameData || !pGameData->player) return nullptr;
  const int money = pGameData->GetAvailPhaseMoney(country, GPH_NONE);
  const myList<int>* disabled = pGameData->GetDisabledUnits();
  const UNIT* best = nullptr;
  for (int t = 0; t < LOADABLE_TYPES; ++t) {
    const UNIT* row = XUnit::Get(static_cast<UNIT_TYPE>(t));
    if (!row || row->race != pGameData->player->race || row->price <= 0 || row->price > money)
      continue;
    // Needs a strictly lower price, so the earlier type wins a tie. With money 5 and prices 4, 3,
    // 3, the second row is chosen if it can be placed.
    if ((!planes && row->ability == UA_FLY) || (best && row->price >= best->price)) continue;
    if (disabled && std::find(disabled->begin(), disabled->end(), t) != disabled->end()) continue;
    // A type counts just when it has a place, so money that buys units without room for them does
    // not hold up the phase.
    if (GetAvailSetup(country, static_cast<UNIT_TYPE>(t), 0, false) > 0) best = row;
  }
  return best;
}

bool XGameMain::CanPlaceWithMoneyOf(const XCountry* country) const {
  return PlaceableUnitFor(country, true) != nullptr;
}

bool XGameMain::BuysOnlyPlanes(const XCountry* country) const {
  // Nothing can be placed with planes left out, yet something can with them counted.
  return !PlaceableUnitFor(country, false) && PlaceableUnitFor(country, true);
}

namespace {

// An ally disclosed this turn that still has money of the phase.
bool DisclosedWithMoney(const XGameData* game, const XCountry* c) {
  // Takes a null country and answers false for it, so callers can pass on what GetCountry
  // returned.
  return c && c->bDisclosedThisTurn && game->IsDisclosedAlly(c) &&
         game->GetAvailPhaseMoney(c, GPH_NONE) > 0;
}

}  // namespace

bool XGameMain::IsUnspentDisclosedAlly(unsigned int country_id) const {
  const XCountry* c = pGameData ? pGameData->GetCountry(country_id) : nullptr;
  return DisclosedWithMoney(pGameData, c) && CanPlaceWithMoneyOf(c);
}

// Gives the lowest id that qualifies. Ids start at 1, so 0 is free to mean none.
unsigned int XGameMain::UnspentDisclosedAlly() const {
  for (unsigned int id = 1; id < XCountryList::SLOTS; ++id)
    if (IsUnspentDisclosedAlly(id)) return id;
  return 0;
}

// The counterpart of UnspentDisclosedAlly: money is left, but it buys nothing that can be placed.
// Such an ally does not keep the phase open, as DisclosePhaseMayEnd does not ask about it.
unsigned int XGameMain::StrandedDisclosedAlly() const {
  for (unsigned int id = 1; id < XCountryList::SLOTS; ++id) {
    const XCountry* c = pGameData->GetCountry(id);
    if (DisclosedWithMoney(pGameData, c) && !CanPlaceWithMoneyOf(c)) return id;
  }
  return 0;
}

// Two things keep the phase open: an ally disclosed this turn with money it can still use, and
// disclosures still demanded. GOD_MODE lifts both.
bool XGameMain::DisclosePhaseMayEnd() const {
  if (pGameData->GOD_MODE) return true;
  return !UnspentDisclosedAlly() && pGameData->MustDiscloseMore() == 0;
}

// When the phase may not end, the screen is first turned to the ally that has to spend, so that it
// agrees with the message onEndDisclose shows next.
int XGameMain::CanFinishDisclosePhase() {
  if (DisclosePhaseMayEnd()) return 1;
  SettleDiscloseChoice();
  return 0;
}

// Brings the purchase control into line with the rules of the phase: first the country, then the
// unit type, then the lit hexes. It is called after whatever may change an ally's money, and
// returns at once outside disclosure, in GOD_MODE or without the control.
void XGameMain::SettleDiscloseChoice() {
  if (!pGameData || pGameData->game_phase != GPH_DISCLOSE || pGameData->GOD_MODE || !mPurchase)
    return;
  XFrontEndSeam& fe = FrontEnd();
  unsigned int chosen = fe.PurchaseCountry(mPurchase);
  // A chosen country that has spent its money, or can no longer use it, is dropped so that another
  // ally can take its place.
  if (chosen && !IsUnspentDisclosedAlly(chosen)) {
    SelectCountry(0);
    chosen = 0;
  }
  if (!chosen) {
    chosen = UnspentDisclosedAlly();
    if (chosen) SelectCountry(chosen);
  }
  const XCountry* c = pGameData->GetCountry(chosen);
  const UNIT* type = c ? fe.PurchaseUnit(mPurchase) : nullptr;
  // The unit type is replaced when there is none, when it flies or when it has no place left. The
  // replacement is a type that does not fly; if the money buys only planes, the player's choice
  // stands.
  if (c && (!type || type->ability == UA_FLY || GetAvailSetup(c, type->type, 0, false) == 0)) {
    if (const UNIT* placeable = PlaceableUnitFor(c, false)) {
      fe.SelectUnit(mPurchase, placeable->type);
      type = fe.PurchaseUnit(mPurchase);
    }
  }
  // Hexes are lit for types that do not fly. In the other cases the old lighting is removed, so
  // none is left over from an earlier choice.
  if (c && type && type->ability != UA_FLY)
    GetAvailSetup(c, type->type, 0, true);
  else
    HideAvailSetup();
  // The control's rows follow the money left.
  if (c) DisplayCountryInfo(chosen, 1);
}

// Ends the phase if it may end; otherwise it returns 0 after telling the player what is left to
// do. An ally with unspent money is named before missing disclosures are counted.
int XGameMain::onEndDisclose() {
  if (CanFinishDisclosePhase()) {
    HideCityMoney();
    ShowPanel(mPurchase, false);
    onBeginEndTurn();
    return 1;
  }
  const int missing = pGameData->MustDiscloseMore();
  unsigned int ally = mPurchase ? FrontEnd().PurchaseCountry(mPurchase) : 0;
  // Prefers the ally chosen in the control, so the message names the country on the screen if that
  // one still has money to use.
  if (!IsUnspentDisclosedAlly(ally)) ally = UnspentDisclosedAlly();
  if (const XCountry* c = ally ? pGameData->GetCountry(ally) : nullptr) {
    // The ally disclosed this turn, now chosen, spends its money first:
    // until then a click on another ally is refused. Money that buys only a
    // plane lights no hex: the words say how it is spent.
    const bool plane = BuysOnlyPlanes(c);
    // The 062 texts are for when further disclosures are still demanded, the 063 texts for when
    // just the money is left. The ones ending in "a" cover money that buys only planes.
    const char* key = missing > 0 ? (plane ? "warning_062a" : "warning_062")
                                  : (plane ? "warning_063a" : "warning_063");
    const std::string text = FormatText(key, "s", c->GetName());
    MessageBoxA(STD_DIALOG_TYPE{11}, text.c_str(), nullptr);
    UpdateHelpMessage();
    return 0;
  }
  if (missing <= 0) return 0;
  // The allies this turn asks for: those disclosed and those missing (the
  // scenario's count, unless the side has fewer hidden allies left).
  const int demand = pGameData->disclosed_this_turn + missing;
  // One ally demanded and none disclosed has a dialog of its own. With none disclosed and 2
  // missing, warning_061 gets 2; with 1 disclosed and 1 missing, warning_014 gets 2 and 1.
  if (missing == 1 && demand == 1) {
    MessageBoxA(STD_DIALOG_TYPE{10}, nullptr, nullptr);
  } else {
    const std::string text = demand == missing
                                 ? FormatText("warning_061", "d", demand)
                                 : FormatText("warning_014", "dd", demand, demand - missing);
    MessageBoxA(STD_DIALOG_TYPE{11}, text.c_str(), nullptr);
  }
  return 0;
}

// Closes the turn: autosave, record, hand over, then either leave for the lobby or bring in the
// other side's turn. Returns 0 if the hand-over is refused, and the player can then try again.
int XGameMain::onBeginEndTurn() {
  if (!IsOnlineGame(pGameData->game_type) && !mEndOfTurnRecorded) {
    char autosave[] = ".\\savegame\\autosave.svg";
    // Saved before the end-of-turn commands are added, so the file holds the turn still open.
    SaveGame(autosave);
  }
  // A retry after a refused online hand-over records nothing twice.
  if (!mEndOfTurnRecorded) {
    AddToHistory(new XEndPhaseCmd(pGameData->game_phase, GPH_END_TURN, pGameData->player->color));
    HideCityMoney();
    // A hex off the board switches the attacker marks off and lights no new ones.
    ShowPotentialAttackers(XPOS{-10, -10});
    ClearHelpLine();
    AddToHistory(new XEndTurnCmd(pGameData->player->color));
    mEndOfTurnRecorded = 1;
  }
  XFrontEndSeam& fe = FrontEnd();
  if (pGameData->GOD_MODE) {
    // In GOD_MODE one screen plays both sides: the turn's commands join the full history, the two
    // players' contents change places and nothing is sent.
    mEndOfTurnRecorded = 0;
    pGameData->history->TakeAll(*pGameData->turn_history);
    std::swap(*pGameData->player, *pGameData->opponent);
    pGameData->EndTurn();
    pGameData->game_phase = GPH_SHOW_MOVEMENT;
    return 1;
  }
  ShowPanel(mRightPanel, false);
  RemoveCombatSpeed(true);
  if (!pGameData->SendTurn()) {
    // mEndOfTurnRecorded stays set on this path, so the retry skips both the autosave and the
    // recording. The panel comes back to let the player end the turn again.
    XSmartLog::WriteWarning("The turn could not be passed on; it stays in phase %d",
                            static_cast<int>(pGameData->game_phase));
    MessageBoxA(STD_DIALOG_TYPE{0}, XWin::GetString("warning_082"), nullptr);
    ShowPanel(mRightPanel, true);
    return 0;
  }
  // The turn has been passed on, so the next one records its own end.
  mEndOfTurnRecorded = 0;
  if (IsOnlineGame(pGameData->game_type)) {
    // Leaving for the lobby removes the screen: it lives until both exits ran.
    const XPtr<XWin> self(this);
    if (!CheckForVictory()) {
      onExitThisGame(true, false, true);
      ExitFromGame();
    }
    return 1;
  }
  if (mRightPanel) fe.SetEndButtonState(mRightPanel, 3);
  // Running animations finish before the last country events are shown and the phase changes.
  WaitFor(WaitKind::Animation);
  // The country events of this side's last orders are shown now, in its own
  // phase: left in the queue, they would be read as the other side's in the
  // shown turn.
  if (!mVictoryReached) ProcessUpdatedCountry();
  UpdatePhase(GPH_END_TURN, true);
  pGameData->EndTurn();
  if (!(pGameData->game_type & GT_HOTSEAT)) {
    // Asked again because EndTurn may have changed the phase. The other side's turn is received
    // first, and onEndEndTurn then switches to showing it.
    if (pGameData->game_phase == GPH_END_TURN) {
      XSmartLog::WriteDebug("Receiving turn...");
      pGameData->ReciveTurn();
      XSmartLog::WriteDebug("Turn received");
      onEndEndTurn();
    }
    return 1;
  }
  SwapHotSeatSides();
  return 1;
}

// Hands the screen to the other hot-seat player. The models come off the board while pGameData is
// still the leaving side's game; after the swap everything is built from the arriving side's game.
void XGameMain::SwapHotSeatSides() {
  CheckForVictory();
  RemoveUnits();
  RemoveCapitals();
  if (enCamera* camera = X3DViewport::camera()) {
    D3DXMATRIX m;
    camera->getWorldTransform(&m);
    // The camera is stored in the leaving side's game before the swap, so each player finds the
    // view as they left it.
    std::memcpy(pGameData->camera_view, &m, sizeof pGameData->camera_view);
  }
  if (mHotSeatOther) std::swap(pGameData, mHotSeatOther);
  RefreshColors(false);
  if (enCamera* camera = X3DViewport::camera()) {
    D3DXMATRIX m;
    std::memcpy(&m, pGameData->camera_view, sizeof pGameData->camera_view);
    camera->setLocalTransform(&m);
  }
  // Greets the player while units and capitals are still off the board, so neither side's pieces
  // show during the change of seats.
  ShowHotSeatWellcome();
  SetupCapitals();
  SetupUnits();
  RefreshColors(true);
  // Received after the board is set up, so that the moves are then shown on models already in
  // place.
  pGameData->ReciveTurn();
  onEndEndTurn();
  if (mPurchase) {
    // The control belongs to the side that left; it is taken down and a new one made for the
    // arriving side.
    mPurchase->Invalidate();
    mPurchase = nullptr;
  }
  CreatePurchaseCtrl();
}

int XGameMain::onEndEndTurn() {
  // Asks for a record, but UpdatePhase leaves this phase out of the history.
  UpdatePhase(GPH_SHOW_MOVEMENT, true);
  XSmartLog::WriteDebug("Show Movement");
  return 1;
}

// Runs when the other side's moves have been shown. A replay just moves its control to the end;
// otherwise the shown commands join the full history and the disclosure count starts from 0 for
// the new turn.
void XGameMain::EndOfShow() {
  if (pGameData->game_type & GT_REPLAY) {
    if (mCombatSpeed) FrontEnd().SwitchToEnd(mCombatSpeed);
    return;
  }
  pGameData->history->TakeAll(*pGameData->turn_history);
  pGameData->disclosed_this_turn = 0;
  if (pGameData->start_phase == GPH_END_TURN) {
    // Changed at once so that this branch runs a single time. The side hands over without playing,
    // receives a turn and shows it, and the next call takes another branch.
    pGameData->start_phase = GPH_GUERILLA;
    UpdatePhase(GPH_END_TURN, false);
    pGameData->SendTurn();
    pGameData->ReciveTurn();
    onEndEndTurn();
  } else if (!(pGameData->game_type & GT_HOTSEAT) && !IsOnlineGame(pGameData->game_type) &&
             pGameData->is_deathmatch && pGameData->player->race == 0 &&
             pGameData->GetTurnNumber() == 1) {
    // In a deathmatch that is neither hot-seat nor online, a player of race 0 passes turn number 1
    // without playing it.
    onBeginEndTurn();
  } else {
    onBeginGuerilla();
  }
}

// Jumps to the end of the shown turn: the models are removed, the remaining commands are redone,
// and the board is set up once from the result. EndOfShow then goes on just as after a full
// showing.
int XGameMain::onSkipMovement() {
  // Events still waiting are dropped, since the board is rebuilt from the final state.
  mCountryEvents.clear();
  RemoveUnits();
  RemoveCapitals();
  XHistory* turn = pGameData->turn_history;
  while (turn && !turn->IsAtEnd())
    if (!turn->RedoNext(false)) break;
  SetupCapitals();
  SetupUnits();
  RefreshColors(true);
  EndOfShow();
  return 0;
}

}  // namespace Windows
