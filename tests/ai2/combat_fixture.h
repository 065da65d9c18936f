// Fixture of the combat search's tests: a game on a small map with own-unit
// records whose desirability tables a case writes as a function of the hex.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai2/tactic/ai2tacticrecords.h"
#include "lib/gamebuilder.h"
#include "precalc_fixture.h"
#include "rules/board/logicmap.h"
#include "rules/game/history.h"
#include "rules/game/movecmds.h"

namespace ai2test {

// W x H hexes of one terrain character (as GridMap reads it), all country 1.
inline Tools::MapDesc PlainMap(int width, int height, char terrain = '.') {
  return GridMap(std::vector<std::string>(height, std::string(width, terrain)),
                 std::vector<std::string>(height, std::string(width, '1')));
}

// Desirability: higher nearer the goal, ten points per hex.
inline std::function<double(XPOS)> Towards(XPOS goal) {
  return [goal](XPOS p) { return -10.0 * XLogicMap::GetDistance(p, goal); };
}

struct CombatBoard {
  explicit CombatBoard(const Tools::MapDesc& map) : game(BuildGame(map)) {
    prohibited.resize(Map()->GetWidth(), Map()->GetHeight());
  }
  XLogicMap* Map() const { return game->logic_map; }

  // Places a unit and adds its record (step 0, its movement points) with a
  // desirability table written by `des`; returns the record index.
  int Add(UNIT_TYPE type, XPOS at, const std::function<double(XPOS)>& des,
          COLOR color = COLOR_NONE) {
    XUnit* unit = Tools::PlaceUnit(*game, type, at, color);
    EXPECT_TRUE(unit) << "no unit at " << at.x << "," << at.y;
    auto table = std::make_unique<myTable<double>>(Map()->GetWidth(), Map()->GetHeight());
    for (int x = 0; x < table->GetWidth(); ++x)
      for (int y = 0; y < table->GetHeight(); ++y) (*table)(x, y) = des(XPOS(x, y));
    ai2TacticMyUnit r;
    r.unit = unit;
    r.path[0] = at;
    r.mp[0] = unit ? unit->GetMP(0) : 0;
    r.des = table.get();
    tables.push_back(std::move(table));
    records.push_back(r);
    return static_cast<int>(records.size()) - 1;
  }
  myVector<ai2TacticMyUnit> Records() const {
    myVector<ai2TacticMyUnit> v(static_cast<int>(records.size()));
    for (int i = 0; i < v.GetSize(); ++i) v[i] = records[i];
    return v;
  }
  // The move commands of this turn: (unit id, from, to) in history order.
  struct Move {
    uint32_t uid;
    XPOS from, to;
    bool operator==(const Move&) const = default;
  };
  std::vector<Move> Moves() const {
    std::vector<Move> out;
    for (XBasicCmd* c : game->turn_history->hlist)
      if (auto* m = dynamic_cast<XMoveCmd*>(c)) out.push_back({m->uid, m->from, m->to});
    return out;
  }

  std::unique_ptr<XGameData> game;
  std::vector<std::unique_ptr<myTable<double>>> tables;
  std::vector<ai2TacticMyUnit> records;
  myTable<bool> prohibited;
};

}  // namespace ai2test
