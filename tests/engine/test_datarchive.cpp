// The data archives: shadowing, overrides, loose files, letter case, the
// ".dds" retry, refused input, and the writer's round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/resource/datarchive.h"
#include "engine_env.h"
#include "lib/datwriter.h"

namespace {

using enginetest::DataFolderTest;
using Windows::enFileSystemManager;

// Adds nothing to the fixture and only gives these tests a suite name of their own.
class DatArchive : public DataFolderTest {};

TEST_F(DatArchive, LaterArchiveShadowsAndOverridesWinOverBoth) {
  writeArchive("b.dat", {{"tank.dds", "from b"}, {"only_b.txt", "b"}});
  writeArchive("a.dat", {{"tank.dds", "from a"}, {"gun.wav", "a gun"}});
  writeArchive("overrides.dat", {{"gun.wav", "override gun"}});
  writeArchive("z.dat", {{"gun.wav", "z gun"}});
  // "B.dat" sorts before "a.dat" in byte order: a.dat shadows it.
  std::filesystem::rename(mWork / "data" / "b.dat", mWork / "data" / "B.dat");

  // The pattern also matches overrides.dat, which is at first an ordinary archive, hence the count
  // of 4. In byte order the archives are B, a, overrides, z, and the last one holding a name wins,
  // so "gun.wav" comes from z.dat until OpenOverridesFile puts overrides.dat ahead of them all.
  enFileSystemManager m("data\\*.dat");
  EXPECT_EQ(m.archiveCount(), 4);
  EXPECT_EQ(fetch(m, "tank.dds"), "from a");
  EXPECT_EQ(fetch(m, "gun.wav"), "z gun");
  EXPECT_EQ(m.OpenOverridesFile("data\\overrides.dat"), 1);
  EXPECT_EQ(fetch(m, "gun.wav"), "override gun");
  // Shadowing works name by name: a.dat hides B.dat's "tank.dds", but B.dat's other records can
  // still be found.
  EXPECT_EQ(fetch(m, "only_b.txt"), "b");
  EXPECT_EQ(m.OpenOverridesFile("data\\none.dat"), 0);
}

TEST_F(DatArchive, LookupRules) {
  writeArchive("a.dat", {{"tank.tga", "archived tga"},
                         {"hull.dds", "archived hull"},
                         {"folder.tga", "archived folder"}});
  // This folder has the name of an archived file, so a lookup that only asks whether the path
  // exists would stop here and miss the archive.
  std::filesystem::create_directories(mWork / "data" / "folder.tga");
  writeData("hull.dds", "loose hull");
  writeData("ship.tga", "loose tga");
  std::filesystem::create_directories(mWork / "scenarios" / "train");
  // Each file contains its own path, so the fetched text tells which file was served.
  for (const char* path : {"scenarios/pic.tga", "scenarios/train/pic.tga", "top.tga"})
    std::ofstream(mWork / path, std::ios::binary) << path;
  enFileSystemManager m("data\\*.dat");
  // The order under test is the loose file, then the archives, then the ".tga" retry in the
  // archives alone. "../scenarios/../top.tga" and "../scenarios//pic.tga" lead to files that do
  // exist here, so they are refused for the form of the path and not because nothing is there.
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {.name = "hull.dds", .expected = "loose hull"},    // a loose file wins
      {.name = "tank.dds", .expected = "archived tga"},  // .dds retries .tga in archives
      {.name = "Tank.TGA", .expected = "archived tga"},  // letter case is ignored
      {.name = "TANK.DDS", .expected = "<missing>"},     // only a lower-case ".dds" retries
      {.name = "ship.dds", .expected = "<missing>"},     // the retry never looks for loose files
      {.name = "ship.tga", .expected = "loose tga"},
      {.name = "folder.tga", .expected = "archived folder"},  // a loose folder is no file
      // A folder beside the data folder, every part plain.
      {.name = "../scenarios/pic.tga", .expected = "scenarios/pic.tga"},
      {.name = "..\\scenarios\\train\\pic.tga", .expected = "scenarios/train/pic.tga"},
      {.name = "../top.tga", .expected = "<missing>"},  // not the working folder itself
      {.name = "../scenarios/../top.tga", .expected = "<missing>"},
      {.name = "../../etc/hostname", .expected = "<missing>"},
      {.name = "../scenarios//pic.tga", .expected = "<missing>"},
      {.name = "scenarios/pic.tga", .expected = "<missing>"},  // no path from a name
      {.name = "/etc/hostname", .expected = "<missing>"},
      {.name = "", .expected = "<missing>"},
  };
  for (const Case& c : cases) EXPECT_EQ(fetch(m, c.name), c.expected) << c.name;
}

TEST_F(DatArchive, FreeAndRefusedRecordsAreNeverServed) {
  // The tag takes the first 4 bytes and each directory record 60 bytes, so record 2 starts at 4 +
  // 120 = 124. The image is built valid and then spoilt in memory before it is written to disk.
  std::string image = enginetest::archiveImage({{"free.txt", "free", Windows::DAT_FREE_ID},
                                                {"good.txt", "good"},
                                                {"past.txt", "past"},
                                                {"unended.txt", "x"}});
  // Record 2 points past the end; record 3's name fills all 48 bytes.
  unsigned char* dir = reinterpret_cast<unsigned char*>(image.data()) + 4;
  Windows::DAT_RECORD r;
  // Only the size changes. The offset stays valid, so the record is refused because its end lies
  // outside the file.
  Windows::readDatRecord(dir + 2 * 60, &r);
  r.size = 1000;
  Windows::writeDatRecord(r, dir + 2 * 60);
  // The name starts 12 bytes into the record and runs to its end, 12 + 48 = 60. Filling it all
  // leaves no terminating zero, so reading it as a C string would run on past the record.
  std::memset(dir + 3 * 60 + 12, 'n', 48);
  writeData("a.dat", image);

  enFileSystemManager m("data\\*.dat");
  EXPECT_EQ(fetch(m, "free.txt"), "<missing>");
  EXPECT_EQ(fetch(m, "good.txt"), "good");
  EXPECT_EQ(fetch(m, "past.txt"), "<missing>");
  Windows::DAT_RECORD** all = nullptr;
  unsigned long count = 0;
  EXPECT_EQ(m.GetAllID(&all, &count), Windows::S_OK);
  // The listing leaves out the same records as the lookup: one free, one out of range and one with
  // an unended name.
  ASSERT_EQ(count, 1u);
  EXPECT_STREQ(all[0]->name, "good.txt");
  // The array of pointers belongs to the caller and is freed with delete[]. The records it points
  // to are not the caller's to free.
  delete[] all;
}

TEST_F(DatArchive, BadArchivesContributeNothingAndAreNamedOnce) {
  writeData("cut.dat", enginetest::archiveImage({{"a.txt", "a"}}).substr(0, 1000));
  writeData("wrong.dat", "NOPE and more");
  std::filesystem::create_directories(mWork / "data" / "folder.dat");
  // Drops lines logged earlier, so that the count below covers this manager alone.
  testenv::takeLines();
  enFileSystemManager m("data\\*.dat");
  // A refused archive still takes a place in the count, even the folder, so archiveCount does not
  // tell how many archives can be read.
  EXPECT_EQ(m.archiveCount(), 3);
  EXPECT_EQ(fetch(m, "a.txt"), "<missing>");
  std::vector<std::string> said = testenv::takeLines();
  // The lines are taken after the lookup, so a lookup that named the bad archives again would push
  // the count above three.
  ASSERT_EQ(said.size(), 3u);
  // Sorting makes the checks independent of the order in which the archives were logged.
  std::sort(said.begin(), said.end());
  EXPECT_NE(said[0].find("cut.dat: directory cut short"), std::string::npos) << said[0];
  EXPECT_NE(said[1].find("folder.dat: not a regular file, skipped"), std::string::npos) << said[1];
  EXPECT_NE(said[2].find("wrong.dat: does not start with its tag, skipped"), std::string::npos)
      << said[2];
  // Both outputs start with wrong values, which shows that GetAllID sets them even when there is
  // nothing to list. A null array also means there is nothing to delete.
  Windows::DAT_RECORD** all = reinterpret_cast<Windows::DAT_RECORD**>(1);
  unsigned long count = 5;
  m.GetAllID(&all, &count);
  EXPECT_EQ(all, nullptr);
  EXPECT_EQ(count, 0u);
}

TEST_F(DatArchive, ThirtyThirdArchiveIsRefusedWithALogLine) {
  for (int i = 0; i < 33; ++i) {
    char name[16];
    // The two-digit number makes byte order the same as number order; without the padding "a10"
    // would sort before "a2". Each archive holds its own file name under the shared "n.txt".
    std::snprintf(name, sizeof name, "a%02d.dat", i);
    writeArchive(name, {{"n.txt", name}});
  }
  enFileSystemManager m("data\\*.dat");
  EXPECT_EQ(m.archiveCount(), 32);
  // a00 to a31 fill the 32 places and a32, the last in order, is refused, so a31 is the latest
  // archive that holds the name.
  EXPECT_EQ(fetch(m, "n.txt"), "a31.dat");
  // An overrides archive needs a place as well. This refusal logs the second of the two lines
  // counted below, after the one for a32.
  EXPECT_EQ(m.OpenOverridesFile("data\\a00.dat"), 0);
  int refused = 0;
  for (const std::string& line : testenv::takeLines())
    refused += line.find("Too many archives") != std::string::npos;
  EXPECT_EQ(refused, 2);
}

TEST_F(DatArchive, CreateAndAddBuildAnArchive) {
  enFileSystemManager maker("");
  ASSERT_EQ(maker.CreateFileA("data\\new.dat"), Windows::S_OK);
  EXPECT_EQ(maker.CreateFileA("data\\new.dat"), Windows::E_FAIL);  // exists
  // A new archive is exactly tag and directory long, so the first contents will start at
  // DAT_DATA_START.
  EXPECT_EQ(std::filesystem::file_size(mWork / "data" / "new.dat"), Windows::DAT_DATA_START);

  testenv::writeFile(mWork / "Shot.WAV", "bang");
  // The name field is 48 bytes, so a name of 48 characters leaves no room for the terminating zero
  // and must be refused.
  testenv::writeFile(mWork / std::string(48, 'l'), "long");
  // Made after new.dat exists, so that the pattern finds it and AddResource has an archive to
  // write to.
  enFileSystemManager m("data\\*.dat");
  EXPECT_EQ(m.AddResource(7, "Shot.WAV"), Windows::S_OK);
  EXPECT_EQ(m.AddResource(8, std::string(48, 'l').c_str()), Windows::E_FAIL);
  EXPECT_EQ(m.AddResource(9, "absent.wav"), Windows::E_FAIL);
  // A folder has no length to store: refused, the archive unchanged.
  std::filesystem::create_directories(mWork / "folder");
  EXPECT_EQ(m.AddResource(10, "folder"), Windows::E_FAIL);
  // Only the four bytes of "bang" were added, so the three refused calls wrote no contents.
  EXPECT_EQ(std::filesystem::file_size(mWork / "data" / "new.dat"), Windows::DAT_DATA_START + 4);
  // The manager that added the resource finds it at once, without being made again, and ignores
  // letter case.
  EXPECT_EQ(fetch(m, "shot.wav"), "bang");

  std::vector<Tools::DatEntry> entries;
  std::string error;
  ASSERT_TRUE(Tools::ListDat("data/new.dat", &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "Shot.WAV");  // kept as given
  EXPECT_EQ(entries[0].id, 7u);
  EXPECT_EQ(entries[0].offset, Windows::DAT_DATA_START);

  enFileSystemManager none("nowhere\\*.dat");
  EXPECT_EQ(none.AddResource(1, "Shot.WAV"), Windows::E_FAIL);  // no archive open
}

TEST_F(DatArchive, WriterRoundTrip) {
  std::filesystem::create_directories(mWork / "src" / "sub");
  testenv::writeFile(mWork / "src" / "b.ini", "[b]\r\n");
  // The explicit length keeps the leading zero byte, which would otherwise end the string at once.
  // The same three bytes must come back from ExtractDat.
  testenv::writeFile(mWork / "src" / "sub" / "a.wav", std::string("\0\1\2", 3));
  std::string error;
  // An empty list of names packs the whole folder tree. Names are stored relative to the folder
  // with forward slashes, and ids count up from 1.
  ASSERT_TRUE(Tools::PackDat("data/pack.dat", (mWork / "src").string(), {}, &error)) << error;
  // An existing archive is refused rather than overwritten.
  EXPECT_FALSE(Tools::PackDat("data/pack.dat", (mWork / "src").string(), {}, &error));
  std::vector<Tools::DatEntry> entries;
  ASSERT_TRUE(Tools::ListDat("data/pack.dat", &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "b.ini");
  EXPECT_EQ(entries[1].name, "sub/a.wav");
  EXPECT_EQ(entries[1].id, 2u);
  std::string bytes;
  ASSERT_TRUE(Tools::ExtractDat("data/pack.dat", "SUB/A.WAV", &bytes, &error)) << error;
  EXPECT_EQ(bytes, std::string("\0\1\2", 3));
  EXPECT_FALSE(Tools::ExtractDat("data/pack.dat", "c.ini", &bytes, &error));

  testenv::writeFile(mWork / "src" / "c.ini", "c");
  // The names are relative to the given folder. The new record goes behind the two present ones
  // and takes the next id, 3.
  ASSERT_TRUE(Tools::AddToDat("data/pack.dat", (mWork / "src").string(), {"c.ini"}, &error))
      << error;
  ASSERT_TRUE(Tools::ListDat("data/pack.dat", &entries, &error));
  // The vector still held the two entries of the first listing, so a size of 3 and not 5 shows
  // that ListDat replaces its contents.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2].id, 3u);
  // Ends with the engine's own reader, so that the tools' writer and the game's lookup are checked
  // against each other.
  enFileSystemManager m("data\\*.dat");
  EXPECT_EQ(fetch(m, "c.ini"), "c");
}

}  // namespace
