// The bookkeeping commands: ends of phases and turns, disclosure, money, victory and messages.
#include "rules/game/phasecmds.h"

#include <cstring>

#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/cmdio.h"
#include "rules/game/cmdscreen.h"
#include "rules/game/gamedata.h"

namespace Windows {

using cmdio::ReadWords;
using cmdio::WriteWords;

namespace {

// Stores, restores and applies the commands that carry the game's bookkeeping rather than unit
// orders. Each Store gathers its fields in a temporary XMemoryStream that XBasicCmd::Store then
// writes out, and the matching Restore must read the same fields in the same order, giving false
// when a read fails. ApplyCommand changes countries, units and counters outside the bDisplay
// branches, so those changes do not depend on whether the command is shown. The display branches
// fill a COMMAND_DATA and pass it to Show.
constexpr int kFirstPhase = 1;
constexpr int kLastPhase = 8;

// Writes L (the text's length plus its zero), then the L bytes.
void WriteText(XStream* s, const char* text) {
  // At most 255 characters are counted, so L is never above 256, the largest length ReadText
  // accepts. The text "abc" gives L = 4, and an empty text gives L = 1.
  const uint32_t len = static_cast<uint32_t>(strnlen(text, kMessageTextSize - 1)) + 1;
  WriteLE<uint32_t>(s, len);
  s->Write(text, static_cast<int>(len - 1));
  // The zero is written on its own, so the record ends in one even when the text was cut.
  const char zero = 0;
  s->Write(&zero, 1);
}

// Reads L and the L bytes into a text of kMessageTextSize; a length beyond
// that room is refused and leaves the text empty.
bool ReadText(XStream* s, char* text) {
  // Cleared first, so a failure to read the length cannot leave the text of an earlier Restore
  // behind.
  std::memset(text, 0, kMessageTextSize);
  uint32_t len = 0;
  if (!ReadLE(s, &len)) return false;
  // Compared while still unsigned: 0xFFFFFFFF is refused here instead of becoming a negative count
  // in the cast below. A length of exactly 256 passes and fills the whole room.
  if (len > static_cast<uint32_t>(kMessageTextSize)) {
    XSmartLog::WriteError("Message text of %u bytes refused", len);
    return false;
  }
  // A length of 0 is accepted as an empty text without reading. A failed read may have filled part
  // of the buffer, so it is cleared again.
  if (len && !s->Read(text, static_cast<int>(len))) {
    std::memset(text, 0, kMessageTextSize);
    return false;
  }
  // A stored text of 256 bytes need not end in a zero; this forces one, since the text is later
  // logged with %s.
  text[kMessageTextSize - 1] = 0;
  return true;
}

// A null src gives an empty text. The last byte stays zero because at most 255 characters are
// copied into the cleared buffer. src must not point into dst, which is wiped before the copy.
void CopyText(char* dst, const char* src) {
  std::memset(dst, 0, kMessageTextSize);
  if (src) std::strncpy(dst, src, kMessageTextSize - 1);
}

}  // namespace

// ---- XEndPhaseCmd --------------------------------------------------------------

bool XEndPhaseCmd::Store(XStream* dst) {
  XMemoryStream payload;
  WriteWords(&payload, ended_phase, new_phase, color);
  return XBasicCmd::Store(dst, &payload);
}

bool XEndPhaseCmd::Restore(XStream* src) {
  return ReadWords(src, &ended_phase, &new_phase, &color);
}

// The ended phase is settled before the new one begins, so the dead are removed before any revenue
// is collected. The method does not set game_phase itself.
int XEndPhaseCmd::ApplyCommand(bool bDisplay) {
  if (ended_phase == GPH_COMBAT) {
    // The button is disabled and the animations are waited for before RemoveDead, so units do not
    // vanish while their combat is still being shown.
    if (bDisplay) {
      CommandScreen().DisableEndPhaseButton();
      CommandScreen().WaitForAnimations();
    }
    XSmartLog::WriteDebug("REMOVE DEAD!");
    game->all_units->RemoveDead(bDisplay);
    if (bDisplay) {
      COMMAND_DATA order;
      order.code = DC_NO_ARROWS;
      order.amount = 1.0f;
      Show(order);
    }
  }
  // CollectRevenue also clears bDisclosedThisTurn for the side's own secret allies, so this call
  // matters even when there is no money to collect.
  if (new_phase == GPH_DEPLOYMENT) game->CollectRevenue(color);

  XSmartLog::WriteDebug("%s", "");
  // The phase may come straight from a stored word, so it is checked against 1 to 8 before the
  // cast to GAME_PHASE; other values are logged as numbers.
  if (new_phase >= kFirstPhase && new_phase <= kLastPhase)
    XSmartLog::WriteDebug("%s PHASE", game->GetPhaseText(static_cast<GAME_PHASE>(new_phase)));
  else
    XSmartLog::WriteDebug("%d PHASE", new_phase);
  XSmartLog::WriteDebug("%s", "");
  return true;
}

// ---- XEndTurnCmd ---------------------------------------------------------------

bool XEndTurnCmd::Store(XStream* dst) {
  XMemoryStream payload;
  WriteWords(&payload, color);
  return XBasicCmd::Store(dst, &payload);
}

bool XEndTurnCmd::Restore(XStream* src) {
  return ReadWords(src, &color);
}

int XEndTurnCmd::ApplyCommand(bool) {
  XCountryList* countries = game->country_list;
  for (unsigned int id = 1; id < XCountryList::SLOTS; ++id) {
    XCountry* country = countries->Get(id);
    // A country for which the check fails for the ending side keeps its amGuerilla.
    if (country && country->isMustSetupGuerilla(color)) country->am.amGuerilla = 0;
  }
  // CanDiscloseMore subtracts this counter from the quota, so it has to start each turn at zero.
  game->disclosed_this_turn = 0;
  for (XUnit* unit : game->all_units->units) {
    // The unit list can hold null entries. Units of both sides are refreshed, not just those of
    // the side whose turn ends.
    if (!unit) continue;
    unit->mp = unit->m_info->mp;
    std::memset(unit->nPlanesAction, 0, sizeof(unit->nPlanesAction));
  }
  // Planes based in a capital keep their action marks in the country, not in a unit, so the loop
  // above does not reach them.
  for (unsigned int id = 1; id < XCountryList::SLOTS; ++id) {
    XCountry* country = countries->Get(id);
    if (country)
      std::memset(country->capital.nPlanesAction, 0, sizeof(country->capital.nPlanesAction));
  }
  XSmartLog::WriteDebug("----------------------------------------END TURN of %s",
                        color == RED ? "RED" : "GREEN");
  XSmartLog::WriteDebug("%s", "");
  return true;
}

// ---- XDiscloseCountryCmd -------------------------------------------------------

bool XDiscloseCountryCmd::Store(XStream* dst) {
  XMemoryStream payload;
  WriteWords(&payload, cid, color);
  return XBasicCmd::Store(dst, &payload);
}

bool XDiscloseCountryCmd::Restore(XStream* src) {
  return ReadWords(src, &cid, &color);
}

// The quota is taken for the command's own colour, not the local player's, so a received
// disclosure is judged by its sender's turn.
int XDiscloseCountryCmd::CanBeMade() {
  if (!game) return 0;
  return game->GOD_MODE || game->CanDiscloseMore(color) > 0 ? 1 : 0;
}

int XDiscloseCountryCmd::ApplyCommand(bool bDisplay) {
  // Country ids start at 1. Both failure exits come before any change of state.
  if (cid == 0) return false;
  XCountry* country = game->country_list->Get(cid);
  if (!country) {
    CheckFailed("country", __FILE__, __LINE__);
    XSmartLog::WriteError("Can't disclose country 0");
    return false;
  }
  country->bDisclosedThisTurn = 1;
  country->bDisclosed = 1;
  // A disclosure takes one from the hidden allies and adds one here, which keeps the sum used by
  // CanDiscloseMore steady through the turn.
  ++game->disclosed_this_turn;
  // Only a capital without a colour takes the ally's; one that already has a colour keeps it.
  if (country->colCapitalColor == COLOR_NONE) country->colCapitalColor = country->colSecretAlly;
  XSmartLog::WriteDebug("Disclose %s", country->GetName());

  // Read after the flags and the capital's colour are set, so the border reflects the disclosed
  // country.
  const COLOR border = country->GetBorderColor(game->logic_map);
  if (bDisplay) {
    COMMAND_DATA order;
    order.id = XCountryList::GetCityID(country);
    order.kind = country->colSecretAlly;
    const bool own_ally = country->isAlly(game->player->color);
    // The city colour order is left out when the country is the local player's own ally, except in
    // a replay. The same order object is then reused for DC_DISCLOSE, which is shown either way.
    if (!(own_ally && game->game_type != GT_REPLAY)) {
      order.code = DC_CITY_COLOR;
      Show(order);
    }
    order.code = DC_DISCLOSE;
    Show(order);
    if (game->player->player_type == PT_HUMAN && game->game_phase == GPH_DISCLOSE)
      CommandScreen().MakeSound(kDiscloseSound);
    QueueCountryEvent(CE_DISCLOSED, cid, border);
  }
  // Kept outside the display branch, so the remembered border is the same with and without
  // display.
  country->colLastBorder = border;
  return true;
}

// ---- XMoneyCmd -----------------------------------------------------------------

bool XMoneyCmd::Store(XStream* dst) {
  XMemoryStream payload;
  WriteWords(&payload, cid, nWhatKind, amount);
  return XBasicCmd::Store(dst, &payload);
}

bool XMoneyCmd::Restore(XStream* src) {
  return ReadWords(src, &cid, &nWhatKind, &amount);
}

// An unknown country or money kind changes nothing but still returns true, so the command counts
// as applied.
int XMoneyCmd::ApplyCommand(bool) {
  XCountry* country = game->country_list->Get(cid);
  if (!country) {
    CheckFailed("country", __FILE__, __LINE__);
    return true;
  }
  if (!(nWhatKind >= MT_RESOURCES && nWhatKind <= MT_DEFEAT)) {
    CheckFailed("nWhatKind >= MT_RESOURCES && nWhatKind <= MT_DEFEAT", __FILE__, __LINE__);
    return true;
  }
  switch (nWhatKind) {
    case MT_RESOURCES:
      country->am.amResources = amount;
      break;
    case MT_TOTAL_REVENUE:
      country->am.amTotalRevenue = amount;
      break;
    case MT_REVENUE_DOZE:
      country->am.amRevenueDoze = amount;
      break;
    case MT_CONTRIBUTION:
      country->am.amContribution = amount;
      break;
    case MT_GUERILLA:
      country->am.amGuerilla = amount;
      break;
    case MT_DISCLOSURE:
      country->am.amDisclosure = amount;
      break;
    case MT_BANK:
      country->nBank = amount;
      break;
    // The amount is ignored here. The country is left disclosed, with no contribution, disclosure
    // or guerrilla money, and its secret ally's opponent is recorded as both attacker and taker of
    // the contribution.
    case MT_DEFEAT: {
      const COLOR enemy = game->GetOpponentColor(country->colSecretAlly);
      country->am.amContribution = 0;
      country->bDisclosed = 1;
      country->colAttackedBy = enemy;
      country->am.amDisclosure = 0;
      country->colContributionBy = enemy;
      country->am.amGuerilla = 0;
      break;
    }
  }
  return true;
}

// ---- XVictoryCmd ---------------------------------------------------------------

bool XVictoryCmd::Store(XStream* dst) {
  XMemoryStream payload;
  WriteWords(&payload, word1, word2);
  return XBasicCmd::Store(dst, &payload);
}

bool XVictoryCmd::Restore(XStream* src) {
  return ReadWords(src, &word1, &word2);
}

// ---- XMessageCmd ---------------------------------------------------------------

void XMessageCmd::SetText(const char* s) {
  CopyText(text, s);
}

bool XMessageCmd::Store(XStream* dst) {
  XMemoryStream payload;
  WriteWords(&payload, block1[0], block1[1], block1[2], block2[0], block2[1], block2[2]);
  WriteText(&payload, text);
  return XBasicCmd::Store(dst, &payload);
}

bool XMessageCmd::Restore(XStream* src) {
  if (!ReadWords(src, &block1[0], &block1[1], &block1[2], &block2[0], &block2[1], &block2[2]))
    return false;
  return ReadText(src, text);
}

int XMessageCmd::ApplyCommand(bool bDisplay) {
  if (bDisplay) {
    COMMAND_DATA order;
    order.code = DC_MESSAGE;
    // x and y carry the addresses of this command's own blocks, not copies, so the command must
    // outlive every use of them. The text, in contrast, is copied.
    order.x = reinterpret_cast<intptr_t>(block1);
    order.y = reinterpret_cast<intptr_t>(block2);
    order.amount = 100.0f;
    // The size is that of the order's buffer, so order.text must not be larger than this command's
    // text.
    std::memcpy(order.text, text, sizeof(order.text));
    Show(order);
  }
  XSmartLog::WriteDebug("MESSAGE: %s", text);
  return true;
}

// ---- XMessageCmd2 --------------------------------------------------------------

void XMessageCmd2::SetText(const char* s) {
  CopyText(text, s);
}

bool XMessageCmd2::Store(XStream* dst) {
  XMemoryStream payload;
  for (float f : view) WriteLE<float>(&payload, f);
  WriteText(&payload, text);
  return XBasicCmd::Store(dst, &payload);
}

bool XMessageCmd2::Restore(XStream* src) {
  for (float& f : view)
    if (!ReadLE(src, &f)) return false;
  return ReadText(src, text);
}

int XMessageCmd2::ApplyCommand(bool bDisplay) {
  if (bDisplay) {
    COMMAND_DATA order;
    order.code = DC_MESSAGE2;
    std::memcpy(order.text, text, sizeof(order.text));
    // Here too the order's size decides, so order.view must not exceed the 16 floats held here.
    std::memcpy(order.view, view, sizeof(order.view));
    Show(order);
  }
  XSmartLog::WriteDebug("MESSAGE: %s", text);
  return true;
}

}  // namespace Windows
