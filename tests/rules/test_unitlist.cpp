// The unit list and its stored form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/settings/prefs.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/data/stream.h"
#include "rules/stream_bytes.h"
#include "scratch_dir.h"
#include "test_unit_support.h"

using namespace Windows;

namespace {

// Checks how the unit list stores, restores, finds and removes units, and how it clears out the
// dead. Each test wires a map, a list and a fake side together in a Game and fills it with units;
// the checks look at the list and at the map cells, because the two must agree on who stands
// where. Stored bytes come either from the list's own Store or from StoredList, which writes loose
// units that belong to no game. Load puts such bytes into a stream and rewinds it, since Restore
// reads from the current position.
void Load(XMemoryStream& s, const std::vector<uint8_t>& bytes) {
  s.Clear();
  if (!bytes.empty()) s.Write(bytes.data(), static_cast<int>(bytes.size()));
  s.Seek(0, XSEEK_BEGIN);
}

// One game state: a 16 x 16 land map, its unit list and a side.
struct Game {
  Game() : map(16, 16) {
    fake.map = &map;
    fake.units = &units;
    units.pGameData = &fake;
  }
  // Destroy clears the cells its units stand on, so it runs here, while the map and the fake side
  // still exist, before the members are torn down.
  ~Game() { units.Destroy(); }

  XUnit* Place(UNIT_TYPE t, uint32_t id, int x, int y) {
    auto* u = new XUnit(XUnit::Get(t), id, &fake, false);
    units.Add(u);
    // ChangePos enters the unit in the map cell as well; writing pos alone would leave the map
    // unaware of it.
    u->ChangePos(x, y);
    return u;
  }

  XLogicMap map;
  unittest::FakeGame fake;
  XUnitList units;
};

// A RED tank, a transport with a bot inside, a plane and a city.
void Populate(Game& g) {
  g.Place(U_TANK_A, 1, 2, 2);
  XUnit* lt = g.Place(U_LTRANSP_A, 2, 4, 4);
  XUnit* bot = g.Place(U_LBOT_A, 3, 6, 6);
  // The bot leaves (6, 6) and shares its host's hex (4, 4) from here on, which the restore test
  // checks on the rebuilt copy.
  bot->GoIn(lt);
  XUnit* plane = g.Place(U_FIGHTER, 8193, 8, 8);
  plane->hp = 0;
  auto* city = new XUnit(XUnit::Get(U_CITY), 13256u, &g.fake, false);
  // A plain write to pos keeps the city out of the map, so GetUnit(10, 10) has to stay null after
  // a restore.
  city->pos = XPOS(10, 10);
  g.units.Add(city);
}

TEST(UnitList, EmptyListStoresFourZeroBytes) {
  Game g;
  XMemoryStream s;
  ASSERT_EQ(g.units.Store(&s), 1);
  EXPECT_EQ(testenv::StreamBytes(s), std::vector<uint8_t>({0, 0, 0, 0}));
  s.Seek(0, XSEEK_BEGIN);
  // A count of zero is a valid list, so Restore reports success with 1 and adds nothing.
  EXPECT_EQ(g.units.Restore(&s), 1);
  EXPECT_EQ(g.units.GetCount(), 0);
}

TEST(UnitList, StoreWritesCountThenIdAndRecordPerUnit) {
  Game g;
  g.Place(U_TANK, 4, 2, 2);
  g.Place(U_HBOT, 4097, 4, 4);
  XMemoryStream s;
  g.units.Store(&s);
  const std::vector<uint8_t> b = testenv::StreamBytes(s);
  // The count takes 4 bytes and each unit a 4-byte id plus a 108-byte record: 4 + 2 * (4 + 108) =
  // 228. The second entry therefore starts at 4 + 112 = 116.
  ASSERT_EQ(b.size(), 228u);
  EXPECT_EQ(GetLE<uint32_t>(b.data()), 2u);
  EXPECT_EQ(GetLE<uint32_t>(b.data() + 4), 4u);
  EXPECT_EQ(GetLE<uint32_t>(b.data() + 8 + 4), 4u);  // the record's own id
  EXPECT_EQ(GetLE<uint32_t>(b.data() + 116), 4097u);
  EXPECT_EQ(GetLE<uint32_t>(b.data() + 116 + 4 + 4), 4097u);
}

TEST(UnitList, RestoreRebuildsListAndMapByteForByte) {
  Game a;
  Populate(a);
  XMemoryStream s;
  a.units.Store(&s);
  const std::vector<uint8_t> stored = testenv::StreamBytes(s);

  Game b;
  s.Seek(0, XSEEK_BEGIN);
  ASSERT_EQ(b.units.Restore(&s), 1);
  ASSERT_EQ(b.units.GetCount(), 5);
  XMemoryStream again;
  b.units.Store(&again);
  // Storing the rebuilt list again must give the same bytes, which covers the order of the units
  // and each stored field without naming them.
  EXPECT_EQ(testenv::StreamBytes(again), stored);

  // Units on the map are entered; passengers, and cities are not.
  EXPECT_EQ(b.map.GetUnit(2, 2), b.units.Find(1));
  EXPECT_EQ(b.map.GetUnit(4, 4), b.units.Find(2));
  EXPECT_EQ(b.map.GetUnit(8, 8), b.units.Find(8193));
  EXPECT_EQ(b.map.GetUnit(10, 10), nullptr);
  EXPECT_TRUE(b.units.Find(3)->IsInside());
  EXPECT_EQ(b.units.Find(3)->GetPos(), XPOS(4, 4));
  // The game pointer has to be that of the list doing the reading, not of the game that stored the
  // units.
  for (XUnit* u : b.units.units) EXPECT_EQ(u->pGameData, &b.fake);

  // Destroying clears every cell the units stood on.
  b.units.Destroy();
  EXPECT_EQ(b.units.GetCount(), 0);
  EXPECT_EQ(b.map.GetUnit(2, 2), nullptr);
  EXPECT_EQ(b.map.GetUnit(4, 4), nullptr);
  EXPECT_EQ(b.map.GetUnit(8, 8), nullptr);
}

TEST(UnitList, RestoreAppendsBehindUnitsAlreadyThere) {
  Game a;
  a.Place(U_TANK, 7, 2, 2);
  a.Place(U_TANK, 8, 4, 4);
  XMemoryStream s;
  a.units.Store(&s);

  Game b;
  auto* older = new XUnit(XUnit::Get(U_BSHIP), 7u, &b.fake, false);  // not on the map
  b.units.Add(older);
  s.Seek(0, XSEEK_BEGIN);
  ASSERT_EQ(b.units.Restore(&s), 1);
  ASSERT_EQ(b.units.GetCount(), 3);
  EXPECT_EQ(b.units.units.front(), older);
  // Id 7 is now in the list twice. Find and GetIterator search from the front and meet the older
  // ship; GetRIterator searches from the back and meets the restored tank.
  EXPECT_EQ(b.units.Find(7), older);
  EXPECT_EQ(*b.units.GetIterator(7), older);
  EXPECT_EQ((*b.units.GetRIterator(7))->GetType(), U_TANK);
  EXPECT_EQ(b.units.GetIterator(99), b.units.units.end());
  EXPECT_EQ(b.units.GetRIterator(99), b.units.units.rend());
}

// A stored list of the given units, each written as (id, record).
std::vector<uint8_t> StoredList(const std::vector<XUnit*>& list) {
  XMemoryStream s;
  WriteLE<uint32_t>(&s, static_cast<uint32_t>(list.size()));
  for (XUnit* u : list) {
    // The id goes out twice, once here and once inside the record, just as the list's own Store
    // does it.
    WriteLE<uint32_t>(&s, u->id);
    u->Store(&s);
  }
  return testenv::StreamBytes(s);
}

TEST(UnitList, BadStoredListsRestoreNothing) {
  XUnit tank(XUnit::Get(U_TANK), 1u, nullptr, false);
  tank.pos = XPOS(2, 2);
  XUnit ship(XUnit::Get(U_NTRANSP), 2u, nullptr, false);
  ship.pos = XPOS(4, 4);
  XUnit other(XUnit::Get(U_NTRANSP), 3u, nullptr, false);
  other.pos = XPOS(6, 6);
  XUnit same_hex(XUnit::Get(U_TANK), 4u, nullptr, false);
  same_hex.pos = XPOS(2, 2);
  XUnit on_taken(XUnit::Get(U_TANK), 5u, nullptr, false);
  on_taken.pos = XPOS(12, 12);  // where the game already has a unit

  const std::vector<uint8_t> good = StoredList({&tank, &ship});

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Each case must fail as a whole: Restore returns 0 and neither the list nor the map keeps a
  // unit from the stored bytes, even when the first record is good.
  std::vector<Case> cases;
  cases.push_back({"count cut short", {2, 0}});
  cases.push_back({"record cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  cases.push_back({"id word cut short", std::vector<uint8_t>(good.begin(), good.begin() + 114)});
  {
    std::vector<uint8_t> b = good;
    ASSERT_GE(b.size(), 124u);
    // The second entry's record starts at 116 + 4, behind its id word, and opens with the type.
    // Types run from 0 to 28, so 29 is the first one outside the table.
    PutLE<uint32_t>(b.data() + 116 + 4, 29);  // second record's type
    cases.push_back({"type 29", b});
  }
  {
    std::vector<uint8_t> b = good;
    // Two records follow a count of 3, so the stream ends where the third entry should begin.
    PutLE<uint32_t>(b.data(), 3);
    cases.push_back({"count larger than the records", b});
  }
  {
    std::vector<uint8_t> b = good;
    PutLE<uint32_t>(b.data(), 0xFFFFFFFFu);
    cases.push_back({"absurd count", b});
  }
  {
    ship.passengers[0] = 3;
    other.passengers[0] = 2;
    cases.push_back({"two ships carry each other", StoredList({&tank, &ship, &other})});
    // StoredList has already turned the units into bytes, so clearing the links changes no earlier
    // case and keeps them out of the later ones.
    ship.passengers[0] = other.passengers[0] = 0;
  }
  {
    ship.passengers[0] = 9;  // unit 9 is already in the game and carries 2
    cases.push_back({"cycle through a unit already there", StoredList({&ship})});
    ship.passengers[0] = 0;
  }
  {
    ship.passengers[0] = 1;  // the tank is not inside
    cases.push_back({"passenger standing on the map", StoredList({&tank, &ship})});
    ship.passengers[0] = 0;
  }
  cases.push_back({"two units on one hex", StoredList({&tank, &same_hex})});
  cases.push_back({"unit on a taken hex", StoredList({&tank, &on_taken})});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g;
    XUnit* there = g.Place(U_NTRANSP, 9, 12, 12);
    // Gives every case a unit 9 that names 2 as its passenger. With the stored ship 2 naming 9,
    // the chain runs 9, 2, 9 and never ends.
    there->passengers[0] = 2;
    unittest::LogCapture log;
    XMemoryStream s;
    Load(s, c.bytes);
    EXPECT_EQ(g.units.Restore(&s), 0);
    EXPECT_EQ(g.units.GetCount(), 1);
    EXPECT_EQ(g.map.GetUnit(12, 12), there);
    EXPECT_EQ(g.map.GetUnit(2, 2), nullptr);
    EXPECT_EQ(g.map.GetUnit(4, 4), nullptr);
    if (c.bytes.size() >= 4) {  // a missing count is silent
      EXPECT_FALSE(log.Lines().empty());
    }
    // No unit 2 was ever added, so the link is cleared before g destroys its units.
    there->passengers[0] = 0;
  }
}

TEST(UnitList, TakenHexReportsTheAssertion) {
  Game g;
  g.Place(U_TANK, 9, 2, 2);
  XUnit tank(XUnit::Get(U_TANK), 1u, nullptr, false);
  tank.pos = XPOS(2, 2);
  XMemoryStream s;
  Load(s, StoredList({&tank}));
  unittest::LogCapture log;
  EXPECT_EQ(g.units.Restore(&s), 0);
  // The log carries the condition as it is spelled in the source, blanks included, so rewording
  // that assertion breaks this check.
  EXPECT_TRUE(
      log.Contains("!pGameData->logic_map->GetUnit( pUnit->GetPos().x, pUnit->GetPos().y )"));
}

TEST(UnitList, UnitsOffTheMapAndInsideMayShareAHex) {
  // Passengers share their host's hex, cities stand on theirs unentered, and
  // positions outside the map are never entered.
  XUnit ship(XUnit::Get(U_NTRANSP), 1u, nullptr, false);
  ship.pos = XPOS(4, 4);
  ship.passengers[0] = 2;
  XUnit bot(XUnit::Get(U_LBOT), 2u, nullptr, false);
  bot.pos = XPOS(4, 4);
  // The link is kept on both sides: the ship lists 2 as passenger, and the bot names 1 as host and
  // counts as inside.
  bot.inside = 1;
  bot.host = 1;
  XUnit city(XUnit::Get(U_CITY), 13000u, nullptr, false);
  city.pos = XPOS(4, 4);
  XUnit far1(XUnit::Get(U_TANK), 3u, nullptr, false);
  far1.pos = XPOS(-1, -1);
  XUnit far2(XUnit::Get(U_TANK), 4u, nullptr, false);
  far2.pos = XPOS(-1, -1);

  Game g;
  XMemoryStream s;
  Load(s, StoredList({&ship, &bot, &city, &far1, &far2}));
  ASSERT_EQ(g.units.Restore(&s), 1);
  EXPECT_EQ(g.units.GetCount(), 5);
  // Only the ship holds the cell, although three units have the position (4, 4).
  EXPECT_EQ(g.map.GetUnit(4, 4), g.units.Find(1));
}

TEST(UnitList, FindRemoveAddAndColours) {
  Game g;
  XUnit* a = g.Place(U_TANK_A, 1, 2, 2);
  XUnit* b = g.Place(U_TANK, 4097, 4, 4);
  XUnit* c = g.Place(U_LBOT_A, 2, 6, 6);
  auto* zero = new XUnit(XUnit::Get(U_TANK), 0u, &g.fake, false);
  g.units.Add(zero);

  // Id 0 stands for no unit, so Find returns null even though a unit with that id is in the list.
  EXPECT_EQ(g.units.Find(0), nullptr);
  EXPECT_EQ(g.units.Find(4097), b);

  // Id 0 falls in the RED range.
  XUnitList::List found;
  g.units.GetUnits(found, RED);
  EXPECT_EQ(found, XUnitList::List({a, c, zero}));
  // GetUnits appends to the vector and does not clear it, so GREEN's b lands behind the three RED
  // units found before.
  g.units.GetUnits(found, GREEN);
  EXPECT_EQ(found, XUnitList::List({a, c, zero, b}));

  EXPECT_EQ(g.units.Remove(555), nullptr);
  EXPECT_EQ(g.units.GetCount(), 4);
  EXPECT_EQ(g.units.Remove(2), c);
  EXPECT_EQ(g.units.GetCount(), 3);
  EXPECT_EQ(g.map.GetUnit(6, 6), c);  // taken out, not deleted
  // Remove passed ownership back to the test. The map cell kept its pointer until now; deleting
  // the unit is what frees it.
  delete c;
  EXPECT_EQ(g.map.GetUnit(6, 6), nullptr);

  unittest::LogCapture log;
  g.units.Add(nullptr);
  EXPECT_EQ(g.units.GetCount(), 3);
  EXPECT_TRUE(log.Contains("[assert] unit ("));
}

TEST(UnitList, RemoveDeadByKindOfUnit) {
  struct Case {
    UNIT_TYPE type;
    int hp;
    bool inside;
    bool dead;
    bool shown;
  };
  // Ordinary units die at 0 hit points or below, planes and cities only below 0. A display order
  // is due only for a dead unit that is not inside another and is neither a plane nor a city.
  const Case cases[] = {
      {U_TANK, 0, false, true, true},        {U_TANK, 1, false, false, false},
      {U_TANK, -3, true, true, false},       {U_FIGHTER, 0, false, false, false},
      {U_FIGHTER_A, -1, false, true, false}, {U_CITY, 0, false, false, false},
      {U_CITY, -1, false, true, false},      {U_REPAIRER, 0, false, true, true},
  };
  for (bool show : {true, false}) {
    Game g;
    std::vector<XUnit*> made;
    uint32_t id = 1;
    for (const Case& c : cases) {
      auto* u = new XUnit(XUnit::Get(c.type), id++, &g.fake, false);
      u->hp = c.hp;
      u->inside = c.inside;
      // id was already raised when the unit was made, so unit 1 stands at x = 2 * 2 = 4, the cell
      // checked at the end.
      if (!c.inside && c.type != U_CITY) u->ChangePos(static_cast<int>(2 * id), 0);
      g.units.Add(u);
      made.push_back(u);
    }
    unittest::DebugGameLog debug;
    unittest::LogCapture log;
    // The debug level, the log capture and the screen recorder must all be in place before
    // RemoveDead runs, or its lines and orders would be lost.
    unittest::ScreenRecorder screen;
    g.units.RemoveDead(show);

    std::vector<uint32_t> shown;
    for (const COMMAND_DATA& cmd : screen.Orders()) {
      EXPECT_EQ(cmd.code, 4u);
      EXPECT_EQ(cmd.amount, 1.0f);
      EXPECT_EQ(cmd.id2, 0u);
      shown.push_back(cmd.id);
    }
    std::vector<uint32_t> want_shown;
    int alive = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      const uint32_t uid = static_cast<uint32_t>(i + 1);
      SCOPED_TRACE(uid);
      EXPECT_EQ(g.units.Find(uid) != nullptr, !c.dead);
      if (!c.dead) ++alive;
      if (c.dead && c.shown && show) want_shown.push_back(uid);
      const std::string line = std::string("\t\t\t\t\tDEAD: ") + XUnit::Get(c.type)->name + " (" +
                               std::to_string(uid) + ")";
      EXPECT_EQ(log.Contains(line), c.dead);
    }
    EXPECT_EQ(g.units.GetCount(), alive);
    // Compares the order too: display orders come in list order, and none at all when show is
    // false.
    EXPECT_EQ(shown, want_shown);
    // The dead tank's cell is free again.
    EXPECT_EQ(g.map.GetUnit(4, 0), nullptr);
  }
}

TEST(UnitList, RemoveDeadPassesOverNullEntries) {
  Game g;
  // Goes past Add, which refuses null, to get such an entry into the list.
  g.units.units.push_back(nullptr);
  g.Place(U_TANK, 1, 2, 2)->hp = 0;
  unittest::LogCapture log;
  g.units.RemoveDead(false);
  // The sweep reports the null entry, leaves it in place and still removes the dead tank behind
  // it.
  EXPECT_EQ(g.units.GetCount(), 1);
  EXPECT_TRUE(log.Contains("[assert] pUnit ("));
  // The null entry is dropped by hand before g's destructor calls Destroy.
  g.units.units.clear();
}

}  // namespace
