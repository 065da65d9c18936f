// The resources the game names and the check over a resources folder: the
// names of the code and tables, the names that skins, mesh descriptors,
// frame lists and the music list add, and what the check reports missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "lib/mapwriter.h"
#include "lib/namedresources.h"
#include "rules/scratch_dir.h"

namespace {

bool has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A resources folder in memory.
Tools::ResourceReader readerOf(const std::map<std::string, std::string>& files) {
  return [files](const std::string& name, std::string* bytes) {
    const auto at = files.find(name);
    if (at == files.end()) return false;
    *bytes = at->second;
    return true;
  };
}

// Descriptors end their lines with CR LF.
constexpr const char* kSkin =
    "[skin]\r\n[[Nation0]]\r\nNotDamaged = red.tga\r\n[[Nation1]]\r\nNotDamaged = green.tga\r\n"
    "[[Neutral]]\r\nNotDamaged = grey.tga\r\n";

TEST(NamedResources, TheGameNamesEveryKindOnceEach) {
  const std::vector<std::string> names = Tools::GameResourceNames();
  for (const char* expected : {"smoke.dds",        // an effect description
                               "lightmap.tga",     // the effect code
                               "water30.tga",      // the precache list
                               "surf.txs",         // the 3D view's skins
                               "water.fat",        // the water's frames
                               "not_damaged.dds",  // the damage overlays
                               "cursor_move.tga",  // the cursors
                               "systemfont18.fnt", "systemfont18.tga",
                               "8F17.tga",   // a unit type's picture
                               "80AC.tga"})  // and its icon
    EXPECT_TRUE(has(names, expected)) << expected;
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST(NamedResources, DataNamesWhatItWears) {
  const auto read = readerOf({{"unit.txs", kSkin},
                              {"tank.rmd.ini", kSkin},
                              {"water.fat", "water00.tga\r\n\n  water01.tga \n"},
                              {"broken.txs", "no sections at all"}});
  const struct {
    const char* name;
    std::vector<std::string> within;
  } cases[] = {
      {"unit.txs", {"grey.tga", "red.tga", "green.tga"}},
      {"tank.rmd", {"grey.tga", "red.tga", "green.tga"}},
      {"water.fat", {"water00.tga", "water01.tga"}},
      {"broken.txs", {}},
      {"plane.smd", {}},  // a mesh without a descriptor of its own
      {"sound.wav", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got = Tools::NamesWithin(c.name, read);
    std::vector<std::string> want = c.within;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.name;
  }
  EXPECT_EQ(
      Tools::MusicTracks("[music]\ndefault=a.ogg 100 0 0\n; note=x.ogg\nintro.map=b.ogg 1 0 0\n"),
      (std::vector<std::string>{"a.ogg", "b.ogg"}));
}

TEST(NamedResources, TheCheckFollowsWhatFoundFilesNameAndReportsEachGapOnce) {
  const auto read = readerOf({{"unit.txs", kSkin}, {"red.tga", "x"}, {"grey.tga", "x"}});
  const Tools::ResourceCheck check =
      Tools::CheckResources({"unit.txs", "missing.wav", "Unit.txs", "missing.wav"}, read);
  EXPECT_EQ(check.missing, (std::vector<std::string>{"missing.wav", "green.tga"}));
  EXPECT_EQ(check.checked, 5u);  // unit.txs, missing.wav and the skin's three textures
}

TEST(NamedResources, TextKeysOfUnitTypesPhasesAndMapCountries) {
  const std::vector<std::string> keys = Tools::GameTextKeys();
  for (const char* expected : {"BSHIP", "CARRIER", "AIR", "TANKA", "Combat", "Enemy_turn"})
    EXPECT_TRUE(has(keys, expected)) << expected;
  EXPECT_FALSE(has(keys, "---------"));  // the empty type is never named

  Tools::MapDesc map;
  std::string error;
  ASSERT_TRUE(
      Tools::ParseMapText("size 4 2\nterrain\n00\n00\nowners\nAB\nBA\n"
                          "country A 1 \"St. Delphine\" econ 0 capital 0 0\n"
                          "country B 2 \"Arcadia\" econ 1 capital 1 1\n",
                          &map, &error))
      << error;
  ScratchDir dir;
  InFolder in(dir.path());
  ASSERT_TRUE(Tools::WriteMapFile(map, "maps/two.map", &error)) << error;
  EXPECT_EQ(Tools::MapCountryKeys("two.map"), (std::vector<std::string>{"St_Delphine", "Arcadia"}));
  EXPECT_TRUE(Tools::MapCountryKeys("absent.map").empty());
}

}  // namespace
