// tessarch-tool, run as a program: exit status and messages of its
// subcommands, and the writers behind them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "rules/data/packet.h"
#include "rules/scratch_dir.h"
#include "rules/script/scriptparser.h"

#ifdef TESSARCH_TOOL_PATH
#include "engine/resource/datarchive.h"
#include "lib/writers.h"

namespace {

// The status stays -1 if the program could not be started or did not exit normally. Real exit
// codes run from 0 to 255, so the two cannot be confused.
struct RunResult {
  int status = -1;
  std::string err;
};

// Starts the tool directly, without a shell, waits for it and returns its exit status with all it
// wrote to standard error. Arguments therefore need no quoting. Standard output is not captured,
// and stderr.txt stays behind in the scratch folder, which matters to tests that count its
// entries.
RunResult RunTool(const ScratchDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> all{TESSARCH_TOOL_PATH};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers lead into the strings of the list above, so they are taken only once that list
  // is complete; growing it later could move the strings. The list must also outlive the spawn
  // call. The closing null marks the end of the arguments.
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string errFile = dir.file("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 2 is opened onto the file in the child only, so the test's own error output is
  // unaffected. Truncating keeps the messages of an earlier run in the same folder out of this
  // result.
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  RunResult r;
  // The child gets the current environment, so variables changed with setenv before the call reach
  // the tool. The settings test depends on this.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int ws = 0;
    waitpid(pid, &ws, 0);
    // A process ended by a signal has no exit code. Mapping it to -1 makes a crash fail each
    // comparison with an expected status.
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  // The file is read only after waitpid, when the child can no longer be writing to it.
  const auto bytes = ScratchDir::ReadAll(errFile);
  r.err.assign(bytes.begin(), bytes.end());
  return r;
}

// The bytes follow i * 31 + 5 modulo 256. As 31 is odd, each run of 256 bytes holds every value
// once, with the first zero at index 165. Code that stops at a zero byte or alters line ends would
// thus change the sample.
std::vector<unsigned char> Sample() {
  std::vector<unsigned char> b(1000);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<unsigned char>(i * 31 + 5);
  return b;
}

}  // namespace

TEST(Tool, SecureEncodeDecodeGivesTheInputBack) {
  ScratchDir dir;
  const auto input = Sample();
  ScratchDir::WriteAll(dir.file("in.txt"), input);
  ASSERT_EQ(RunTool(dir, {"secure", "encode", dir.file("in.txt"), dir.file("c.bin")}).status, 0);
  const auto container = ScratchDir::ReadAll(dir.file("c.bin"));
  // The container adds 20 bytes and keeps the content's length, so 1000 bytes become 1020.
  EXPECT_EQ(container.size(), input.size() + 20);
  ASSERT_EQ(RunTool(dir, {"secure", "decode", dir.file("c.bin"), dir.file("out.txt")}).status, 0);
  EXPECT_EQ(ScratchDir::ReadAll(dir.file("out.txt")), input);

  // The library writer makes the same format.
  std::vector<unsigned char> content;
  std::string error;
  ASSERT_TRUE(Tools::SecureDecode(container, &content, &error)) << error;
  EXPECT_EQ(content, input);
}

TEST(Tool, MkscriptChecksWritesAndReadsBack) {
  ScratchDir dir;
  // The text mixes a quoted argument, a level mark and CR LF line ends, because the last step
  // compares the text read back byte for byte.
  const std::string text = "TYPE, SCENARIO\r\nTITLE, \"Boxed\"\r\n[--H]DIFFICULTY, 3\r\n";
  ScratchDir::WriteAll(dir.file("s.txt"), {text.begin(), text.end()});
  ASSERT_EQ(RunTool(dir, {"mkscript", dir.file("s.txt"), dir.file("s.scn")}).status, 0);
  // The parser is opened at the hard level so that it takes in the line marked [--H]; the
  // difficulty of 3 below comes from that line.
  Windows::XScriptParser parser(Windows::DIFF_HARD);
  ASSERT_EQ(parser.OpenScript(dir.file("s.scn").c_str()), 1);
  EXPECT_STREQ(parser.GetScenarioTitle(), "Boxed");
  EXPECT_EQ(parser.GetDifficulty(), 3);
  ASSERT_EQ(RunTool(dir, {"mkscript", "-d", dir.file("s.scn"), dir.file("back.txt")}).status, 0);
  const auto back = ScratchDir::ReadAll(dir.file("back.txt"));
  EXPECT_EQ(std::string(back.begin(), back.end()), text);

  // A line that fails at any level is refused and nothing is written.
  const std::string bad = "TYPE, SCENARIO\n[--H]TYPE, nonsense\n";
  ScratchDir::WriteAll(dir.file("bad.txt"), {bad.begin(), bad.end()});
  // The first line is good and the second fails at level 4. Counting line feeds in the output
  // makes sure that checking several levels does not repeat the message.
  const RunResult r = RunTool(dir, {"mkscript", dir.file("bad.txt"), dir.file("bad.scn")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("line 2 at level 4: bad argument 1"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;  // told once
  // This asks only that no bytes came out; a file of length zero would pass as well.
  EXPECT_TRUE(ScratchDir::ReadAll(dir.file("bad.scn")).empty());
  // Bytes that are no text: one line, no assertion.
  ScratchDir::WriteAll(dir.file("bytes.txt"), {'T', 'Y', 'P', 'E', '\n', 0x00, 0xff, 0x00, '\n'});
  // The second line is 0x00 0xff 0x00. The message must name that line, so the check has to work
  // on bytes and not on a string that ends at the first zero.
  const RunResult bytes = RunTool(dir, {"mkscript", dir.file("bytes.txt"), dir.file("bad.scn")});
  EXPECT_EQ(bytes.status, 1);
  EXPECT_NE(bytes.err.find("line 2: a NUL byte"), std::string::npos) << bytes.err;
  EXPECT_EQ(std::count(bytes.err.begin(), bytes.err.end(), '\n'), 1) << bytes.err;
  // Leaving out the output path is a usage error and gives 2, while input that was read and
  // refused gives 1.
  EXPECT_EQ(RunTool(dir, {"mkscript", dir.file("bad.txt")}).status, 2);
}

TEST(Tool, SecureDecodeRefusesBadFiles) {
  ScratchDir dir;
  ScratchDir::WriteAll(dir.file("in.txt"), Sample());
  ASSERT_EQ(RunTool(dir, {"secure", "encode", dir.file("in.txt"), dir.file("c.bin")}).status, 0);
  // The damaged inputs are derived from a container the tool has just written, so each differs
  // from a good one only in the way its case names.
  auto good = ScratchDir::ReadAll(dir.file("c.bin"));
  auto wrongTag = good;
  wrongTag[0] = 'X';
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* message;
  };
  // Twelve bytes are fewer than the 20 that a container adds to its content, so such a file cannot
  // be complete even with nothing in it.
  const Case cases[] = {
      {"wrong tag", wrongTag, "wrong tag"},
      {"short file", {good.begin(), good.begin() + 12}, "too short"},
      {"empty file", {}, "too short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir::WriteAll(dir.file("bad.bin"), c.bytes);
    const RunResult r = RunTool(dir, {"secure", "decode", dir.file("bad.bin"), dir.file("o.txt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("tessarch-tool: secure decode: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // All cases share this output name, so a file written by one would also show up in those after
    // it.
    EXPECT_TRUE(ScratchDir::ReadAll(dir.file("o.txt")).empty());  // nothing written
  }
  const RunResult missing =
      RunTool(dir, {"secure", "decode", dir.file("none.bin"), dir.file("o.txt")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos) << missing.err;
}

TEST(Tool, ScryRoundTrip) {
  ScratchDir dir;
  const auto input = Sample();
  ScratchDir::WriteAll(dir.file("in.bin"), input);
  ASSERT_EQ(RunTool(dir, {"scry", "encode", dir.file("in.bin"), dir.file("s.bin")}).status, 0);
  const auto scry = ScratchDir::ReadAll(dir.file("s.bin"));
  // The format is a four-byte tag followed by as many bytes as the input had: 1000 become 1004.
  ASSERT_EQ(scry.size(), input.size() + 4);
  EXPECT_EQ(std::string(scry.begin(), scry.begin() + 4), "scry");
  ASSERT_EQ(RunTool(dir, {"scry", "decode", dir.file("s.bin"), dir.file("out.bin")}).status, 0);
  EXPECT_EQ(ScratchDir::ReadAll(dir.file("out.bin")), input);
}

TEST(Tool, PacketWriterAndUsage) {
  ScratchDir dir;
  // Three of the arguments add values, and the status is kept apart from them. That is why the
  // count below is 3 although four arguments were given.
  ASSERT_EQ(
      RunTool(dir, {"packet", dir.file("p.bin"), "i:-2", "t:hi", "d:00ff", "status:-1"}).status, 0);
  const auto bytes = ScratchDir::ReadAll(dir.file("p.bin"));
  Windows::XMemoryStream s;
  s.Write(bytes.data(), static_cast<int>(bytes.size()));
  // The packet is read from the current position, which the write has left at the end.
  s.Seek(0, Windows::XSEEK_BEGIN);
  Windows::XPacket p;
  EXPECT_EQ(p.UnpackFromStream(&s), 0);
  EXPECT_EQ(p.GetCount(), 3);
  EXPECT_STREQ(p.GetError(), "Unknown error occured.");  // -1 with an int first

  // An unknown kind of value fails with 1, as the command line itself has the right shape. Missing
  // operands, an unknown command and an empty command line give 2.
  EXPECT_EQ(RunTool(dir, {"packet", dir.file("p.bin"), "x:1"}).status, 1);
  EXPECT_EQ(RunTool(dir, {"secure", "encode"}).status, 2);
  EXPECT_EQ(RunTool(dir, {"nosuch"}).status, 2);
  const RunResult help = RunTool(dir, {});
  EXPECT_EQ(help.status, 2);
  EXPECT_NE(help.err.find("secure encode|decode IN OUT"), std::string::npos);
}

// Inputs that are no readable file and outputs that cannot be written: one
// line naming the real cause, status 1, and no output file.
TEST(Tool, BadInputsAndOutputsGiveOneClearMessage) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.file("folder"));
  ScratchDir::WriteAll(dir.file("in.txt"), Sample());
  const std::string out = dir.file("out.bin");
  // The message is only a part of the expected text. Several values lie just outside a limit:
  // 18446744073709551616 is 2^64, one more than 64 unsigned bits can hold. Level 9 and transports
  // 5 are single digits, so a check on length alone would let them pass.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string message;
  };
  const std::string folder = dir.file("folder");
  const std::string missing = dir.file("none.txt");
  // clang-format off
  const Case cases[] = {
      {.what = "mkmap from a folder", .args = {"mkmap", folder, out}, .message = "is a directory"},
      {.what = "secure encode from a folder",
       .args = {"secure", "encode", folder, out},
       .message = "is a directory"},
      {.what = "secure decode from a folder",
       .args = {"secure", "decode", folder, out},
       .message = "is a directory"},
      {.what = "scry encode from a folder",
       .args = {"scry", "encode", folder, out},
       .message = "is a directory"},
      {.what = "scry decode from a folder",
       .args = {"scry", "decode", folder, out},
       .message = "is a directory"},
      {.what = "a device", .args = {"secure", "encode", "/dev/zero", out}, .message = "not a regular file"},
      {.what = "a missing input", .args = {"mkmap", missing, out}, .message = "cannot open"},
      {.what = "scry from a missing input",
       .args = {"scry", "encode", missing, out},
       .message = "cannot open"},
      {.what = "an output in a missing folder",
       .args = {"secure", "encode", dir.file("in.txt"), dir.file("none/out.bin")},
       .message = "cannot write"},
      {.what = "a folder as output",
       .args = {"scry", "encode", dir.file("in.txt"), folder},
       .message = "cannot write"},
      {.what = "a seed below 0",
       .args = {"mkmap", "--generate", "--seed", "-1", out},
       .message = "--seed"},
      {.what = "a seed past 64 bits",
       .args = {"mkmap", "--generate", "--seed", "18446744073709551616", out},
       .message = "--seed"},
      {.what = "a size with a sign",
       .args = {"mkmap", "--generate", "--size", "+32x32", out},
       .message = "--size"},
      {.what = "a folder among the files of an archive",
       .args = {"dat", "create", out, dir.path(), "folder"},
       .message = "folder is a directory"},
      {.what = "a device as output", .args = {"secure", "encode", dir.file("in.txt"), "/dev/full"},
       .message = "not a regular file"},
      {.what = "a level above its one-digit range",
       .args = {"aiseries", "--level", "9", missing},
       .message = "--level takes 1 to 3"},
      {.what = "transports above their one-digit range",
       .args = {"selfplay", "--transports", "5"},
       .message = "--transports takes 0 or 1"},
      {.what = "mksound from a folder", .args = {"mksound", folder, dir.file("out.wav")}, .message = "is a directory"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = RunTool(dir, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // One line, told once.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix. Any other outcome gives npos.
    EXPECT_EQ(r.err.rfind("tessarch-tool: ", 0), 0u) << r.err;
    // Both output names are checked after every case, whichever one the case used. The folder and
    // the device are checked too, since a tool that replaces its target by renaming could turn
    // either into a plain file.
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.wav")));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  }
  // Nothing but what the test made (and the captured stderr) is in the folder.
  size_t entries = 0;
  // The loop only counts, so its variable is marked as possibly unused to keep the compiler from
  // warning.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  // The three entries are the folder, in.txt and stderr.txt. A temporary file left by a failed
  // write would raise the count.
  EXPECT_EQ(entries, 3u);
}

// dat lists and extracts only what the game's reader would serve, from the
// archive named and no other, and writes whole files or none.
TEST(Tool, DatServesWhatTheGameServes) {
  ScratchDir dir;
  // The source folder is separate from the scratch folder, so the archive and the captured
  // messages do not end up among the files being packed.
  std::filesystem::create_directories(dir.file("src"));
  ScratchDir::WriteAll(dir.file("src/a.txt"), Sample());
  const std::string archive = dir.file("A.dat");
  ASSERT_EQ(RunTool(dir, {"dat", "create", archive, dir.file("src")}).status, 0);
  // A copy under a longer name beside it is not the archive named.
  std::filesystem::copy_file(archive, archive + ".bak");
  const RunResult extracted = RunTool(dir, {"dat", "extract", archive, "a.txt", dir.file("a.out")});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  EXPECT_EQ(ScratchDir::ReadAll(dir.file("a.out")), Sample());

  // Onto a device, or a link to one: refused, the device left alone.
  std::filesystem::create_symlink("/dev/full", dir.file("full.bin"));
  // The second target is a link to the device, so looking at the link itself is not enough; the
  // check has to follow it.
  for (const std::string& target : {std::string("/dev/full"), dir.file("full.bin")}) {
    SCOPED_TRACE(target);
    const RunResult r = RunTool(dir, {"dat", "extract", archive, "a.txt", target});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // Writing a new file and renaming it over the target would have replaced the link, so the link
  // must still be one.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("full.bin")));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));

  // Records that lie past the end: the list fails as the game refuses them.
  const auto whole = ScratchDir::ReadAll(archive);
  auto claims = whole;
  const size_t sizeField = Windows::DAT_TAG_SIZE + 8;
  // The bytes ff ff ff 7f, lowest first, make 0x7fffffff, the largest signed 32-bit value. The
  // field is that of the first record, which is why the message names record 0.
  for (int i = 0; i < 4; ++i) claims[sizeField + i] = i < 3 ? 0xff : 0x7f;
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* message;
  };
  // Cutting ten bytes from the end leaves the directory whole but takes away some of the record's
  // data, so it fails like the oversized claim. Keeping just 100 bytes cuts into the directory
  // itself, which has to be noticed before any record is examined.
  const Case cases[] = {
      {"cut short", {whole.begin(), whole.end() - 10}, "record 0 lies past the end"},
      {"a record claiming 2 GB", claims, "record 0 lies past the end"},
      {"a cut directory", {whole.begin(), whole.begin() + 100}, "directory cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir::WriteAll(dir.file("bad.dat"), c.bytes);
    const RunResult r = RunTool(dir, {"dat", "list", dir.file("bad.dat")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(Tool, MkddsWritesTheHeaderAndOneLevel) {
  ScratchDir dir;
  // An uncompressed 24-bit TGA of 8 x 8 pixels.
  std::vector<unsigned char> tga(18, 0);
  // In the 18-byte header, byte 2 is the image type, with 2 for uncompressed true colour. Bytes 12
  // and 14 are the low bytes of width and height, and byte 16 is the number of bits per pixel. The
  // rest can stay zero.
  tga[2] = 2;
  tga[12] = 8;
  tga[14] = 8;
  tga[16] = 24;
  // There are 64 pixels of three bytes, 192 in all. The first byte of a pixel reaches 63 * 4 =
  // 252, so it never wraps.
  for (int i = 0; i < 64; ++i)
    tga.insert(tga.end(), {static_cast<unsigned char>(i * 4), 0x40, 0x80});
  ScratchDir::WriteAll(dir.file("in.tga"), tga);
  ASSERT_EQ(
      RunTool(dir, {"mkdds", "--format", "dxt1", dir.file("in.tga"), dir.file("a.dds")}).status, 0);
  const auto dds = ScratchDir::ReadAll(dir.file("a.dds"));
  // The tag and header take 4 + 124 = 128 bytes. An 8 x 8 image has four blocks of 4 x 4 pixels at
  // 8 bytes each in DXT1, which adds 32 and makes 160.
  ASSERT_EQ(dds.size(), 160u);
  EXPECT_EQ(std::string(dds.begin(), dds.begin() + 4), "DDS ");
  // The header's size field is stored lowest byte first, so 124 is followed by three zero bytes.
  EXPECT_EQ(dds[4], 124);
  EXPECT_EQ(dds[5] | dds[6] | dds[7], 0);
  // With the mip chain: 8x8, 4x4, 2x2, 1x1 are one block each.
  ASSERT_EQ(
      RunTool(dir, {"mkdds", "--format", "dxt5", "--mips", dir.file("in.tga"), dir.file("b.dds")})
          .status,
      0);
  // DXT5 uses 16 bytes a block. The 8 x 8 level takes four blocks, and each smaller one takes a
  // whole block even at 1 x 1 pixel, so the file has 128 + 64 + 48 = 240 bytes.
  EXPECT_EQ(ScratchDir::ReadAll(dir.file("b.dds")).size(), 128u + 4 * 16 + 16 + 16 + 16);
  ASSERT_EQ(
      RunTool(dir, {"mkdds", "--format", "argb", "--cube", dir.file("in.tga"), dir.file("c.dds")})
          .status,
      0);
  // The one input image fills all six faces at four bytes a pixel: 6 * 256 = 1536 bytes after the
  // 128 of the header.
  EXPECT_EQ(ScratchDir::ReadAll(dir.file("c.dds")).size(), 128u + 6 * 8 * 8 * 4);

  // A format the command does not offer counts as wrong usage and gives 2, although the input file
  // itself is good.
  EXPECT_EQ(
      RunTool(dir, {"mkdds", "--format", "dxt2", dir.file("in.tga"), dir.file("d.dds")}).status, 2);
  const RunResult missing =
      RunTool(dir, {"mkdds", "--format", "dxt1", dir.file("none.tga"), dir.file("d.dds")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("none.tga"), std::string::npos) << missing.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("d.dds")));
  // Half the pixels: refused, not filled with black.
  ScratchDir::WriteAll(dir.file("half.tga"), {tga.begin(), tga.begin() + 18 + 32 * 3});
  // The header still promises 64 pixels but only 32 follow, so the size must be checked against
  // the data present.
  const RunResult half =
      RunTool(dir, {"mkdds", "--format", "dxt1", dir.file("half.tga"), dir.file("d.dds")});
  EXPECT_EQ(half.status, 1);
  EXPECT_NE(half.err.find("cut short"), std::string::npos) << half.err;
  // The three failing runs share this output name, so the check covers them all.
  EXPECT_FALSE(std::filesystem::exists(dir.file("d.dds")));
}

TEST(Tool, MkfontWritesTheFontAndTheAtlasItsIdNames) {
  ScratchDir dir;
  ASSERT_EQ(RunTool(dir, {"mkfont", "18", dir.file("menu.fnt")}).status, 0);
  const auto fnt = ScratchDir::ReadAll(dir.file("menu.fnt"));
  // Id 0x49005, then 96 records of 44 bytes (characters 32 to 127, the last
  // the solid block of bar labels).
  ASSERT_EQ(fnt.size(), 4u + 96u * 44u);
  // The id is put together from its lowest byte up, which keeps the check independent of the
  // host's byte order.
  EXPECT_EQ(fnt[0] | fnt[1] << 8 | fnt[2] << 16 | fnt[3] << 24, 0x49005);
  // The first record begins with its character code, here the space.
  EXPECT_EQ(fnt[4], 32);
  // The atlas is not named on the command line. It has to appear beside the font under a name that
  // follows from the size.
  const auto tga = ScratchDir::ReadAll(dir.file("systemfont18.tga"));
  ASSERT_GT(tga.size(), 18u);
  EXPECT_EQ(tga[2], 2);    // uncompressed true colour
  EXPECT_EQ(tga[16], 32);  // with alpha
  // A size of 12 is a proper number but not one the command can make, so it gives 1. A wrong file
  // ending or a negative number gives 2.
  EXPECT_EQ(RunTool(dir, {"mkfont", "12", dir.file("x.fnt")}).status, 1);
  EXPECT_EQ(RunTool(dir, {"mkfont", "16", dir.file("x.txt")}).status, 2);
  EXPECT_EQ(RunTool(dir, {"mkfont", "-16", dir.file("x.fnt")}).status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.fnt")));
}

TEST(Tool, UnknownCommandsAndHelp) {
  ScratchDir dir;
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {.args = {"help"}, .status = 0},           {.args = {"help", "mkmap"}, .status = 0},
      {.args = {"help", "nosuch"}, .status = 2}, {.args = {"help", "mkmap", "extra"}, .status = 2},
      {.args = {"nosuch"}, .status = 2},         {.args = {"--nosuch"}, .status = 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const RunResult r = RunTool(dir, c.args);
    EXPECT_EQ(r.status, c.status);
    // Usage is looked for only after an error. Successful help is judged by its status alone,
    // because RunTool does not capture standard output.
    if (c.status == 2) {
      EXPECT_NE(r.err.find("usage: tessarch-tool"), std::string::npos) << r.err;
    }
  }
}

// The tool reads no user settings: a broken settings file is neither
// mentioned nor moved aside, whatever the command does.
TEST(Tool, LeavesTheUserSettingsAlone) {
  ScratchDir dir;
  const std::string store = dir.file("config/tessarch/preferences.plist");
  std::filesystem::create_directories(dir.file("config/tessarch"));
  ScratchDir::WriteAll(store, {'<', 'b', 'a', 'd'});
  // The value is copied at once because setenv may invalidate the pointer from getenv. Afterwards
  // the pointer serves only to tell an unset variable from an empty one.
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
  // One run fails and one succeeds, so both ways out of the command are covered. Their results are
  // checked only after the environment is restored.
  const RunResult bad = RunTool(dir, {"mkmap", "--generate", dir.file("none/o.map")});
  const RunResult good = RunTool(dir, {"mkmap", "--generate", dir.file("o.map")});
  // A variable that was unset before must be removed again; setting it to an empty string would
  // leave a different environment for later tests.
  if (old) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(good.status, 0) << good.err;
  for (const RunResult* r : {&bad, &good}) {
    // The first letter is left out so that both "Setting" and "setting" are found.
    EXPECT_EQ(r->err.find("etting"), std::string::npos) << r->err;
    EXPECT_EQ(r->err.find("preferences"), std::string::npos) << r->err;
  }
  EXPECT_EQ(ScratchDir::ReadAll(store), (std::vector<unsigned char>{'<', 'b', 'a', 'd'}));
  EXPECT_FALSE(std::filesystem::exists(store + ".bad"));
}

#endif  // TESSARCH_TOOL_PATH
