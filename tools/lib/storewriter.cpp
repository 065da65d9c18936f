// The writer of local stores of online games from a text description.
#include "lib/storewriter.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "online/base/onlinetime.h"
#include "online/base/session.h"
#include "online/store/clientstorage.h"
#include "platform/base/files.h"
#include "rules/data/packet.h"

namespace Tools {
namespace {

using Windows::Online::XClientStorage;
namespace fs = std::filesystem;

// Thrown by the helpers at whatever depth they find a problem; WriteStore catches it and adds the
// description's name and line, so they need not know either.
struct Failure {
  std::string why;
};

// Splits a line into words up to an unquoted "#"; "double quotes" keep
// blanks and "#" inside a word and also work after key=.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::string word;
  // any records that a word has begun, even an empty one: "" alone gives an empty word, while a
  // run of blanks gives none.
  bool quoted = false, any = false;
  for (char c : line) {
    if (!quoted && c == '#') break;
    // The quotes themselves are dropped: player1="Ann # 2" becomes the single word player1=Ann #
    // 2.
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) out.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (quoted) throw Failure{"a quoted text is not closed"};
  if (any) out.push_back(word);
  return out;
}

// Base 0 lets the text be decimal, hex (0x10 is 16) or octal (010 is 8). Values up to 4294967295
// are accepted and come back with the same 32 bits, so that one returns as -1 and a caller with an
// unsigned field casts it back.
int32_t Number(const std::string& text) {
  size_t used = 0;
  long long v = 0;
  try {
    v = std::stoll(text, &used, 0);
  } catch (...) {
    used = 0;
  }
  // stoll stops at the first foreign character, so "12x" uses 2 of 3 characters and is refused.
  // After an exception used is 0, which fails for a text that is not empty; the empty one has its
  // own test.
  if (used != text.size() || text.empty() || v < INT32_MIN || v > UINT32_MAX)
    throw Failure{"'" + text + "' is not a number"};
  return static_cast<int32_t>(v);
}

Windows::XTIME Stamp(const std::string& text) {
  // Exactly fourteen digits, as in 20240131120000; dashes or blanks between the parts are refused
  // before the conversion.
  if (text.size() != 14 || text.find_first_not_of("0123456789") != std::string::npos)
    throw Failure{"'" + text + "' is not a time stamp YYYYMMDDhhmmss"};
  return Windows::XTime(text.c_str()).ToXTIME();
}

// N is deduced from the record's array, so the limit follows the field: a char[16] takes at most
// 15 bytes. Clearing the whole field first supplies the terminator and leaves no stale bytes in
// the stored record.
template <size_t N>
void Text(char (&field)[N], const std::string& text) {
  if (text.size() >= N) throw Failure{"'" + text + "' is longer than " + std::to_string(N - 1)};
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), text.size());
}

// key=value pairs; every key must be known to the statement.
using Setters = std::map<std::string, std::function<void(const std::string&)>>;
// from skips the words that are not pairs: the verb, and for a game its number too. Setters run
// from left to right, so a repeated key keeps its last value.
void Apply(const std::vector<std::string>& words, size_t from, const Setters& setters) {
  for (size_t i = from; i < words.size(); ++i) {
    // The first "=" splits the word, so a value may itself contain "=".
    const size_t eq = words[i].find('=');
    if (eq == std::string::npos) throw Failure{"'" + words[i] + "' is not key=value"};
    auto it = setters.find(words[i].substr(0, eq));
    if (it == setters.end()) throw Failure{"unknown key '" + words[i].substr(0, eq) + "'"};
    it->second(words[i].substr(eq + 1));
  }
}

// The check comes first to get a reason worth reporting. An empty file gives an empty string,
// which Game treats like a key that was not given for all but the country list.
std::string ReadFile(const fs::path& path) {
  std::string error;
  if (!Quarn::checkReadableFile(path.c_str(), &error)) throw Failure{error};
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Zero from a store call counts as failure and ends the run through Failure.
void Check(int result, const std::string& what) {
  if (!result) throw Failure{"cannot write " + what};
}

// State that outlasts a line. Games, info and the number lists are written as their statements are
// read; challenges, messages, listed players and the offset are gathered here and written by
// Finish.
struct Builder {
  // File keys are joined to this, so they resolve beside the description although the working
  // folder is the output one; an absolute path in a key replaces it.
  fs::path base;  // the description's folder
  std::string alias;
  myList<Windows::CHALLENGE3_RECORD> challenges;
  myList<Windows::MESSAGE2_RECORD> messages;
  myList<Windows::PLAYER6_RECORD> players;
  // Each flag is set by the first statement of its kind; without one, Finish makes no call for
  // that list.
  bool anyChallenge = false, anyMessage = false, anyPlayer = false;
  // Tells "offset 0" from no offset statement at all.
  bool hasOffset = false;
  int32_t offset = 0;

  void Game(const std::vector<std::string>& w) {
    if (w.size() < 2) throw Failure{"game needs a number"};
    const int id = Number(w[1]);
    // Also refuses numbers above 2147483647, which Number returns as negative.
    if (id <= 0) throw Failure{"a game number is greater than 0"};
    Windows::GAME_RECORD g;
    g.game_id = static_cast<uint32_t>(id);
    g.result1 = g.result2 = Windows::RESULT_PLAYING;
    g.turn_limit = Windows::MakeTurnLimit(14);
    // File contents wait here until the whole line has been accepted.
    std::string countries, history, script, in, out;
    bool justIn = false;
    const Setters s = {
        {"player1", [&](auto& v) { Text(g.player1, v); }},
        {"player2", [&](auto& v) { Text(g.player2, v); }},
        {"scenario", [&](auto& v) { Text(g.scenario, v); }},
        {"turns1", [&](auto& v) { g.turns1 = Number(v); }},
        {"turns2", [&](auto& v) { g.turns2 = Number(v); }},
        {"result1", [&](auto& v) { g.result1 = Number(v); }},
        {"result2", [&](auto& v) { g.result2 = Number(v); }},
        {"extra1", [&](auto& v) { g.extra1 = Number(v); }},
        {"extra2", [&](auto& v) { g.extra2 = Number(v); }},
        {"limit", [&](auto& v) { g.turn_limit = Windows::MakeTurnLimit(Number(v)); }},
        {"last1", [&](auto& v) { g.last_turn1 = Stamp(v); }},
        {"last2", [&](auto& v) { g.last_turn2 = Stamp(v); }},
        {"issue", [&](auto& v) { g.issue_date = Stamp(v); }},
        {"countries", [&](auto& v) { countries = ReadFile(base / v); }},
        {"history", [&](auto& v) { history = ReadFile(base / v); }},
        {"script", [&](auto& v) { script = ReadFile(base / v); }},
        {"in", [&](auto& v) { in = ReadFile(base / v); }},
        {"out", [&](auto& v) { out = ReadFile(base / v); }},
        {"justin", [&](auto& v) { justIn = Number(v) != 0; }},
    };
    // Parsing and file reading finish here, before the store is touched, so a bad key or an
    // unreadable file on this line does not cost an existing game with the same number.
    Apply(w, 2, s);
    // The order of a game arriving from the server: the record last.
    XClientStorage::Destroy(id);
    XClientStorage::CreateGame(id);
    const std::string name = "game " + std::to_string(id);
    // Stored even without a countries key, then with length 0, unlike the optional parts below.
    Check(
        XClientStorage::StoreCountryList(id, countries.data(), static_cast<int>(countries.size())),
        name + " country list");
    if (!history.empty())
      Check(XClientStorage::RewriteHistory(id, history.data(), static_cast<int>(history.size())),
            name + " history");
    if (!script.empty())
      Check(XClientStorage::StoreScript(id, script.data(), static_cast<int>(script.size())),
            name + " script");
    if (!in.empty()) {
      // The incoming turn is wrapped in a data packet, whereas the outgoing one below is handed
      // over as a plain stream.
      Windows::XPacket packet;
      packet.PackData(Windows::PT_DATA, in.data(), static_cast<int>(in.size()));
      Check(XClientStorage::PutInPack(id, &packet), name + " packet.in");
    }
    if (!out.empty()) {
      Windows::XMemoryStream body;
      body.Write(out.data(), static_cast<int>(out.size()));
      Check(XClientStorage::PutOutPack(id, &body), name + " packet.out");
    }
    if (justIn) Check(XClientStorage::SetJustInGame(id), name + " just.in");
    Check(XClientStorage::StoreGR(g.game_id, g), name + " record");
  }

  void Challenge(const std::vector<std::string>& w) {
    Windows::CHALLENGE3_RECORD c;
    c.turn_limit = Windows::MakeTurnLimit(14);
    // The setters hold references to the local record, so the map must not outlive this call.
    const Setters s = {
        {"id", [&](auto& v) { c.challenge_id = static_cast<uint32_t>(Number(v)); }},
        {"player1", [&](auto& v) { Text(c.player1, v); }},
        {"player2", [&](auto& v) { Text(c.player2, v); }},
        {"player1_open", [&](auto& v) { c.player1_open = Number(v); }},
        {"player2_open", [&](auto& v) { c.player2_open = Number(v); }},
        {"min_rank", [&](auto& v) { c.min_rank = Number(v); }},
        {"max_rank", [&](auto& v) { c.max_rank = Number(v); }},
        {"random_race", [&](auto& v) { c.random_race = Number(v); }},
        {"option", [&](auto& v) { c.option = Number(v); }},
        {"scenario", [&](auto& v) { Text(c.scenario, v); }},
        {"extra1", [&](auto& v) { c.extra1 = Number(v); }},
        {"flags", [&](auto& v) { c.flags = Number(v); }},
        {"limit", [&](auto& v) { c.turn_limit = Windows::MakeTurnLimit(Number(v)); }},
        {"issue", [&](auto& v) { c.issue_date = Stamp(v); }},
        {"pending", [&](auto& v) { c.pending = Number(v); }},
        {"note", [&](auto& v) { Text(c.note, v); }},
    };
    Apply(w, 1, s);
    // Reached only when every key was accepted, so a half-filled record never enters the list.
    challenges.push_back(c);
    anyChallenge = true;
  }

  void Message(const std::vector<std::string>& w) {
    Windows::MESSAGE2_RECORD m;
    const Setters s = {
        {"id", [&](auto& v) { m.message_id = Number(v); }},
        {"extra1", [&](auto& v) { m.extra1 = Number(v); }},
        {"extra2", [&](auto& v) { m.extra2 = Number(v); }},
        {"peer", [&](auto& v) { Text(m.peer, v); }},
        {"text", [&](auto& v) { Text(m.text, v); }},
    };
    Apply(w, 1, s);
    messages.push_back(m);
    anyMessage = true;
  }

  void Listed(const std::vector<std::string>& w) {
    Windows::PLAYER6_RECORD p;
    const Setters s = {
        {"alias", [&](auto& v) { Text(p.alias, v); }},
        {"wins", [&](auto& v) { p.wins = Number(v); }},
        {"stat1", [&](auto& v) { p.stat1 = Number(v); }},
        {"stat2", [&](auto& v) { p.stat2 = Number(v); }},
        {"stat3", [&](auto& v) { p.stat3 = Number(v); }},
        {"status", [&](auto& v) { p.status = Number(v); }},
        {"rank", [&](auto& v) { p.rank = Number(v); }},
        {"country", [&](auto& v) { Text(p.country, v); }},
        {"login", [&](auto& v) { p.last_login = Stamp(v); }},
    };
    Apply(w, 1, s);
    players.push_back(p);
    anyPlayer = true;
  }

  void Info(const std::vector<std::string>& w) {
    Windows::PLAYER_LOGIN_INFO2 i;
    // The default is the current time; a server key replaces it.
    i.server_time = Windows::XTime(Windows::Online::Now()).ToXTIME();
    const Setters s = {
        {"wins", [&](auto& v) { i.wins = Number(v); }},
        {"losses", [&](auto& v) { i.losses = Number(v); }},
        {"score", [&](auto& v) { i.score = Number(v); }},
        {"rank", [&](auto& v) { i.rank = Number(v); }},
        {"position", [&](auto& v) { i.position = Number(v); }},
        {"server", [&](auto& v) { i.server_time = Stamp(v); }},
    };
    Apply(w, 1, s);
    Check(XClientStorage::StorePlayeInfo(i), "pi.bin");
  }

  // add is one of the store's list functions. Numbers are added one by one, so those before a bad
  // word have already been added when the failure is thrown; a line with no numbers does nothing.
  void Numbers(const std::vector<std::string>& w, int (*add)(int)) {
    for (size_t i = 1; i < w.size(); ++i) Check(add(Number(w[i])), w[0] + " list");
  }

  // Needs at least one word, which WriteStore ensures by skipping empty lines.
  void Statement(const std::vector<std::string>& w) {
    const std::string& verb = w[0];
    if (verb == "player") {
      if (w.size() < 2 || w.size() > 3) throw Failure{"player ALIAS [FOLDER]"};
      // Without a folder the alias serves as one, so it must then pass the folder name check as
      // well.
      const std::string folder = w.size() == 3 ? w[2] : w[1];
      if (!Quarn::isSafeDataName(folder.c_str()))
        throw Failure{"'" + folder + "' cannot be a folder name"};
      alias = w[1];
      // The store calls take no player argument, so the player is set before any other statement
      // is let through.
      Windows::Online::SetCurrentPlayer(alias.c_str(), folder.c_str());
      // A relative path: it lands in the output folder because WriteStore has already made that
      // the working folder.
      fs::create_directories(fs::path("save") / folder / "net");
      return;
    }
    // alias is empty until a player statement has succeeded, which makes that statement the
    // required first one.
    if (alias.empty()) throw Failure{"the description begins with: player ALIAS"};
    if (verb == "game")
      Game(w);
    else if (verb == "challenge")
      Challenge(w);
    else if (verb == "message")
      Message(w);
    else if (verb == "listed")
      Listed(w);
    else if (verb == "info")
      Info(w);
    else if (verb == "broken")
      Numbers(w, XClientStorage::AddToBroken);
    else if (verb == "finish")
      Numbers(w, XClientStorage::AddToFinishList);
    else if (verb == "offset") {
      if (w.size() != 2) throw Failure{"offset SECONDS"};
      // A later offset statement replaces an earlier one; negative values are accepted.
      offset = Number(w[1]);
      hasOffset = true;
    } else {
      throw Failure{"unknown statement '" + verb + "'"};
    }
  }

  // Runs after the last line because each list is stored in one call and must be complete by then.
  void Finish() {
    if (anyChallenge) Check(XClientStorage::StoreChallengeList(challenges), "chl2.bin");
    if (anyMessage) Check(XClientStorage::StoreMessageList(messages), "msgl.bin");
    if (anyPlayer) Check(XClientStorage::StorePlayersList(players), "pll.bin");
    if (hasOffset) {
      // A positive offset puts the server behind this machine: 3600 stores the time one hour ago.
      const int64_t server = Windows::Online::Now() - offset;
      Check(XClientStorage::SetServerTime(&server), "time.bin");
    }
  }
};

// Restores the working folder and the open player when the writer is done.
class Scope {
 public:
  // Must be constructed before the working folder or the player changes, since it records both as
  // they are now.
  Scope()
      : mCwd(fs::current_path()),
        mAlias(Windows::Online::CurrentAlias()),
        mFolder(Windows::Online::LoggedPlayerName()) {}
  // Runs on success, on failure and while an exception unwinds. The error_code form keeps a folder
  // that has since vanished from throwing out of the destructor.
  ~Scope() {
    std::error_code ec;
    fs::current_path(mCwd, ec);
    Windows::Online::SetCurrentPlayer(mAlias.c_str(), mFolder.c_str());
  }

 private:
  fs::path mCwd;
  std::string mAlias, mFolder;
};

}  // namespace

// A false return does not undo anything: what earlier statements wrote stays in outFolder.
bool WriteStore(const std::string& description, const std::string& outFolder, std::string* error) {
  std::string reason;
  if (!Quarn::checkReadableFile(description.c_str(), &reason)) {
    if (error) *error = reason;
    return false;
  }
  // Opened, like the base folder worked out below, before the working folder changes; a relative
  // description path would otherwise be looked up inside outFolder.
  std::ifstream in(description);
  Builder b;
  b.base = fs::absolute(fs::path(description)).parent_path();
  Scope scope;
  int lineNo = 0;
  try {
    std::error_code ec;
    fs::create_directories(outFolder, ec);
    // This overwrites the result of creating the folder, so the test below asks only whether it
    // could be entered.
    fs::current_path(outFolder, ec);
    if (ec) throw Failure{"cannot enter " + outFolder + ": " + ec.message()};
    std::string line;
    while (std::getline(in, line)) {
      ++lineNo;
      const auto words = Words(line);
      if (!words.empty()) b.Statement(words);
    }
    // Failures in Finish belong to no single line; 0 makes the message below leave the line number
    // out.
    lineNo = 0;
    b.Finish();
  } catch (const Failure& f) {
    if (error)
      *error = lineNo ? description + ":" + std::to_string(lineNo) + ": " + f.why
                      : description + ": " + f.why;
    return false;
  }
  return true;
}

}  // namespace Tools
