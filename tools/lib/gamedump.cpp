// The canonical text dump of a game state.
#include "lib/gamedump.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"

namespace Tools {

using namespace Windows;

std::string DumpGame(const XGameData& g, bool bookkeeping) {
  // Sorting a copy of the pointers leaves the game's own list alone and makes the text independent
  // of the order in which units were added.
  std::vector<const XUnit*> units(g.all_units->units.begin(), g.all_units->units.end());
  std::sort(units.begin(), units.end(),
            [](const XUnit* a, const XUnit* b) { return a->id < b->id; });
  std::string out;
  char line[512];
  for (const XUnit* u : units) {
    // The arguments must keep the order of the format, as tests compare the text. Passengers print
    // as four unit ids, with 0 for a free slot, followed by four strip flags and four action
    // states.
    std::snprintf(line, sizeof line,
                  "unit %u t%d (%d,%d) hp%d mp%d c%d in%d h%u face(%d,%d) p[%u %u %u %u] "
                  "s[%d%d%d%d] a[%d%d%d%d]\n",
                  u->id, u->GetType(), u->pos.x, u->pos.y, u->hp, u->mp, u->color, u->inside,
                  u->host, u->face.x, u->face.y, u->passengers[0], u->passengers[1],
                  u->passengers[2], u->passengers[3], u->bStrip[0], u->bStrip[1], u->bStrip[2],
                  u->bStrip[3], u->nPlanesAction[0], u->nPlanesAction[1], u->nPlanesAction[2],
                  u->nPlanesAction[3]);
    out += line;
  }
  // Slots are walked from id 1, so the order is fixed by id; an empty slot gives no line, and the
  // printed id shows the gap.
  for (unsigned int id = 1; id < XCountryList::SLOTS; ++id) {
    const XCountry* c = g.country_list->Get(id);
    if (!c) continue;
    // After "money" come the six amounts of `am`, then the bank. A capital prints three strips and
    // three actions, where a unit prints four.
    std::snprintf(line, sizeof line,
                  "country %u ally%d disc%d/%d att%d cap%d last%d contr%d money %d %d %d %d %d "
                  "%d bank%d strips[%d%d%d] acts[%d%d%d]\n",
                  id, c->colSecretAlly, c->bDisclosed, c->bDisclosedThisTurn, c->colAttackedBy,
                  c->colCapitalColor, c->colLastBorder, c->colContributionBy, c->am.amResources,
                  c->am.amTotalRevenue, c->am.amRevenueDoze, c->am.amContribution, c->am.amGuerilla,
                  c->am.amDisclosure, c->nBank, c->capital.bStrip[0], c->capital.bStrip[1],
                  c->capital.bStrip[2], c->capital.nPlanesAction[0], c->capital.nPlanesAction[1],
                  c->capital.nPlanesAction[2]);
    out += line;
  }
  if (bookkeeping) {
    std::snprintf(line, sizeof line, "phase %d disclosed %d\n", g.game_phase,
                  g.disclosed_this_turn);
    out += line;
  }
  return out;
}

}  // namespace Tools
