// Map files: the container's header, the logic part and the country list
// behind it, the text descriptions, the generator and `tessarch-tool mkmap`.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lib/mapgen.h"
#include "lib/mapwriter.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/mapfile.h"
#include "rules/data/helpers.h"
#include "rules/data/stream.h"
#include "rules/scratch_dir.h"
#include "test_unit_support.h"

using namespace Windows;

namespace {

// Rows list hexes only, so the n-th character of row y stands for x = 2n + (y & 1): in row 3, 'b'
// is at n = 1, which makes it hex (3, 3) with terrain 11. Country A owns (3, 1), (2, 2) and (4,
// 2), and B owns (5, 1), (5, 3) and (4, 4). Several tests below check these exact hexes, so a
// change here must be carried over to them.
const char kSmallMap[] = R"(# two countries on an island
size 8 6
country A 1 "Arcadia" econ 0 capital 2 2
country B 2 "St. Brea" econ 2 capital 5 3   # comment after a line
terrain
~~~~        # hexes only: row 0 has x = 0, 2, 4, 6
 ~22~       # row 1 has x = 1, 3, 5, 7
~226
 2b2~
~~2~
 ~~~~
owners
....
 .AB.
.AA.
 ..B.
..B.
 ....
)";

// Uses EXPECT because ASSERT needs a void function. On bad text the failure is recorded and the
// caller still gets whatever was parsed so far.
Tools::MapDesc Parse(const std::string& text) {
  Tools::MapDesc d;
  std::string error;
  EXPECT_TRUE(Tools::ParseMapText(text, &d, &error)) << error;
  return d;
}

// Loads a whole map file's logic part and country list through the container.
bool LoadMapFile(const char* name, XLogicMap& map, XCountryList& list) {
  XMap file;
  // The name is bare: a file written as "maps/big.map" is loaded as "big.map", with the folder
  // above "maps" entered through InFolder first.
  if (!file.Assign(name)) return false;
  std::unique_ptr<XStream> s(file.GetLogicMapStream());
  // The order matters: the country list lies directly behind the cells, and Load leaves the stream
  // at its start. If Load fails, && skips Restore, which would otherwise read from the wrong
  // place.
  const bool ok = map.Load(s.get()) && list.Restore(s.get());
  file.Release();
  return ok;
}

// Every hex of the map has the described terrain and owner (none on
// terrains 5 and 11).
void ExpectHexesAsDescribed(const XLogicMap& map, const Tools::MapDesc& d,
                            const std::string& what) {
  // The sizes come first because the loops below index the map by the description's sizes. A
  // failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(map.GetWidth(), d.width) << what;
  ASSERT_EQ(map.GetHeight(), d.height) << what;
  for (int y = 0; y < d.height; ++y)
    for (int x = (y & 1); x < d.width; x += 2) {
      const uint32_t t = d.Terrain(x, y);
      ASSERT_EQ(map.GetTerrain(x, y), t) << what << " " << x << "," << y;
      // On terrains 5 and 11 the expected owner is 0 whatever the description holds, since those
      // terrains cannot carry one.
      ASSERT_EQ(map.GetCountry(x, y), t == 5 || t == 11 ? 0u : d.Country(x, y))
          << what << " " << x << "," << y;
    }
}

TEST(MapText, ParsesHexRowsAndCountries) {
  const Tools::MapDesc d = Parse(kSmallMap);
  EXPECT_EQ(d.width, 8);
  EXPECT_EQ(d.height, 6);
  EXPECT_EQ(d.Terrain(3, 1), 2u);
  EXPECT_EQ(d.Terrain(6, 2), 6u);
  EXPECT_EQ(d.Terrain(3, 3), 11u);
  EXPECT_EQ(d.Terrain(1, 0), 1u);  // not a hex, not listed: the sea
  EXPECT_EQ(d.Country(3, 1), 1u);
  EXPECT_EQ(d.Country(5, 3), 2u);
  EXPECT_EQ(d.Country(3, 3), 0u);
  ASSERT_EQ(d.countries.size(), 2u);
  EXPECT_EQ(d.countries[1].name, "St. Brea");
  EXPECT_EQ(d.countries[0].capital, XPOS(2, 2));
}

TEST(MapText, RefusesBadDescriptions) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Each text is meant to fail for one reason, paired with a fragment of its message. Rows here
  // spell out all 4 cells of the width, unlike the hexes-only rows of kSmallMap; "222" fits
  // neither form, as it is not 4 cells and not 2 hexes. In the case with the capital at (1, 0),
  // that cell has owner A, yet 1 and 0 differ in parity, so it is no hex.
  const Case cases[] = {
      {"terrain\n", "'size' must come first"},
      {"size 0 4\n", "size WIDTH HEIGHT"},
      {"size 1025 4\n", "size WIDTH HEIGHT"},
      {"size 4 2\nterrain\n2222\n", "'terrain' needs 2 rows"},
      {"size 4 2\nterrain\n222\n2222\n", "terrain row 0"},
      {"size 4 2\nterrain\n22x2\n2222\n", "unknown terrain 'x'"},
      {"size 4 2\nterrain\n2222\n2222\nowners\n.Z..\n....\n", "no country has character 'Z'"},
      {"size 4 2\ncountry A 1 \"A\" econ 0 capital 2 0\nterrain\n2222\n2222\nowners\nA...\n....\n",
       "capital hex is not its own"},
      {"size 4 2\ncountry A 1 \"A\" econ 0 capital 1 0\nterrain\n2222\n2222\nowners\nAA..\n....\n",
       "is not a hex of the map"},
      {"size 4 2\ncountry A 1 \"A\" econ 0 capital 0 0\nterrain\n5222\n2222\nowners\nA...\n....\n",
       "terrains 5 and 11 belong to no country"},
      {"size 4 2\ncountry A 255 \"A\" econ 0 capital 0 0\n", "country CHAR ID"},
      {"size 4 2\ncountry A 1 \"A\" econ 0 capital 0 0 2 0\n", "a capital is one hex"},
      {"size 4 2\ncountry A 1 \"A\" econ 3 capital 0 0\n", "country CHAR ID"},
      {"size 4 2\ncountry A 1 \"A very long country name\" econ 0 capital 0 0\nterrain\n"
       "2222\n2222\nowners\nA...\n....\n",
       "name must be 1 to 19 bytes"},
      {"size 4 2\ncountry A 1 \"A\" econ 0 capital 0 0\ncountry B 1 \"B\" econ 0 capital 2 0\n"
       "terrain\n2222\n2222\nowners\nA.B.\n....\n",
       "given twice"},
      {"size 4 2\ncountry A 1 \"A econ 0 capital 0 0\n", "unclosed double quote"},
      {"size 4 2\nlakes\n", "unknown keyword 'lakes'"},
  };
  for (const Case& c : cases) {
    // A new description and error string for each case, so a message left by an earlier case
    // cannot satisfy the search below.
    Tools::MapDesc d;
    std::string error;
    EXPECT_FALSE(Tools::ParseMapText(c.text, &d, &error)) << c.text;
    // Looks for the fragment anywhere in the message, so text around it, such as a position, may
    // change freely.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(MapText, FormatReadsBackTheSameMap) {
  Tools::MapGenParams p;
  p.width = 40;
  p.height = 30;
  p.countries = 9;
  p.seed = 5;
  Tools::MapDesc d;
  std::string error;
  ASSERT_TRUE(Tools::GenerateMap(p, &d, &error)) << error;
  std::string text;
  ASSERT_TRUE(Tools::FormatMapText(d, &text, &error)) << error;
  const Tools::MapDesc back = Parse(text);
  // Compares the whole arrays, so cells that are not hexes must come back equal too.
  EXPECT_EQ(back.terrain, d.terrain);
  EXPECT_EQ(back.country, d.country);
  // Must stop the test on a mismatch, because the loop below indexes both lists with one counter.
  ASSERT_EQ(back.countries.size(), d.countries.size());
  for (size_t i = 0; i < d.countries.size(); ++i) {
    EXPECT_EQ(back.countries[i].id, d.countries[i].id);
    EXPECT_EQ(back.countries[i].name, d.countries[i].name);
    EXPECT_EQ(back.countries[i].capital, d.countries[i].capital);
  }
}

// Every demo map description reads and becomes a map that loads.
TEST(MapText, DemoMapsLoad) {
  const std::filesystem::path demo = std::filesystem::path(TESSARCH_DEMO_DIR) / "maps";
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(demo)) {
    if (entry.path().extension() != ".txt") continue;
    ++seen;
    const auto text = ScratchDir::ReadAll(entry.path().string());
    Tools::MapDesc d;
    std::string error;
    ASSERT_TRUE(Tools::ParseMapText(std::string(text.begin(), text.end()), &d, &error))
        << entry.path() << ": " << error;
    Tools::Bytes file;
    ASSERT_TRUE(Tools::BuildMapFile(d, &file, &error, true)) << error;
    EXPECT_TRUE(Tools::MapFilePassesCheck(file)) << entry.path();
    // The header is a row of 4-byte little-endian words, so word H_LOGIC starts at byte 4 *
    // H_LOGIC; the word holds the logic part's offset from the start of the file.
    const uint32_t logic = GetLE<uint32_t>(file.data() + 4 * XMap::H_LOGIC);
    XMemoryStream s;
    // Copies everything from the logic part to the end of the file, so the 3D part comes along
    // behind it. The two loaders read from the front and stop after the country list.
    s.Write(file.data() + logic, static_cast<int>(file.size() - logic));
    s.Seek(0, XSEEK_BEGIN);
    // The 1 by 1 size is a placeholder; Load replaces it with the size stored in the stream.
    XLogicMap map(1, 1);
    XCountryList list;
    ASSERT_TRUE(map.Load(&s)) << entry.path();
    ASSERT_EQ(list.Restore(&s), 1) << entry.path();
    EXPECT_EQ(list.GetCountryCount(), static_cast<int>(d.countries.size()));
    ExpectHexesAsDescribed(map, d, entry.path().string());
  }
  // Without a minimum count, an empty folder would let the test pass with nothing checked.
  EXPECT_GE(seen, 2);
}

// Each country of the list has a capital of one hex, its own.
void ExpectOneHexCapitals(const XLogicMap& map, const XCountryList& list, const std::string& what) {
  int countries = 0;
  // Starts at 1 because 0 means "no country" in the hexes. Unused ids give a null pointer and are
  // skipped.
  for (unsigned id = 1; id < XCountryList::SLOTS; ++id) {
    const XCountry* c = list.Get(id);
    if (!c) continue;
    ++countries;
    EXPECT_EQ(c->capital.capital_size, 1) << what << ": " << c->chName;
    const XPOS& hex = c->capital.capital_position[0];
    // A country's slot number in the list is the same id the hexes carry, so the capital's hex
    // must hold the number of the slot being visited.
    EXPECT_EQ(map.GetCountry(hex.x, hex.y), id) << what << ": " << c->chName;
  }
  // Keeps an empty list from passing, since the loop above would then check nothing.
  EXPECT_GT(countries, 0) << what;
}

// Every map the build wrote for the game, and every map the generator makes,
// has one-hex capitals.
TEST(MapFile, EveryBuiltAndGeneratedMapHasOneHexCapitals) {
  const std::filesystem::path resources(TESSARCH_RESOURCES_DIR);
  int built = 0;
  {
    // The inner block ends this InFolder before the scratch folder is entered below, so the two
    // never overlap.
    InFolder in(resources.string());
    for (const auto& entry : std::filesystem::directory_iterator(resources / "maps")) {
      if (entry.path().extension() != ".map") continue;
      ++built;
      const std::string name = entry.path().filename().string();
      XLogicMap map(1, 1);
      XCountryList list;
      ASSERT_TRUE(LoadMapFile(name.c_str(), map, list)) << name;
      ExpectOneHexCapitals(map, list, name);
    }
  }
  EXPECT_GE(built, 3);

  ScratchDir dir;
  InFolder in(dir.path());
  for (const Tools::MapGenParams& p :
       {Tools::MapGenParams{}, Tools::MapGenParams{16, 16, 60, 10, 3},
        Tools::MapGenParams{128, 96, 30, 60, 77}}) {
    Tools::MapDesc d;
    std::string error;
    ASSERT_TRUE(Tools::GenerateMap(p, &d, &error)) << error;
    // Each round writes the same file name again, so the load below must see the map of this round
    // and not the one before.
    ASSERT_TRUE(Tools::WriteMapFile(d, "maps/generated.map", &error)) << error;
    XLogicMap map(1, 1);
    XCountryList list;
    ASSERT_TRUE(LoadMapFile("generated.map", map, list));
    ExpectOneHexCapitals(map, list, "seed " + std::to_string(p.seed));
  }
}

TEST(MapGen, SameSeedSameMapAndParametersChecked) {
  Tools::MapGenParams p;
  p.seed = 42;
  Tools::MapDesc a, b, c;
  std::string error;
  ASSERT_TRUE(Tools::GenerateMap(p, &a, &error));
  ASSERT_TRUE(Tools::GenerateMap(p, &b, &error));
  p.seed = 43;
  ASSERT_TRUE(Tools::GenerateMap(p, &c, &error));
  // Equal results from two runs show that the generator keeps no state between calls; the third
  // map, from seed 43, shows that the seed has an effect.
  EXPECT_EQ(a.terrain, b.terrain);
  EXPECT_EQ(a.country, b.country);
  EXPECT_NE(a.terrain, c.terrain);

  // Each row spoils one value of the valid set 64, 64, 8, 45, 1, mostly by one step past a limit:
  // 15 and 513 are refused as sizes where the next test accepts 16 and 512, and 1 and 61 countries
  // are refused where it accepts 2 and 60.
  const Tools::MapGenParams bad[] = {
      {15, 64, 8, 45, 1},  {64, 513, 8, 45, 1}, {64, 64, 1, 45, 1},
      {64, 64, 61, 45, 1}, {64, 64, 8, 5, 1},
  };
  // Reusing a as the output is harmless here, since the comparisons that need it are done.
  for (const auto& q : bad) EXPECT_FALSE(Tools::GenerateMap(q, &a, &error));
}

TEST(MapGen, ExtremesHaveEveryCountryAndSeaAndLand) {
  // The tightest case is the first: 16 by 16 cells hold only 128 hexes, and 60 countries must each
  // get at least one while some sea remains.
  const Tools::MapGenParams cases[] = {
      {16, 16, 60, 10, 3}, {16, 16, 2, 90, 4}, {512, 512, 60, 45, 5}, {16, 512, 30, 30, 6}};
  for (const auto& p : cases) {
    Tools::MapDesc d;
    std::string error;
    ASSERT_TRUE(Tools::GenerateMap(p, &d, &error)) << error;
    EXPECT_EQ(static_cast<int>(d.countries.size()), p.countries);
    size_t sea = 0, land = 0;
    // Slot 0 counts the hexes without an owner, hence the extra element. The indexing below relies
    // on the generator numbering its countries from 1 up to p.countries without gaps.
    std::vector<int> owned(p.countries + 1, 0);
    for (int y = 0; y < d.height; ++y)
      for (int x = (y & 1); x < d.width; x += 2) {
        (d.Terrain(x, y) == 1 ? sea : land)++;
        ++owned[d.Country(x, y)];
      }
    EXPECT_GT(sea, 0u);
    EXPECT_GT(land, 0u);
    for (int id = 1; id <= p.countries; ++id) EXPECT_GT(owned[id], 0) << id;
  }
}

TEST(MapFile, GeneratedMapRoundTripsThroughWriteAndLoad) {
  ScratchDir dir;
  InFolder in(dir.path());
  Tools::MapGenParams p;
  p.width = 256;
  p.height = 256;
  p.countries = 40;
  p.seed = 2024;
  Tools::MapDesc d;
  std::string error;
  ASSERT_TRUE(Tools::GenerateMap(p, &d, &error)) << error;
  ASSERT_TRUE(Tools::WriteMapFile(d, "maps/big.map", &error)) << error;

  XLogicMap map(1, 1);
  XCountryList list;
  ASSERT_TRUE(LoadMapFile("big.map", map, list));
  ExpectHexesAsDescribed(map, d, "big.map");
  // Only cells that are never hexes, inside the checked bytes, differ.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // This accessor is used because the loop also visits cells that are not hexes.
      const HEX& cell = map.GetCellNOVALIDCHECK(x, y);
      if (cell.terrain == d.Terrain(x, y) && cell.country == d.Country(x, y)) continue;
      // The exclusive or of the coordinates is odd just where their parities differ, as at (1, 0).
      // A changed cell that is a hex would give 0 and fail.
      EXPECT_EQ((x ^ y) & 1, 1) << x << "," << y;
      // The cell's byte offset in the logic part: 8 bytes for height and width, then 8 bytes a
      // cell, row by row. Cell (3, 2) of this 256-wide map starts at 8 + 8 * (3 + 512) = 4128.
      EXPECT_LT(8 + 8 * (x + 256 * y), XMap::LOGIC_CHECK_BYTES) << x << "," << y;
    }
  XMap file;
  // A new container is needed because LoadMapFile releases its own before it returns.
  ASSERT_EQ(file.Assign("big.map"), 1);
  EXPECT_TRUE(file.CheckLogicSum());
  ASSERT_EQ(list.GetCountryCount(), 40);
  for (const auto& c : d.countries) {
    const XCountry* got = list.Get(c.id);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got->chName, c.name.c_str());
    EXPECT_EQ(got->econ, c.econ);
    // The description gives only the econ class; the amounts come from the Money table entry of
    // that class.
    EXPECT_EQ(got->am.amTotalRevenue, XCountry::Money[c.econ].amTotalRevenue);
    EXPECT_EQ(got->capital.capital_size, 1);
    EXPECT_EQ(got->capital.capital_position[0], c.capital);
    EXPECT_TRUE(got->IsCapital(c.capital.x, c.capital.y));
  }

  // The country list alone, read from the map file.
  XCountryList only;
  ASSERT_EQ(only.RestoreFromMap("big.map"), 1);
  EXPECT_EQ(only.GetCountryCount(), 40);
}

TEST(MapFile, MkmapWritesAMapThatLoads) {
#ifndef TESSARCH_TOOL_PATH
  GTEST_SKIP() << "tessarch-tool is not built";
#else
  ScratchDir dir;
  ScratchDir::WriteAll(dir.file("small.txt"),
                       std::vector<unsigned char>(kSmallMap, kSmallMap + sizeof(kSmallMap) - 1));
  // Runs the tool with the given arguments and returns its exit code, or -1 if it could not be
  // started or did not exit normally, a value none of the checks below expects.
  auto run = [&dir](std::vector<std::string> args) {
    std::vector<std::string> all{TESSARCH_TOOL_PATH, "mkmap"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of all, so that vector must not change from here until
    // the spawn is done.
    for (auto& a : all) argv.push_back(a.data());
    // The argument array handed to posix_spawn must end with a null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the tool's standard error to a file, which keeps its messages out of the test's own
    // output. Each run truncates the file, so it holds just the last run's messages.
    posix_spawn_file_actions_addopen(&actions, 2, dir.file("err.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
      int ws = 0;
      // Waiting for the exit also means the written files are complete before the test reads them.
      waitpid(pid, &ws, 0);
      status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return status;
  };
  std::filesystem::create_directories(dir.file("maps"));
  ASSERT_EQ(run({dir.file("small.txt"), dir.file("maps/small.map")}), 0);
  ASSERT_EQ(run({"--generate", "--seed", "3", "--size", "32x20", "--countries", "4", "--text",
                 dir.file("gen.txt"), dir.file("maps/gen.map")}),
            0);
  // Exit code 1 stands for a request that failed, here a missing input or 70 countries; the call
  // without arguments below gives 2.
  EXPECT_EQ(run({dir.file("missing.txt"), dir.file("maps/x.map")}), 1);
  EXPECT_EQ(run({"--generate", "--countries", "70", dir.file("maps/x.map")}), 1);
  EXPECT_EQ(run({}), 2);

  // The file: header, the preview image (a TGA), the logic part with the
  // country list, then the 3D part up to the end.
  const auto bytes = ScratchDir::ReadAll(dir.file("maps/small.map"));
  const uint32_t preview = GetLE<uint32_t>(bytes.data() + 4);
  const uint32_t logic = GetLE<uint32_t>(bytes.data() + 8);
  const uint32_t physic = GetLE<uint32_t>(bytes.data() + 12);
  // The preview follows directly on the header's four words: 4 * 4 = 16.
  EXPECT_EQ(preview, 16u);
  // 18 bytes is the length of a TGA header, so the preview must hold more than that header.
  ASSERT_GT(logic, preview + 18);
  EXPECT_EQ(bytes[preview + 2], 2);  // an uncompressed true-colour TGA
  // All 8 * 6 = 48 cells are stored, hexes or not, at 8 bytes each. With the 8 bytes for the sizes
  // that makes 392; 255 four-byte words add 1020 and two countries at 165 bytes add 330, in total
  // 1742.
  EXPECT_EQ(physic - logic, 8u + 8 * 6 * 8 + 255 * 4 + 2 * 165);
  ASSERT_LT(physic, bytes.size());
  EXPECT_EQ(GetLE<uint32_t>(bytes.data() + logic), 6u);      // height first
  EXPECT_EQ(GetLE<uint32_t>(bytes.data() + logic + 4), 8u);  // then width

  // Entered only now because the loads below use bare names, while the runs above were given paths
  // built with dir.file.
  InFolder in(dir.path());
  XLogicMap map(1, 1);
  XCountryList list;
  ASSERT_TRUE(LoadMapFile("small.map", map, list));
  EXPECT_EQ(map.GetTerrain(3, 3), 11u);
  EXPECT_EQ(map.GetCountry(3, 3), 0u);  // terrain 11 belongs to no country
  EXPECT_EQ(map.GetCountry(4, 2), 1u);
  ASSERT_NE(list.Get(2), nullptr);
  EXPECT_STREQ(list.Get(2)->chName, "St. Brea");
  EXPECT_EQ(list.Get(2)->am.amResources, 40);
  // Init collects each country's hexes by asking the callback for the owner at a position, so it
  // needs the map loaded first. Country 1 then has (3, 1), (2, 2) and (4, 2).
  list.Init(map, [&map](int x, int y) { return map.GetCountry(x, y); });
  EXPECT_EQ(list.Get(1)->land_hexes.size(), 3u);

  XLogicMap gen(1, 1);
  XCountryList genList;
  ASSERT_TRUE(LoadMapFile("gen.map", gen, genList));
  EXPECT_EQ(gen.GetWidth(), 32);
  EXPECT_EQ(genList.GetCountryCount(), 4);
  // The file is read twice, once for the pointer and once for the length. Both temporary buffers
  // live until the end of this statement, so the pointer stays valid while the string is copied.
  const Tools::MapDesc fromText = Parse(
      std::string(reinterpret_cast<const char*>(ScratchDir::ReadAll(dir.file("gen.txt")).data()),
                  ScratchDir::ReadAll(dir.file("gen.txt")).size()));
  EXPECT_EQ(fromText.width, 32);
#endif
}

TEST(MapFile, CheckSumsTheFirstBytesOfTheLogicPart) {
  ScratchDir dir;
  InFolder in(dir.path());
  const Tools::MapDesc d = Parse(kSmallMap);
  Tools::MapDesc generated;
  Tools::MapGenParams p;
  p.seed = 7;
  std::string error;
  ASSERT_TRUE(Tools::GenerateMap(p, &generated, &error)) << error;
  Tools::Bytes small, big;
  ASSERT_TRUE(Tools::BuildMapFile(d, &small, &error, true)) << error;
  ASSERT_TRUE(Tools::BuildMapFile(generated, &big, &error)) << error;
  const uint32_t logic = GetLE<uint32_t>(big.data() + 4 * XMap::H_LOGIC);
  // A hex byte inside the checked bytes, and one just past them.
  const size_t inside = logic + 8 + 4, past = logic + XMap::LOGIC_CHECK_BYTES;
  struct Case {
    const char* what;
    Tools::Bytes bytes;
    bool passes;
  };
  std::vector<Case> cases = {{"small with its scene", small, true}, {"generated", big, true}};
  cases.push_back({"a hex changed", big, false});
  // Adding one to an unsigned byte changes it even at 255, where it wraps to 0, so the case
  // differs from the original whatever the byte was.
  ++cases.back().bytes[inside];
  cases.push_back({"a byte past the checked ones", big, true});
  // Still expected to pass: the check says nothing about the logic part beyond LOGIC_CHECK_BYTES.
  ++cases.back().bytes[past];
  cases.push_back({"logic part past the end", big, false});
  // One more than the file's size, so there is no byte of the logic part left to read.
  PutLE<uint32_t>(cases.back().bytes.data() + 4 * XMap::H_LOGIC, uint32_t(big.size() + 1));
  // Ends the file 12 bytes into the logic part, well before the checked range is complete.
  cases.push_back({"cut short", Tools::Bytes(big.begin(), big.begin() + inside), false});
  for (const Case& c : cases) {
    // The same bytes go through the in-memory check and, below, through a file on disk; both must
    // give the same answer.
    EXPECT_EQ(Tools::MapFilePassesCheck(c.bytes), c.passes) << c.what;
    ScratchDir::WriteAll(dir.file("maps/c.map"), c.bytes);
    XMap file;
    // Assign accepts even the damaged files, because it does not judge the sum. A caller that
    // cares has to ask CheckLogicSum separately.
    ASSERT_EQ(file.Assign("c.map"), 1) << c.what;
    EXPECT_EQ(file.CheckLogicSum(), c.passes) << c.what;
  }
  XMap missing;
  EXPECT_FALSE(missing.CheckLogicSum());  // never assigned: nothing to read

  // Cells that end inside the checked bytes: the country list behind them
  // stays as written.
  const Tools::MapDesc tiny = Parse(
      "size 3 2\ncountry A 1 \"Alpha\" econ 1 capital 0 0\n"
      "terrain\n222\n222\nowners\nA.A\n.A.\n");
  // Six cells of 8 bytes end at byte 8 + 48 = 56 of the logic part, and the country list begins
  // there.
  Tools::Bytes part;
  ASSERT_TRUE(Tools::BuildLogicPart(tiny, &part, &error)) << error;
  XMemoryStream s;
  s.Write(part.data(), static_cast<int>(part.size()));
  s.Seek(0, XSEEK_BEGIN);
  XLogicMap map(1, 1);
  XCountryList list;
  ASSERT_TRUE(map.Load(&s));
  ASSERT_EQ(list.Restore(&s), 1);
  ASSERT_NE(list.Get(1), nullptr);
  EXPECT_STREQ(list.Get(1)->chName, "Alpha");
  ExpectHexesAsDescribed(map, tiny, "tiny");
}

TEST(MapFile, AssignRefusesUnsafeNamesAndMissingFiles) {
  ScratchDir dir;
  InFolder in(dir.path());
  // 16 bytes are enough for a header, and the file exists outside "maps", so the refusal of
  // "../secret.map" must come from its name.
  ScratchDir::WriteAll(dir.file("secret.map"), std::vector<unsigned char>(16, 1));
  // One byte short of the 16-byte header, so this name is fine and the read has to fail.
  ScratchDir::WriteAll(dir.file("maps/short.map"), std::vector<unsigned char>(15, 1));
  const char* names[] = {"../secret.map", "a/b.map",     "a\\b.map",  "",     "..",
                         "/etc/passwd",   "missing.map", "short.map", nullptr};
  for (const char* name : names) {
    XMap m;
    // A marker value: a refused Assign must leave the header as it was, which the check for 77
    // below confirms.
    m.header[2] = 77;
    // Captures anew for each name, so every refusal has to write its own log line.
    unittest::LogCapture log;
    EXPECT_EQ(m.Assign(name), 0) << (name ? name : "null");
    EXPECT_EQ(m.header[2], 77u);
    EXPECT_FALSE(log.Lines().empty());
  }
  // A name longer than the path field.
  XMap m;
  EXPECT_EQ(m.Assign(std::string(255, 'a').c_str()), 0);
}

TEST(MapFile, HeaderWordsAndFileName) {
  ScratchDir dir;
  InFolder in(dir.path());
  // Bytes 0 to 15 are the header, 16 to 19 the preview, 20 to 35 the logic part and 36 to 39 the
  // 3D part.
  std::vector<unsigned char> b(40, 0);
  // The first word is arbitrary and must come back unchanged; the other three are the offsets of
  // the parts.
  const uint32_t words[4] = {0xDEADBEEF, 16, 20, 36};
  for (int i = 0; i < 4; ++i) PutLE(b.data() + 4 * i, words[i]);
  PutLE<uint32_t>(b.data() + 20, 0xABCDEF01);  // first word of the logic part
  PutLE<uint32_t>(b.data() + 36, 0x12345678);  // first word of the 3D part
  ScratchDir::WriteAll(dir.file("maps/islands4.map"), b);
  XMap m;
  ASSERT_EQ(m.Assign("islands4.map"), 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.header[i], words[i]);
  EXPECT_STREQ(m.GetFileName(), "islands4.map");
  std::unique_ptr<XStream> logic(m.GetLogicMapStream());
  uint32_t v = 0;
  ASSERT_TRUE(ReadLE(logic.get(), &v));
  EXPECT_EQ(v, 0xABCDEF01u);
  std::unique_ptr<XStream> physic(m.GetPhysicMapStream());
  ASSERT_TRUE(ReadLE(physic.get(), &v));
  EXPECT_EQ(v, 0x12345678u);

  // An offset beyond the file: every read fails.
  m.header[XMap::H_LOGIC] = 0xFFFFFFF0u;
  std::unique_ptr<XStream> beyond(m.GetLogicMapStream());
  EXPECT_FALSE(ReadLE(beyond.get(), &v));
  XLogicMap map(3, 3);
  EXPECT_FALSE(map.Load(beyond.get()));
  // The failed Load must leave the old map in place, so the width is still 3 and not a half-read
  // value.
  EXPECT_EQ(map.GetWidth(), 3);
}

TEST(MapFile, RestoreFromABadMapChangesNothing) {
  ScratchDir dir;
  InFolder in(dir.path());
  // A logic part whose header is out of range.
  std::vector<unsigned char> b(16 + 8, 0);
  const uint32_t words[4] = {0, 16, 16, 24};
  for (int i = 0; i < 4; ++i) PutLE(b.data() + 4 * i, words[i]);
  PutLE<uint32_t>(b.data() + 16, 5000);
  PutLE<uint32_t>(b.data() + 20, 5000);
  ScratchDir::WriteAll(dir.file("maps/bad.map"), b);

  XCountryList list;
  auto* c = new XCountry();
  c->id = 9;
  // Files the country under its id, so Get(9) gives back this same pointer.
  list.Set(c);
  unittest::LogCapture log;
  // This call gets as far as the map's size words; the next two already fail at the file name. All
  // three must leave the list alone.
  EXPECT_EQ(list.RestoreFromMap("bad.map"), 0);
  EXPECT_EQ(list.RestoreFromMap("nothere.map"), 0);
  EXPECT_EQ(list.RestoreFromMap("../bad.map"), 0);
  EXPECT_EQ(list.GetCountryCount(), 1);
  // Compares the pointer and not only the id, so a list that was cleared and filled again would be
  // noticed.
  EXPECT_EQ(list.Get(9), c);
  EXPECT_TRUE(log.Contains("out of range"));
}

}  // namespace
