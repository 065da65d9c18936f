// Phases, money by phase, guerrilla duty, disclosure quota and revenue.
#include <algorithm>

#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/phasecmds.h"
#include "rules/game/scenario.h"

namespace Windows {

// Answers questions about money, guerrilla duty, disclosure and revenue by looking through the
// country list, mostly for the local player's colour. PhaseMoney picks the country field that a
// phase spends from. Disclosure forms a loop: CanDiscloseMore works out what is left,
// DiscloseCountry adds a command to the turn history, and applying that command raises
// disclosed_this_turn for the next count. CollectRevenue runs when an XEndPhaseCmd enters
// deployment. The list methods append to their output without clearing it.
int XGameData::GetAvailPhaseMoney(const XCountry* country, GAME_PHASE phase) const {
  if (!country) {
    QN_assert_failed("pCountry", __FILE__, __LINE__);
    return 0;
  }
  // The cast is needed because PhaseMoney returns a writable reference; only the value is copied
  // out here, so the country stays unchanged.
  return PhaseMoney(const_cast<XCountry*>(country), phase);
}

// GPH_NONE stands for the current phase. Phases other than guerrilla and disclose share nBank. The
// result refers into the country, so writing to it changes the country's money.
int32_t& XGameData::PhaseMoney(XCountry* country, GAME_PHASE phase) const {
  if (phase == GPH_NONE) phase = game_phase;
  if (phase == GPH_GUERILLA) return country->am.amGuerilla;
  if (phase == GPH_DISCLOSE) return country->am.amDisclosure;
  return country->nBank;
}

int XGameData::isMustSetupGuerilla() const {
  for (int i = 1; i < XCountryList::SLOTS; ++i) {
    const XCountry* c = country_list->Get(i);
    if (c && c->isMustSetupGuerilla(player->color)) return 1;
  }
  return 0;
}

void XGameData::GetGuerillaList(myList<XCountry*>& out) const {
  for (int i = 1; i < XCountryList::SLOTS; ++i) {
    XCountry* c = country_list->Get(i);
    if (c && c->isMustSetupGuerilla(player->color)) out.push_back(c);
  }
}

void XGameData::GetGuerillaList(myList<unsigned int>& out) const {
  myList<XCountry*> list;
  GetGuerillaList(list);
  for (const XCountry* c : list) out.push_back(static_cast<unsigned int>(c->id));
}

int XGameData::CanDiscloseMore() const {
  return player ? CanDiscloseMore(player->color) : 0;
}

int XGameData::CanDiscloseMore(COLOR c) const {
  if (!scenario || !country_list || !history) return 0;
  const int quota = GetTurnNumber(c) == 0 ? scenario->nDiscloseFirst : scenario->nDiscloseFurther;
  // The quota is bounded by the allies hidden when the turn began: those
  // still hidden and those disclosed in it.
  const int hidden = country_list->GetHiddenAllyCount(c);
  // With a quota of 3, one ally still hidden and one disclosed this turn, min(3, 1 + 1) - 1 leaves
  // 1. Without adding the disclosed one back, min(3, 1) - 1 would give 0 and bar the last ally.
  const int left = std::min(quota, hidden + disclosed_this_turn) - disclosed_this_turn;
  // GOD_MODE lets disclosures go past the quota: quota 1 with 2 already made gives -1, which is
  // reported as 0.
  return left > 0 ? left : 0;
}

int XGameData::MustDiscloseMore() const {
  // The obligation holds only on turn number 0 and never exceeds what CanDiscloseMore still
  // permits.
  if (!scenario || !scenario->bDiscloseObligatory || GetTurnNumber() != 0) return 0;
  return CanDiscloseMore();
}

// No country changes here: the flags and the counter are set by XDiscloseCountryCmd::ApplyCommand.
// The quota is not consulted, and the result is always 1.
int XGameData::DiscloseCountry(unsigned int id) {
  turn_history->Add(new XDiscloseCountryCmd(id, player->color), player->player_type == PT_HUMAN,
                    true);
  return 1;
}

void XGameData::CollectRevenue(COLOR c) {
  const COLOR other = GetOpponentColor(c);
  for (int i = 1; i < XCountryList::SLOTS; ++i) {
    XCountry* k = country_list->Get(i);
    if (!k) continue;
    // Total control alone is not enough: a country where the other side still has guerrillas to
    // set up pays nothing yet.
    if (k->isTotalControl(c, logic_map) && !k->isMustSetupGuerilla(other)) {
      if (k->am.amTotalRevenue != 0) k->CollectRevenue();
      // A contribution comes only from a disclosed ally of the other side, and colContributionBy
      // then records who took it.
      if (k->isDisclosedAlly(other) && k->am.amContribution != 0) {
        k->CollectContribution();
        k->colContributionBy = c;
      }
    }
    // Stands outside the control test, so the marks are also cleared on allies the side does not
    // control.
    if (k->colSecretAlly == c) k->bDisclosedThisTurn = 0;
  }
}

namespace {

// Countries of which the side has total control and that owe it no
// guerrillas, in id order from 0.
template <class Keep>
void SideCountries(const XGameData& game, myList<XCountry*>& out, Keep keep) {
  const COLOR side = game.player->color;
  const COLOR other = GetOpponentColor(side);
  for (int i = 0; i < XCountryList::SLOTS; ++i) {
    XCountry* k = game.country_list->Get(i);
    if (k && k->isTotalControl(side, game.logic_map) && !k->isMustSetupGuerilla(other) && keep(k))
      out.push_back(k);
  }
}

}  // namespace

void XGameData::GetRevenueList(myList<XCountry*>& out) const {
  SideCountries(*this, out, [](const XCountry* k) {
    return k->am.amTotalRevenue != 0 || k->am.amContribution != 0;
  });
}

void XGameData::GetAvailRevenueList(myList<XCountry*>& out) const {
  SideCountries(*this, out, [](const XCountry* k) { return k->nBank != 0; });
}

// An undisclosed country gives 0, so its secret ally is not revealed. Otherwise the border must
// have the colour of the ally's opponent, and the ally must have no guerrillas left to set up
// there.
int XGameData::IsFlagDestroyed(unsigned int id) const {
  const XCountry* k = GetCountry(id);
  if (!k || !k->isDisclosed()) return 0;
  if (k->colSecretAlly == COLOR_NONE)
    QN_assert_failed("country->colSecretAlly != NONE", __FILE__, __LINE__);
  const COLOR ally = k->colSecretAlly;
  return k->GetBorderColor(logic_map) == GetOpponentColor(ally) && !k->isMustSetupGuerilla(ally)
             ? 1
             : 0;
}

int XGameData::CanTakeIndemnityRightNow(unsigned int id) const {
  const XCountry* k = GetCountry(id);
  if (!k) {
    QN_assert_failed("country", __FILE__, __LINE__);
    return 0;
  }
  // The indemnity can be taken once: a contribution already taken by the ally's opponent rules it
  // out.
  return IsFlagDestroyed(id) && !k->WasContributionTakenBy(GetOpponentColor(k->colSecretAlly)) ? 1
                                                                                               : 0;
}

}  // namespace Windows
