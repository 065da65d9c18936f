// The tutorial script reader: lines, tokens, the command table and records.
#include "frontend/tutorial/mobscript.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/logging.h"
#include "rules/data/securefile.h"
#include "rules/data/stream.h"
#include "rules/data/text.h"

namespace Windows {

// clang-format off
const MOB_COMMAND_NAME mob_commands[MOB_COMMAND_COUNT] = {
    {MOB_NO_COMMAND,        "NO_COMMAND"},
    {MOB_SET_CAMERA,        "SET_CAMERA"},
    {MOB_MOVE_CAMERA,       "MOVE_CAMERA"},
    {MOB_FLY_CAMERA,        "FLY_CAMERA"},
    {MOB_SELECT_UNIT,       "SELECT_UNIT"},
    {MOB_UNSELECT_UNIT,     "UNSELECT_UNIT"},
    {MOB_SELECT_UNIT2,      "SELECT_UNIT2"},
    {MOB_UNSELECT_UNIT2,    "UNSELECT_UNIT2"},
    {MOB_SELECT_COUNTRY,    "SELECT_COUNTRY"},
    {MOB_UNSELECT_COUNTRY,  "UNSELECT_COUNTRY"},
    {MOB_SELECT_CITY,       "SELECT_CITY"},
    {MOB_UNSELECT_CITY,     "UNSELECT_CITY"},
    {MOB_SHOW_OBJECT,       "SHOW_OBJECT"},
    {MOB_HIDE_OBJECT,       "HIDE_OBJECT"},
    {MOB_SHOW_BALLON,       "SHOW_BALLON"},
    {MOB_HIDE_BALLON,       "HIDE_BALLON"},
    {MOB_FLY_CAMERA_POINTS, "FLY_CAMERA_POINTS"},
    {MOB_PAUSE,             "PAUSE"},
};
// clang-format on

namespace {

// Reads the tokens of one line; every read fails once one has failed.
class MOBTokens {
 public:
  // The token buffer has room for the whole line and its terminator, since a token is cut from
  // that line. mAt points into the caller's text, which must stay alive while tokens are read.
  explicit MOBTokens(const char* line) : mAt(line), mToken(std::strlen(line) + 1, '\0') {}

  // The next token; null when it is missing or empty.
  const char* Text() {
    if (!mAt) return nullptr;
    mAt = GetToken(mAt, mToken.data());
    if (!mAt || mToken[0] == '\0') {
      // Clearing mAt makes an empty token count as a failure that lasts, because the other reads
      // test it before they go on.
      mAt = nullptr;
      return nullptr;
    }
    // The result points into the shared buffer and holds only until the next Text or Float. Int
    // and Hex leave the buffer alone.
    return mToken.c_str();
  }
  bool Int(int32_t* value) {
    if (mAt) mAt = GetToken(mAt, value);
    return mAt != nullptr;
  }
  bool Hex(int32_t* value) {
    if (mAt) mAt = GetTokenHex(mAt, value);
    return mAt != nullptr;
  }
  bool Float(float* value) {
    const char* t = Text();
    // Text that is not a number gives 0 here, so only a missing or empty token makes the read
    // fail.
    if (t) *value = static_cast<float>(std::atof(t));
    return t != nullptr;
  }
  bool Matrix(D3DXMATRIX* m) {
    // Tokens fill the matrix row by row: token 13, counted from 0, goes to m[3][1], in the row
    // that holds the position.
    for (int i = 0; i < 16; ++i)
      if (!Float(&m->m[i / 4][i % 4])) return false;
    return true;
  }

 private:
  const char* mAt;
  std::string mToken;
};

uint32_t FindCommand(const char* name) {
  // The id comes from the entry and not from the index, as the two differ at the end of the table:
  // "PAUSE" is entry 17 but has id 16.
  for (int i = 1; i < MOB_COMMAND_COUNT; ++i)
    if (std::strcmp(mob_commands[i].name, name) == 0) return mob_commands[i].id;
  return MOB_NO_COMMAND;
}

// The arguments of the command into cmd; false when one is missing.
bool ReadArguments(MOBTokens& in, MOB_CMD& cmd) {
  // Fields are written as they are read, so a failure can leave cmd half filled. ParseMOBLine then
  // drops the record.
  switch (cmd.command) {
    case MOB_SET_CAMERA:
    case MOB_FLY_CAMERA:
      return in.Matrix(&cmd.matrix);
    case MOB_MOVE_CAMERA: {
      int32_t x = 0, y = 0;
      if (!in.Int(&x) || !in.Int(&y)) return false;
      cmd.values = {x, y};
      return true;
    }
    case MOB_SHOW_OBJECT: {
      const char* kind = in.Text();
      if (!kind) return false;
      // Every kind but "ARROW" is stored as 1, whatever its text.
      cmd.object = std::strcmp(kind, "ARROW") == 0 ? MOB_OBJECT_ARROW : MOB_OBJECT_ARROW + 1;
      int32_t colour = 0;
      if (!in.Int(&cmd.param) || !in.Hex(&colour)) return false;
      // The record ends with seven values: the colour, read as hexadecimal, and then six decimal
      // numbers in script order.
      cmd.values = {colour};
      for (int i = 0; i < 6; ++i) {
        int32_t v = 0;
        if (!in.Int(&v)) return false;
        cmd.values.push_back(v);
      }
      return true;
    }
    case MOB_SHOW_BALLON: {
      if (!in.Int(&cmd.param)) return false;
      const char* speaker = in.Text();
      if (!speaker) return false;
      // The speaker is looked up before the style is read, because the next Text overwrites the
      // name.
      cmd.speaker = MOBSpeaker(speaker);
      const char* style = in.Text();
      if (!style) return false;
      // An unknown style is not an error; it becomes MBS_ARROW.
      cmd.style = std::strcmp(style, "RIGHT") == 0    ? MBS_RIGHT
                  : std::strcmp(style, "CENTER") == 0 ? MBS_CENTER
                                                      : MBS_ARROW;
      if (!in.Int(&cmd.x) || !in.Int(&cmd.y)) return false;
      const char* text = in.Text();
      if (!text) return false;
      // At most 511 characters are kept, so the terminator still fits: a text of 600 characters
      // loses its last 89.
      const size_t n = strnlen(text, MOB_TEXT_SIZE - 1);
      std::memcpy(cmd.text, text, n);
      cmd.text[n] = '\0';
      return true;
    }
    case MOB_PAUSE:
      return in.Int(&cmd.time);
    case MOB_FLY_CAMERA_POINTS: {
      int32_t count = 0;
      // A count of zero or less reads no points and still makes a good line.
      if (!in.Int(&count)) return false;
      // Points are taken as they are read: the count reserves nothing.
      for (int32_t i = 0; i < count; ++i) {
        D3DXVECTOR3 p;
        if (!in.Float(&p.x) || !in.Float(&p.y) || !in.Float(&p.z)) return false;
        cmd.points.push_back(p);
      }
      return true;
    }
    default:  // unit, country, city, object and balloon ids
      return in.Int(&cmd.param);
  }
}

}  // namespace

UNIT_TYPE MOBSpeaker(const char* name) {
  for (int t = 0; t < LOADABLE_TYPES; ++t)
    if (_units_data[t].name == name) return static_cast<UNIT_TYPE>(t);
  return U_EMPTY;
}

int MOBGets(char* buffer, int size, XStream* stream) {
  if (!buffer || size < 1) return 0;
  return UniGets(buffer, size + 1, stream);
}

int ParseMOBLine(const char* line, std::list<MOB_CMD>& out) {
  if (!line) return 0;
  std::string first(std::strlen(line) + 1, '\0');
  const char* rest = GetToken(line, first.data());
  if (!rest) return 0;  // a quote that is never closed
  if (first[0] == '\0' || first[0] == ';') return 1;
  MOBTokens in(rest);
  MOB_CMD cmd;
  cmd.command = FindCommand(first.c_str());
  // The record is appended only after all its arguments were read, so a bad line leaves the list
  // as it was.
  if (cmd.command == MOB_NO_COMMAND || !ReadArguments(in, cmd)) return 0;
  out.push_back(std::move(cmd));
  return 1;
}

void ReadMOBStream(XStream* stream, const char* name, std::list<MOB_CMD>& out) {
  out.clear();
  if (!stream) return;
  // MOBGets fills up to size + 1 bytes, hence the extra one here.
  std::string line(MOB_LINE_SIZE + 1, '\0');
  // The number counts reads, not line feeds. A line of 20000 characters is read in three pieces of
  // 8000, 8000 and 4000 and moves it on by three.
  for (int number = 1; MOBGets(line.data(), MOB_LINE_SIZE, stream); ++number)
    if (!ParseMOBLine(line.c_str(), out))
      XSmartLog::WriteError("parsing MOBScript. File %s, line %d.", name ? name : "", number);
}

int ReadMOBScript(const char* name, std::list<MOB_CMD>& out) {
  if (!name || !name[0]) return 0;
  XMemoryStream stream;
  if (!XSecureFile::Decode(&stream, name)) return 0;
  // ReadMOBStream starts at the current position, so the stream is rewound after Decode has filled
  // it.
  stream.Seek(0, XSEEK_BEGIN);
  ReadMOBStream(&stream, name, out);
  return 1;
}

}  // namespace Windows
