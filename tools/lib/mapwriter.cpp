// Map descriptions, their text form and the ".map" writer.
#include "lib/mapwriter.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>

#include "lib/mapscenewriter.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/mapfile.h"
#include "rules/data/stream.h"

namespace Tools {

namespace {

using Windows::XLogicMap;

// A cell is a hex when x and y have the same parity, so odd rows start at x = 1. At width 5, row 0
// gives (5 - 0 + 1) / 2 = 3 hexes (x = 0, 2, 4) and row 1 gives (5 - 1 + 1) / 2 = 2 (x = 1, 3).
int HexesInRow(int width, int y) {
  return (width - (y & 1) + 1) / 2;
}

int TerrainFromChar(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'c') return 10 + (c - 'a');
  if (c == '~') return 1;
  if (c == '?') return Windows::T_UNKNOWN;
  return -1;
}

// Brings the logic part's map check sum to the expected value by changing
// cells that are never hexes inside the checked bytes: first the low byte of
// their country id (0 to 254, signed -128 to 127 without -1), then that of
// their terrain (0 to 12). False when these cells cannot reach the sum.
bool FixCheckSum(int width, int height, Bytes* logic) {
  using Windows::XMap;
  // Two 32-bit words, height and width, come before the cells; each cell is terrain at offset 0
  // and country at offset 4. These numbers must follow the layout BuildLogicPart writes.
  constexpr size_t kHead = 8, kCell = 8;
  const size_t checked = std::min<size_t>(logic->size(), XMap::LOGIC_CHECK_BYTES);
  // delta is what the sum still lacks. Bytes count as signed, so raising one by n raises the sum
  // by n.
  int delta = XMap::LOGIC_CHECK_SUM - XMap::LogicCheckSum(logic->data(), checked);
  // A country byte that holds 0 can take up to 127 or -128 of delta, a terrain byte at most 12, so
  // terrains change only when the countries leave a rest.
  for (const size_t field : {size_t{4}, size_t{0}}) {
    const int low = field == 4 ? -128 : 0, high = field == 4 ? 127 : 12;
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    // A byte past the checked range would not move the sum. The country list behind the cells may
    // be summed on a small map, but i < cells keeps it unchanged.
    for (size_t i = 0; delta != 0 && i < cells && kHead + kCell * i + field < checked; ++i) {
      const int x = static_cast<int>(i % static_cast<size_t>(width));
      const int y = static_cast<int>(i / static_cast<size_t>(width));
      if (((x ^ y) & 1) == 0) continue;
      uint8_t* word = logic->data() + kHead + kCell * i + field;
      if (word[1] || word[2] || word[3] || (field == 0 && word[0] > high)) continue;
      const int now = static_cast<int8_t>(word[0]);
      // Takes as much of delta as this byte can hold. With delta 300 and cells at 0, three cells
      // get 127, 127 and 46, and delta reaches 0.
      int want = std::clamp(now + delta, low, high);
      // Going to -2 oversteps by one, which a later cell can pay back: delta -1 on a cell at 0
      // stores -2 and leaves delta 1.
      if (want == -1) want = -2;  // 255 is no country id
      word[0] = static_cast<uint8_t>(want);
      delta -= want - now;
    }
  }
  return delta == 0;
}

// The sea is tested before the digits, so 1 comes out as "~". Values above 12 become "?", which
// TerrainFromChar reads back as T_UNKNOWN.
char TerrainChar(uint32_t t) {
  if (t == 1) return '~';
  if (t <= 9) return static_cast<char>('0' + t);
  if (t <= 12) return static_cast<char>('a' + (t - 10));
  return '?';
}

// Splits a line into words; a double-quoted text is one word without quotes.
bool SplitWords(const std::string& line, std::vector<std::string>* words) {
  size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    // A quote opens a text only at the start of a word. An empty text still adds a word, so
    // ParseCountry's count of nine holds for an empty name.
    if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) return false;
      words->push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    size_t end = i;
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
    words->push_back(line.substr(i, end - i));
    i = end;
  }
  return true;
}

bool ParseInt(const std::string& s, long lo, long hi, long* out) {
  // strtol gives 0 for an empty text and stops at its end, so without this test an empty quoted
  // word would pass as 0.
  if (s.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (*end != 0 || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Drops a "#" comment (outside double quotes) and trailing blanks.
std::string StripComment(const std::string& line) {
  // The flag flips at each double quote, so a "#" inside a country name stays. After an unclosed
  // quote the rest of the line is kept for SplitWords to judge.
  bool quoted = false;
  size_t cut = line.size();
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '#' && !quoted) {
      cut = i;
      break;
    }
  }
  std::string s = line.substr(0, cut);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  return s;
}

// One "country" line; symbolId maps owner characters to ids.
bool ParseCountry(const std::vector<std::string>& w, MapDesc* d, std::vector<uint32_t>* symbolId,
                  std::string* why) {
  MapCountryDesc c;
  long id = 0, econ = 0;
  // The word count is tested first, which keeps the indexing behind it in range. Id 0 and the
  // character "." are refused because both already mean a cell without an owner.
  if (w.size() != 9 || w[1].size() != 1 || w[1] == "." || !ParseInt(w[2], 1, 254, &id) ||
      w[4] != "econ" || !ParseInt(w[5], 0, 2, &econ) || w[6] != "capital") {
    *why = "expected: country CHAR ID \"NAME\" econ E capital X Y (a capital is one hex)";
    return false;
  }
  c.symbol = w[1][0];
  c.id = static_cast<uint32_t>(id);
  c.name = w[3];
  c.econ = static_cast<int>(econ);
  long x = 0, y = 0;
  // Only the largest side can be tested here, since a country line may come before the size line.
  if (!ParseInt(w[7], 0, XLogicMap::MAX_SIDE, &x) || !ParseInt(w[8], 0, XLogicMap::MAX_SIDE, &y)) {
    *why = "bad capital position";
    return false;
  }
  c.capital = XPOS(static_cast<int>(x), static_cast<int>(y));
  // A slot of 0 means a free character, which works because ids start at 1. The cast keeps
  // characters above 127 from becoming negative indexes.
  uint32_t& slot = (*symbolId)[static_cast<unsigned char>(c.symbol)];
  if (slot != 0) {
    *why = "country character used twice";
    return false;
  }
  slot = c.id;
  d->countries.push_back(c);
  return true;
}

const char kSymbols[] = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0";

}  // namespace

// Collects the rows from all lines first and resolves them afterwards, so country lines may follow
// the owner rows that use them. out is changed only once ValidateMap has accepted the whole map.
bool ParseMapText(const std::string& text, MapDesc* out, std::string* error) {
  MapDesc d;
  std::vector<std::string> terrainRows;
  std::vector<std::string> ownerRows;
  std::vector<std::string>* section = nullptr;
  std::vector<uint32_t> symbolId(256, 0);  // owner character -> country id
  std::string why;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  auto where = [&lineNo]() { return "line " + std::to_string(lineNo) + ": "; };

  while (std::getline(in, raw)) {
    ++lineNo;
    const std::string line = StripComment(raw);
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // Until the section has d.height rows, each line that is not blank is a row, even one that
    // looks like a keyword. With height 3 the fourth line ends the section; if a row is missing,
    // the next keyword line is taken in its place.
    if (section && static_cast<int>(section->size()) < d.height) {
      std::string row;
      for (char c : line)
        if (!std::isspace(static_cast<unsigned char>(c))) row += c;
      section->push_back(row);
      continue;
    }
    section = nullptr;
    std::vector<std::string> w;
    if (!SplitWords(line, &w)) return Fail(error, where() + "unclosed double quote");
    if (w[0] == "size") {
      long width = 0, height = 0;
      if (w.size() != 3 || !ParseInt(w[1], 1, XLogicMap::MAX_SIDE, &width) ||
          !ParseInt(w[2], 1, XLogicMap::MAX_SIDE, &height))
        return Fail(error, where() + "expected: size WIDTH HEIGHT (1 to " +
                               std::to_string(XLogicMap::MAX_SIDE) + " each)");
      d.width = static_cast<int>(width);
      d.height = static_cast<int>(height);
    } else if (w[0] == "terrain" || w[0] == "owners") {
      if (d.height == 0) return Fail(error, where() + "'size' must come first");
      if (w.size() != 1) return Fail(error, where() + "'" + w[0] + "' stands alone on its line");
      section = w[0] == "terrain" ? &terrainRows : &ownerRows;
      if (!section->empty()) return Fail(error, where() + "'" + w[0] + "' given twice");
    } else if (w[0] == "country") {
      if (!ParseCountry(w, &d, &symbolId, &why)) return Fail(error, where() + why);
    } else {
      return Fail(error, where() + "unknown keyword '" + w[0] + "'");
    }
  }
  if (d.height == 0) return Fail(error, "no 'size' line");
  // Counted here because the text may end inside a section, or a later size line may change the
  // height.
  if (static_cast<int>(terrainRows.size()) != d.height)
    return Fail(error, "'terrain' needs " + std::to_string(d.height) + " rows");
  if (!ownerRows.empty() && static_cast<int>(ownerRows.size()) != d.height)
    return Fail(error, "'owners' needs " + std::to_string(d.height) + " rows");

  const size_t cells = static_cast<size_t>(d.width) * d.height;
  d.terrain.assign(cells, 1);
  d.country.assign(cells, 0);
  for (int y = 0; y < d.height; ++y) {
    const std::string& row = terrainRows[y];
    // The length alone tells the two row forms apart: at width 5, row 1 may have 5 characters
    // (cells) or 2 (hexes). Where both lengths are equal, at width 1, either reading gives x = 0.
    const bool full = static_cast<int>(row.size()) == d.width;
    if (!full && static_cast<int>(row.size()) != HexesInRow(d.width, y))
      return Fail(error, "terrain row " + std::to_string(y) + ": expected " +
                             std::to_string(d.width) + " cells or " +
                             std::to_string(HexesInRow(d.width, y)) + " hexes");
    for (size_t i = 0; i < row.size(); ++i) {
      // Hexes in a row lie two cells apart, so in row 1 the character at i = 1 belongs to x = 2 *
      // 1 + 1 = 3.
      const int x = full ? static_cast<int>(i) : static_cast<int>(2 * i) + (y & 1);
      const int t = TerrainFromChar(row[i]);
      if (t < 0)
        return Fail(error, "terrain row " + std::to_string(y) + ": unknown terrain '" +
                               std::string(1, row[i]) + "'");
      d.Terrain(x, y) = static_cast<uint32_t>(t);
    }
    if (ownerRows.empty()) continue;
    const std::string& orow = ownerRows[y];
    const bool ofull = static_cast<int>(orow.size()) == d.width;
    if (!ofull && static_cast<int>(orow.size()) != HexesInRow(d.width, y))
      return Fail(error, "owner row " + std::to_string(y) + ": expected " +
                             std::to_string(d.width) + " cells or " +
                             std::to_string(HexesInRow(d.width, y)) + " hexes");
    for (size_t i = 0; i < orow.size(); ++i) {
      const int x = ofull ? static_cast<int>(i) : static_cast<int>(2 * i) + (y & 1);
      if (orow[i] == '.') continue;
      const uint32_t id = symbolId[static_cast<unsigned char>(orow[i])];
      if (id == 0)
        return Fail(error, "owner row " + std::to_string(y) + ": no country has character '" +
                               std::string(1, orow[i]) + "'");
      d.Country(x, y) = id;
    }
  }
  if (!ValidateMap(d, error)) return false;
  *out = std::move(d);
  return true;
}

bool FormatMapText(const MapDesc& d, std::string* out, std::string* error) {
  if (!ValidateMap(d, error)) return false;
  if (d.countries.size() > sizeof(kSymbols) - 1)
    return Fail(error, "too many countries for a text description");
  std::vector<char> symbolOf(256, 0);
  std::ostringstream s;
  s << "size " << d.width << " " << d.height << "\n";
  for (size_t i = 0; i < d.countries.size(); ++i) {
    const MapCountryDesc& c = d.countries[i];
    // SplitWords ends a quoted text at the next quote and knows no escape, so such a name could
    // not be read back.
    if (c.name.find('"') != std::string::npos)
      return Fail(error, "country names cannot hold a double quote");
    // An unset, "." or blank character could not be read back as an owner, so the country takes
    // the one at its place in kSymbols: the third country gets "3".
    const char sym =
        c.symbol && c.symbol != '.' && !std::isspace(static_cast<unsigned char>(c.symbol))
            ? c.symbol
            : kSymbols[i];
    symbolOf[c.id] = sym;
    s << "country " << sym << " " << c.id << " \"" << c.name << "\" econ " << c.econ << " capital "
      << c.capital.x << " " << c.capital.y << "\n";
  }
  // A character from kSymbols can meet another country's own: if the first country falls back to
  // "1" and the second brings "1", the map is refused here.
  std::set<char> used;
  for (size_t i = 0; i < d.countries.size(); ++i)
    if (!used.insert(symbolOf[d.countries[i].id]).second)
      return Fail(error, "two countries share an owner character");
  s << "terrain\n";
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) s << TerrainChar(d.Terrain(x, y));
    s << "\n";
  }
  s << "owners\n";
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      const uint32_t c = d.Country(x, y);
      s << (c == 0 ? '.' : symbolOf[c]);
    }
    s << "\n";
  }
  *out = s.str();
  return true;
}

bool BuildLogicPart(const MapDesc& d, Bytes* out, std::string* error) {
  if (!ValidateMap(d, error)) return false;
  Windows::XMemoryStream stream;
  bool ok = Windows::WriteLE<uint32_t>(&stream, static_cast<uint32_t>(d.height)) &&
            Windows::WriteLE<uint32_t>(&stream, static_cast<uint32_t>(d.width));
  for (int y = 0; ok && y < d.height; ++y)
    for (int x = 0; ok && x < d.width; ++x)
      ok = Windows::WriteLE<uint32_t>(&stream, d.Terrain(x, y)) &&
           Windows::WriteLE<uint32_t>(&stream, d.Country(x, y));

  Windows::XCountryList list;
  for (const MapCountryDesc& c : d.countries) {
    auto country = std::make_unique<Windows::XCountry>();
    country->id = static_cast<int32_t>(c.id);
    country->SetName(c.name.c_str());
    country->econ = static_cast<Windows::ECON_TYPE>(c.econ);
    // The table is indexed by econ, so econ must be one of its entries; ParseCountry lets through
    // 0 to 2.
    country->am = Windows::XCountry::Money[c.econ];
    country->capital.capital_size = 1;
    country->capital.capital_position[0] = c.capital;
    list.Set(country.release());
  }
  ok = ok && list.Store(&stream);
  if (!ok) return Fail(error, "the logic part cannot be written");

  out->resize(static_cast<size_t>(stream.Size()));
  if (stream.Seek(0, Windows::XSEEK_BEGIN) != 0 ||
      (!out->empty() && !stream.Read(out->data(), static_cast<int>(out->size()))))
    return Fail(error, "the logic part cannot be read back");
  // Runs last, since the sum may also cover the country list. A sum that cannot be reached is no
  // error here: WriteCheckedMapFile refuses such a map, while WriteMapFile writes it.
  FixCheckSum(d.width, d.height, out);
  return true;
}

bool MapFilePassesCheck(const Bytes& file) {
  using Windows::XMap;
  if (file.size() < XMap::HEADER_SIZE) return false;
  const uint32_t logic = Windows::GetLE<uint32_t>(file.data() + 4 * XMap::H_LOGIC);
  const uint32_t physic = Windows::GetLE<uint32_t>(file.data() + 4 * XMap::H_PHYSIC);
  if (logic > file.size()) return false;
  size_t end = file.size();
  // The 3D part ends the logic part only if it starts behind it and inside the file. Without the
  // scene its offset equals the file size, and end stays there.
  if (physic > logic && physic < end) end = physic;
  const size_t count = std::min<size_t>(end - logic, XMap::LOGIC_CHECK_BYTES);
  return XMap::LogicCheckSum(file.data() + logic, count) == XMap::LOGIC_CHECK_SUM;
}

bool BuildMapFile(const MapDesc& d, Bytes* out, std::string* error, bool withScene) {
  using Windows::XMap;
  Bytes logic, preview, physic;
  if (!BuildLogicPart(d, &logic, error)) return false;
  if (withScene) {
    preview = BuildPreviewImage(d);
    if (!BuildPhysicPart(d, &physic, error)) return false;
  }
  // Added in 64 bits so that the sum cannot wrap before the test; below the limit the 32-bit casts
  // in the header lose nothing.
  const uint64_t total =
      uint64_t{XMap::HEADER_SIZE} + preview.size() + logic.size() + physic.size();
  if (total > 0x7FFFFFFFu) return Fail(error, "the map file would pass 2 GiB");
  uint32_t header[XMap::HEADER_WORDS] = {};
  header[XMap::H_FIRST] = 0;
  header[XMap::H_PREVIEW] = XMap::HEADER_SIZE;
  // Each offset is the one before plus that part's size, in the order the parts are appended
  // below. An empty part shares the next offset: without the scene, H_PREVIEW and H_LOGIC are both
  // HEADER_SIZE.
  header[XMap::H_LOGIC] = header[XMap::H_PREVIEW] + static_cast<uint32_t>(preview.size());
  header[XMap::H_PHYSIC] = header[XMap::H_LOGIC] + static_cast<uint32_t>(logic.size());
  out->assign(XMap::HEADER_SIZE, 0);
  for (int i = 0; i < XMap::HEADER_WORDS; ++i) Windows::PutLE(out->data() + 4 * i, header[i]);
  out->insert(out->end(), preview.begin(), preview.end());
  out->insert(out->end(), logic.begin(), logic.end());
  out->insert(out->end(), physic.begin(), physic.end());
  return true;
}

bool WriteMapFile(const MapDesc& d, const std::string& path, std::string* error, bool withScene) {
  Bytes bytes;
  if (!BuildMapFile(d, &bytes, error, withScene)) return false;
  return WriteFileBytes(path, bytes, error);
}

bool WriteCheckedMapFile(const MapDesc& d, const std::string& path, std::string* error) {
  Bytes bytes;
  if (!BuildMapFile(d, &bytes, error, true)) return false;
  // Tested on the finished bytes before the file is opened for writing, so a refused map leaves
  // path untouched.
  if (!MapFilePassesCheck(bytes))
    return Fail(error, "the map's cells that are not hexes cannot bring it to the map check sum " +
                           std::to_string(Windows::XMap::LOGIC_CHECK_SUM));
  return WriteFileBytes(path, bytes, error);
}

bool MakeMapFromTextFile(const std::string& in, const std::string& out, std::string* error) {
  Bytes text;
  if (!ReadFileBytes(in, &text, error)) return false;
  MapDesc d;
  std::string why;
  // Errors go to a local text first, so that the input file's name can be put in front.
  if (!ParseMapText(std::string(text.begin(), text.end()), &d, &why))
    return Fail(error, in + ": " + why);
  std::string failure;
  if (!WriteCheckedMapFile(d, out, &failure)) return Fail(error, in + ": " + failure);
  return true;
}

}  // namespace Tools
