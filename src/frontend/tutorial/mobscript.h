// Tutorial and objectives scripts: one command a line (move and fly the
// camera, select units and countries, arrows, speech balloons, pauses), kept
// in the scrambled container. The reader turns a script into command records.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "dx8/core/d3dx8math.h"
#include "rules/board/unittype.h"

namespace Windows {

class XStream;
class XMemoryStream;

enum MOB_COMMAND : uint32_t {
  MOB_NO_COMMAND = 0,
  MOB_SET_CAMERA = 1,
  MOB_MOVE_CAMERA = 2,
  MOB_FLY_CAMERA = 3,
  MOB_SELECT_UNIT = 4,
  MOB_UNSELECT_UNIT = 5,
  MOB_SELECT_UNIT2 = 6,
  MOB_UNSELECT_UNIT2 = 7,
  MOB_SELECT_COUNTRY = 8,
  MOB_UNSELECT_COUNTRY = 9,
  MOB_SELECT_CITY = 10,
  MOB_UNSELECT_CITY = 11,
  MOB_SHOW_OBJECT = 12,
  MOB_HIDE_OBJECT = 13,
  MOB_SHOW_BALLON = 14,
  MOB_HIDE_BALLON = 15,
  MOB_PAUSE = 16,
  MOB_FLY_CAMERA_POINTS = 17,
};

enum MOB_BALLON_STYLE : int32_t { MBS_ARROW = 0, MBS_RIGHT = 1, MBS_CENTER = 2 };

struct MOB_COMMAND_NAME {
  uint32_t id;
  const char* name;
};

// The command table in its order; lookup skips entry 0, so "NO_COMMAND" is
// never recognised.
inline constexpr int MOB_COMMAND_COUNT = 18;
extern const MOB_COMMAND_NAME mob_commands[MOB_COMMAND_COUNT];

// The longest line the reader takes (a longer one goes on as the next line)
// and the longest balloon text kept.
inline constexpr int MOB_LINE_SIZE = 8000;
inline constexpr int MOB_TEXT_SIZE = 512;
// The object kind of an arrow.
inline constexpr int32_t MOB_OBJECT_ARROW = 0;

// One command; each fills only the fields its command names.
struct MOB_CMD {
  uint32_t command = MOB_NO_COMMAND;
  int32_t param = 0;  // unit, country, city, object or balloon id
  D3DXMATRIX matrix;  // row 4 holds the position
  float spare[4] = {};
  int32_t time = 0;  // milliseconds
  MOB_BALLON_STYLE style = MBS_ARROW;
  char text[MOB_TEXT_SIZE] = {};
  int32_t x = 0;  // balloon hex
  int32_t y = 0;
  UNIT_TYPE speaker = U_EMPTY;
  std::vector<D3DXVECTOR3> points;
  int32_t object = MOB_OBJECT_ARROW;
  std::vector<int32_t> values;
};

// Reads one line of at most size characters into buffer (which holds size +
// 1 bytes): carriage returns are dropped, a line feed ends the line, a full
// line ends where it is and the rest comes next. 0 at the end of the stream,
// where the characters after the last line feed are dropped.
int MOBGets(char* buffer, int size, XStream* stream);

// Parses one line and appends at most one record. 1 for a good line, also a
// comment (first token starting with ";") or an empty line; 0 for an unknown
// command (names are case-sensitive) or a missing argument.
int ParseMOBLine(const char* line, std::list<MOB_CMD>& out);

// Reads every line of the stream from its position; a bad line is logged
// with name and its line number and skipped. The records replace out's.
void ReadMOBStream(XStream* stream, const char* name, std::list<MOB_CMD>& out);

// Decodes the named container and reads it as above. 0, with out unchanged
// and nothing logged, when the file cannot be decoded.
int ReadMOBScript(const char* name, std::list<MOB_CMD>& out);

// The unit type whose name in the unit-type table equals the text
// (case-sensitive, types 0 to 25); U_EMPTY for none.
UNIT_TYPE MOBSpeaker(const char* name);

}  // namespace Windows
