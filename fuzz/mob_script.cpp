// The tutorial script reader on decoded text: lines, tokens, every command's
// arguments; each record must keep its fields in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>

#include "frontend/tutorial/mobscript.h"
#include "rules/data/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18)) return 0;
  Windows::XMemoryStream stream;
  stream.Write(data, static_cast<int>(size));
  stream.Seek(0, Windows::XSEEK_BEGIN);
  std::list<Windows::MOB_CMD> commands;
  Windows::ReadMOBStream(&stream, "fuzz.msc", commands);
  for (const Windows::MOB_CMD& c : commands) {
    if (c.command == Windows::MOB_NO_COMMAND || c.command > Windows::MOB_FLY_CAMERA_POINTS)
      std::abort();
    if (std::memchr(c.text, 0, sizeof c.text) == nullptr) std::abort();
    if (c.speaker < 0 || c.speaker > Windows::U_EMPTY) std::abort();
    if (c.style < Windows::MBS_ARROW || c.style > Windows::MBS_CENTER) std::abort();
    // Every point was read from the line: three numbers at least two bytes.
    if (c.points.size() * 6 > size) std::abort();
    if (c.command == Windows::MOB_SHOW_OBJECT && c.values.size() != 7) std::abort();
    if (c.command == Windows::MOB_MOVE_CAMERA && c.values.size() != 2) std::abort();
  }
  return 0;
}
