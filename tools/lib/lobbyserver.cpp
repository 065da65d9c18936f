// The loopback lobby server.
#include "lib/lobbyserver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <system_error>

#include "online/base/onlinetime.h"
#include "online/base/session.h"
#include "online/net/protocol.h"
#include "online/net/socket.h"
#include "platform/base/files.h"
#include "rules/board/country.h"
#include "rules/game/gamedata.h"
#include "rules/script/scriptparser.h"

namespace Tools {

using Windows::BYTE;
using Windows::XPacket;
namespace Online = Windows::Online;

// A stream over a connected descriptor: reads wait for each byte (the
// socket's per-byte wait) and end at once when the server stops. Named
// outside the unnamed namespace: LobbyServer::Connection holds one.
class LobbyFdStream : public Windows::XStream {
 public:
  // Both descriptors are borrowed: the stream never closes them. The handler thread closes the
  // socket after Handle returns, and Stop closes the pipe.
  LobbyFdStream(int fd, int stopFd) : mFd(fd), mStopFd(stopFd) {}
  // Waits for readable data (or the peer's close); false on stop or time-out.
  bool Wait(int timeoutMs) {
    // The stop pipe is polled beside the socket, so a waiting thread wakes at once when the server
    // stops. Its byte is never read, so one byte wakes every connection.
    pollfd p[2] = {{mFd, POLLIN, 0}, {mStopFd, POLLIN, 0}};
    int r = 0;
    // A signal restarts the wait with the full time-out.
    do {
      r = poll(p, 2, timeoutMs);
    } while (r < 0 && errno == EINTR);
    // A stop wins over data that is ready. Hang-up and error count as readable, so that the next
    // recv can report them.
    return r > 0 && !(p[1].revents & POLLIN) && (p[0].revents & (POLLIN | POLLHUP | POLLERR));
  }
  // Gives 1 only when all `size` bytes have arrived. On a time-out, a close or a stop it gives 0,
  // and the buffer may then be partly filled.
  int Read(void* data, int size) override {
    BYTE* out = static_cast<BYTE*>(data);
    int done = 0;
    while (done < size) {
      // The time-out starts afresh for each piece received, so a slow peer that keeps sending is
      // not cut off.
      if (!Wait(Windows::XSocket::ByteTimeout())) return 0;
      const ssize_t n = recv(mFd, out + done, static_cast<size_t>(size - done), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return 0;
      done += static_cast<int>(n);
      // A peer that writes a packet field by field waits for each
      // acknowledgement (Nagle): acknowledge at once.
      const int on = 1;
      // Linux does not keep this option on for good, so it is set again after each piece.
      setsockopt(mFd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof(on));
    }
    return 1;
  }
  int Write(const void* data, int size) override {
    const char* p = static_cast<const char*>(data);
    int sent = 0;
    while (sent < size) {
      // Without MSG_NOSIGNAL, writing to a peer that has closed would raise SIGPIPE and could end
      // the whole process. send may also take only part of the data, hence the loop.
      const ssize_t n = send(mFd, p + sent, static_cast<size_t>(size - sent), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return 0;
      sent += static_cast<int>(n);
    }
    return 1;
  }
  int Seek(long, Windows::SEEK_MODE) override { return 0; }
  int Flush() override { return 0; }
  int Descriptor() const { return mFd; }

 private:
  int mFd;
  int mStopFd;
};

namespace {

// Collects what a packet writes.
class ByteSink : public Windows::XStream {
 public:
  // Appending to memory lets Answer cut, replace or trickle a packed reply before it reaches the
  // socket, and lets ScenarioCountries keep what Store writes.
  int Write(const void* data, int size) override {
    const BYTE* p = static_cast<const BYTE*>(data);
    bytes.insert(bytes.end(), p, p + size);
    return 1;
  }
  int Read(void*, int) override { return 0; }
  int Seek(long, Windows::SEEK_MODE) override { return 0; }
  int Flush() override { return 0; }
  std::vector<BYTE> bytes;
};

// Writes the lowest byte first, whatever the machine's order: 1 gives 01 00 00 00 and -5 gives FB
// FF FF FF.
void PutWord(std::vector<BYTE>& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(static_cast<uint32_t>(v) >> (8 * i)));
}

// A text field of a record, which may lack its terminator.
std::string Field(const char* field, size_t size) {
  return std::string(field, strnlen(field, size));
}

// Cuts text that is too long and always terminates it: a field of 32 bytes keeps at most 31
// characters.
void Copy(char* field, size_t size, const std::string& text) {
  std::snprintf(field, size, "%s", text.c_str());
}

// Takes a whole decimal number that fits 32 bits. "12x", an empty string and 3000000000 are
// refused, and `*out` is then left as it was.
bool ParseInt(const std::string& s, int32_t* out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s.c_str(), &end, 10);
  // The empty string needs its own test: strtol returns 0 for it with `end` on the terminator,
  // which would look like a valid number.
  if (s.empty() || *end || errno || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

// Appends to `out`, two digits a byte: "0aff" adds 10 and 255. An odd length is refused before
// anything is added; a bad pair later on leaves the bytes before it in place.
bool ParseHex(const std::string& s, std::vector<BYTE>* out) {
  if (s.size() % 2) return false;
  for (size_t i = 0; i < s.size(); i += 2) {
    unsigned v = 0;
    if (std::sscanf(s.substr(i, 2).c_str(), "%2x", &v) != 1) return false;
    out->push_back(static_cast<BYTE>(v));
  }
  return true;
}

Windows::XTIME ServerNow() {
  return Windows::XTime(Windows::Online::Now()).ToXTIME();
}

Windows::XTIME DaysAgo(int32_t days) {
  // The product is taken in 64 bits because 30000 days are already 2592000000 seconds, beyond 32
  // signed bits. A negative number of days gives a time in the future.
  return Windows::XTime(Windows::Online::Now() - int64_t{days} * 86400).ToXTIME();
}

constexpr int32_t kMaxSeededPlayers = 100000;
// Requests and acknowledgements recorded for tests, at most.
constexpr size_t kMaxRecorded = 1 << 16;

// Player i of a "players N" seed: "player00001" and on, password "pw", with
// wins, rank, status, country and last login spread in a fixed pattern.
std::pair<std::string, LobbyServer::Account> SeededPlayer(int32_t i) {
  static const char* const kCountries[] = {"Norway", "Chile", "Japan", "Kenya", "Peru"};
  char alias[32];
  std::snprintf(alias, sizeof(alias), "player%05d", i + 1);
  LobbyServer::Account a;
  a.password = "pw";
  // The unsigned product wraps by definition, so a given index gives the same player on each run,
  // apart from the login time, which counts back from now. Index 1 has h = 2654435761, hence 12
  // wins, 22 losses and a score of 1000 + 120 - 110 = 1010.
  const uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
  a.info.wins = static_cast<int32_t>(h % 97);
  a.info.losses = static_cast<int32_t>((h >> 8) % 53);
  a.info.score = 1000 + a.info.wins * 10 - a.info.losses * 5;
  a.info.rank = static_cast<int32_t>(1 + (h >> 4) % 10);
  a.account.status = static_cast<int32_t>((h >> 12) % 3);
  Copy(a.account.country, sizeof(a.account.country), kCountries[(h >> 16) % 5]);
  Copy(a.account.name, sizeof(a.account.name), alias);
  a.lastLogin = DaysAgo(static_cast<int32_t>((h >> 20) % 30));
  return {alias, a};
}

// The country list of a new game: the map of "./scenarios/net/<scenario>.scn"
// with the scenario's countries set up, in XCountryList::Store's form. Empty
// when the script or its map cannot be read.
std::vector<BYTE> ScenarioCountries(const char* scenario) {
  const std::string script = std::string("./scenarios/net/") + scenario + ".scn";
  Windows::XScriptParser parser(Windows::DIFF_EASY);
  // The scenario name may come from a client's challenge and becomes part of a path, so it is
  // checked before the script is opened.
  if (!Quarn::isSafeDataName(scenario) || !parser.OpenScript(script.c_str())) {
    std::fprintf(stderr, "lobby: no script %s for a new game\n", script.c_str());
    return {};
  }
  Windows::XGameData holder;
  if (!holder.LoadMap(parser.GetMapInfo(), nullptr, false) || !holder.country_list) {
    std::fprintf(stderr, "lobby: the map of %s cannot be read\n", script.c_str());
    return {};
  }
  // The script's countries are laid over those of the loaded map, so the map must be loaded first.
  parser.SetupScenarioCountries(holder.country_list);
  ByteSink sink;
  holder.country_list->Store(&sink);
  return sink.bytes;
}

}  // namespace

// Matches the whole name, case included. An unknown name returns false and leaves `*mode`
// unchanged.
bool ParseHostility(const std::string& name, LobbyHostility* mode) {
  static const std::pair<const char*, LobbyHostility> kModes[] = {
      {"oversized", LobbyHostility::Oversized},  {"negative", LobbyHostility::Negative},
      {"truncated", LobbyHostility::Truncated},  {"wrong", LobbyHostility::Wrong},
      {"missing", LobbyHostility::Missing},      {"error-text", LobbyHostility::ErrorText},
      {"error-bare", LobbyHostility::ErrorBare}, {"trickle", LobbyHostility::Trickle},
      {"close", LobbyHostility::Close},          {"silence", LobbyHostility::Silence},
      {"endless", LobbyHostility::Endless},      {"none", LobbyHostility::None}};
  for (const auto& [n, m] : kModes)
    if (name == n) {
      *mode = m;
      return true;
    }
  return false;
}

// The state of one connection, living in Handle for as long as its thread serves it. An empty
// alias means that no login has succeeded yet.
struct LobbyServer::Connection {
  Connection(int fd, int stopFd) : stream(fd, stopFd) {}
  LobbyFdStream stream;
  std::string alias;
  uint64_t serial = 0;  // the account's, at the login
  // Copied from the account at login; only such a connection may create accounts.
  bool service = false;
  // Set by Answer when the connection must end once the reply is out; Handle acts on it.
  bool closeAfter = false;
};

LobbyServer::LobbyServer() = default;

LobbyServer::~LobbyServer() {
  Stop();
}

// Reads one statement a line and applies it at once, so a bad line leaves the earlier ones in
// force. `error` must not be null. The lock is held throughout, so only helpers that do not lock,
// such as AddAccount and AddNews, may be called from here.
bool LobbyServer::LoadSeed(const std::string& text, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  std::lock_guard<std::mutex> lock(mLock);
  while (std::getline(lines, line)) {
    ++number;
    const size_t hash = line.find('#');
    // A '#' starts a comment anywhere in a line, so no seeded value can contain one.
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    auto bad = [&](const std::string& why) {
      *error = "seed line " + std::to_string(number) + ": " + why;
      return false;
    };
    // key=value pairs from index `from` on, through `set`.
    auto pairs = [&](size_t from, auto set) {
      // Each word is split at its first '=', so a value may hold further ones. A word without '='
      // or with a key that `set` refuses makes the statement bad.
      for (size_t i = from; i < w.size(); ++i) {
        const size_t eq = w[i].find('=');
        if (eq == std::string::npos || !set(w[i].substr(0, eq), w[i].substr(eq + 1))) return false;
      }
      return true;
    };
    const std::string& what = w[0];
    // The form is "account alias password key=value...". With fewer than three words no branch
    // matches, and the line is reported as an unknown statement.
    if ((what == "account" || what == "service") && w.size() >= 3) {
      Account a;
      a.password = w[2];
      a.service = what == "service";
      a.info.rank = Windows::RANK_CONSCRIPT;
      a.lastLogin = ServerNow();
      // The alias serves as the name until a name= pair replaces it.
      Copy(a.account.name, sizeof(a.account.name), w[1]);
      const bool ok = pairs(3, [&](const std::string& k, const std::string& v) {
        int32_t n = 0;
        // The text keys return here, before ParseInt, which would refuse their values.
        if (k == "country") return Copy(a.account.country, sizeof(a.account.country), v), true;
        if (k == "name") return Copy(a.account.name, sizeof(a.account.name), v), true;
        if (k == "email") return Copy(a.account.email, sizeof(a.account.email), v), true;
        if (k == "text") return a.text = v, true;
        if (!ParseInt(v, &n)) return false;
        if (k == "score")
          a.info.score = n;
        else if (k == "rank")
          a.info.rank = n;
        else if (k == "wins")
          a.info.wins = n;
        else if (k == "losses")
          a.info.losses = n;
        else if (k == "position")
          a.info.position = n;
        else if (k == "status")
          a.account.status = n;
        else if (k == "login")
          a.lastLogin = DaysAgo(n);
        else
          return false;
        return true;
      });
      if (!ok) return bad("bad account field");
      AddAccount(w[1], a);
    } else if ((what == "game" || what == "challenge") && w.size() >= 2) {
      // Games and challenges share one parser that fills both records, of which only the one named
      // is kept. A key that belongs to the other kind is therefore accepted and has no effect.
      int32_t id = 0;
      if (!ParseInt(w[1], &id)) return bad("bad id");
      Windows::GAME_RECORD g;
      Windows::CHALLENGE3_RECORD c;
      g.game_id = c.challenge_id = static_cast<uint32_t>(id);
      g.result1 = g.result2 = Windows::RESULT_PLAYING;
      const bool ok = pairs(2, [&](const std::string& k, const std::string& v) {
        int32_t n = 0;
        if (k == "player1") return Copy(g.player1, 32, v), Copy(c.player1, 32, v), true;
        if (k == "player2") return Copy(g.player2, 32, v), Copy(c.player2, 32, v), true;
        if (k == "scenario") return Copy(g.scenario, 32, v), Copy(c.scenario, 32, v), true;
        if (!ParseInt(v, &n)) return false;
        if (k == "turns1")
          g.turns1 = n;
        else if (k == "turns2")
          g.turns2 = n;
        else if (k == "result1")
          g.result1 = n;
        else if (k == "result2")
          g.result2 = n;
        else if (k == "flags")
          c.flags = n;
        else
          return false;
        return true;
      });
      if (!ok) return bad("bad game or challenge field");
      if (what == "game") {
        mGames[id] = g;
      } else {
        // New challenges are numbered past the seeded ones.
        mNextChallenge = std::max(mNextChallenge, c.challenge_id + 1);
        mChallenges.push_back(c);
      }
    } else if ((what == "turn" || what == "newgame") && w.size() >= 3) {
      News n;
      n.kind = what == "turn" ? Online::KIND_TURN : Online::KIND_NEW_GAME;
      if (!ParseInt(w[2], &n.gameId)) return bad("bad game id");
      // The turn bytes are optional hex digits; without them the news carries an empty turn.
      if (w.size() > 3 && !ParseHex(w[3], &n.turn)) return bad("bad turn bytes");
      AddNews(w[1], n);
    } else if (what == "players" && w.size() == 2) {
      int32_t count = 0;
      if (!ParseInt(w[1], &count) || count < 0 || count > kMaxSeededPlayers)
        return bad("bad number of players");
      for (int32_t i = 0; i < count; ++i) {
        auto [alias, a] = SeededPlayer(i);
        AddAccount(alias, a);
      }
    } else if (what == "message" && w.size() >= 4) {
      Windows::MESSAGE2_RECORD m;
      // The second word is the receiver, whose list holds the message, and the third is the
      // sender: a stored message names its sender in `peer`.
      Copy(m.peer, sizeof(m.peer), w[2]);
      std::string body = w[3];
      // The text was split into words, so it is joined again with single spaces; longer runs of
      // blanks are not kept.
      for (size_t i = 4; i < w.size(); ++i) body += " " + w[i];
      Copy(m.text, sizeof(m.text), body);
      mMessages[w[1]].push_back(m);
    } else {
      return bad("unknown statement '" + what + "'");
    }
  }
  return true;
}

bool LobbyServer::Start(const Options& options, std::string* error) {
  mOptions = options;
  // Only the reap pipe is non-blocking: Serve reads it until it is empty, and a handler that ends
  // must not hang on a full pipe.
  if (pipe2(mStopPipe, O_CLOEXEC) != 0 || pipe2(mReapPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    *error = "cannot make the stop pipe";
    Stop();
    return false;
  }
  mListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(options.port));
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int on = 1;
  // Lets a restarted server bind a fixed port while old connections on it are still in TIME_WAIT.
  if (mListen >= 0) setsockopt(mListen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  // getsockname writes the bound address back into `where`. With port 0 the system picks a free
  // port, and this is how mPort learns it.
  socklen_t length = sizeof(where);
  if (mListen < 0 || bind(mListen, reinterpret_cast<sockaddr*>(&where), sizeof(where)) != 0 ||
      listen(mListen, 128) != 0 ||
      getsockname(mListen, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
    *error = std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno);
    // Called after the message is made, because its own write and close calls may change errno.
    Stop();
    return false;
  }
  mPort = ntohs(where.sin_port);
  // The thread starts last, when the socket already listens. A client may connect as soon as Start
  // returns and waits in the listen queue if need be.
  mThread = std::thread([this] { Serve(); });
  return true;
}

// The order matters: the flag, the waking byte, the join, and only then the closing. A second call
// finds no thread to join and no descriptor to close, so the destructor may follow an explicit
// Stop.
void LobbyServer::Stop() {
  mStopping = true;
  if (mStopPipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(mStopPipe[1], &byte, 1);
  }
  Wait();
  // Closed only after the join. The threads still poll these descriptors until then, and a closed
  // number could be given to another file.
  for (int* fd : {&mListen, &mStopPipe[0], &mStopPipe[1], &mReapPipe[0], &mReapPipe[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

void LobbyServer::Wait() {
  if (mThread.joinable()) mThread.join();
}

// Joins the handlers that have reported their end. The map belongs to Serve's thread alone and
// needs no lock; mEnded is shared and does.
void LobbyServer::ReapHandlers(std::map<uint64_t, std::thread>& handlers) {
  std::vector<uint64_t> ended;
  {
    std::lock_guard<std::mutex> lock(mLock);
    // The ids are taken out under the lock and joined without it, so that other connections and
    // the waiting tests are not held up.
    ended.swap(mEnded);
  }
  for (uint64_t id : ended) {
    auto h = handlers.find(id);
    if (h == handlers.end()) continue;
    h->second.join();
    handlers.erase(h);
  }
  std::lock_guard<std::mutex> lock(mLock);
  // mThreads counts threads not yet joined, so it can stay above mLive for a moment after a
  // connection has ended.
  mThreads = static_cast<int>(handlers.size());
  mChanged.notify_all();
}

// The accept loop. It runs until Stop or the end of the lifetime and keeps one thread for each
// connection, joining ended ones at the top of each pass.
void LobbyServer::Serve() {
  std::map<uint64_t, std::thread> handlers;
  uint64_t nextHandler = 0;
  // A limit of 0 or less would never accept anything, so at least one connection is allowed.
  const int cap = std::max(1, mOptions.maxConnections);
  const auto end =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(mOptions.lifetimeMs);
  while (!mStopping) {
    ReapHandlers(handlers);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    // At the cap, new connections wait in the listen queue until one ends.
    const bool full = static_cast<int>(handlers.size()) >= cap;
    // poll ignores a negative descriptor. At the cap this keeps clients waiting in the queue from
    // waking the loop again and again.
    pollfd p[3] = {
        {full ? -1 : mListen, POLLIN, 0}, {mStopPipe[0], POLLIN, 0}, {mReapPipe[0], POLLIN, 0}};
    // A time-out, a failed poll or a stop goes back to the top, where the flag and the time left
    // decide.
    if (poll(p, 3, static_cast<int>(left)) <= 0 || (p[1].revents & POLLIN)) continue;
    if (p[2].revents & POLLIN) {
      // Each ended handler writes a byte. All are read at once, or the next poll would return
      // immediately; the handlers themselves are joined at the top of the loop.
      char drain[256];
      while (read(mReapPipe[0], drain, sizeof(drain)) > 0) {
      }
    }
    if (!(p[0].revents & POLLIN)) continue;
    const int fd = accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // A number of its own, never reused, so an end reported late cannot be taken for a newer
    // handler.
    const uint64_t id = nextHandler++;
    {
      std::lock_guard<std::mutex> lock(mLock);
      // Counted before the thread starts, so the peak includes a connection whose handler has yet
      // to run.
      mPeak = std::max(mPeak, ++mLive);
    }
    try {
      handlers.emplace(id, std::thread([this, fd, id] {
                         Handle(fd);
                         // The socket is closed before mClosed goes up, so a test woken by
                         // WaitClosedConnections finds it already closed.
                         close(fd);
                         {
                           std::lock_guard<std::mutex> lock(mLock);
                           ++mClosed;
                           --mLive;
                           mEnded.push_back(id);
                           mChanged.notify_all();
                         }
                         // Written after the id is in mEnded, so that Serve, woken by it, finds
                         // the handler to join.
                         const char byte = 1;
                         [[maybe_unused]] const ssize_t n = write(mReapPipe[1], &byte, 1);
                       }));
      std::lock_guard<std::mutex> lock(mLock);
      mThreads = static_cast<int>(handlers.size());
    } catch (const std::system_error& e) {
      // No thread for it: the connection is refused, the server goes on.
      std::fprintf(stderr, "lobby: connection refused (%s)\n", e.what());
      close(fd);
      std::lock_guard<std::mutex> lock(mLock);
      // Takes back the count made before the thread was tried. The connection also counts as
      // closed, so a test waiting for that number does not hang.
      --mLive;
      ++mClosed;
      mChanged.notify_all();
    }
  }
  // Ends every connection still open.
  mStopping = true;
  // When the lifetime runs out nobody has called Stop, so this byte is what wakes handlers waiting
  // in poll.
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(mStopPipe[1], &byte, 1);
  // The lock must not be held here: each handler takes it once more before it ends, and the join
  // would never return.
  for (auto& [id, t] : handlers) t.join();
  {
    std::lock_guard<std::mutex> lock(mLock);
    mEnded.clear();
    mThreads = 0;
    mChanged.notify_all();
  }
  std::fprintf(stderr, "lobby: stopped\n");
}

// Serves one connection, a request at a time, until the peer leaves, a wait runs out, Answer gives
// false or the server stops. The first packet must be a login; from then on each one begins with
// its request code.
void LobbyServer::Handle(int fd) {
  Connection c(fd, mStopPipe[0]);
  bool loggedIn = false;
  while (!mStopping) {
    if (!c.stream.Wait(mOptions.idleMs)) {
      if (!mStopping && mOptions.verbose) std::fprintf(stderr, "lobby: idle connection closed\n");
      return;
    }
    char peek = 0;
    // MSG_PEEK leaves the byte in place for the packet reader. It tells a peer that left between
    // two packets, which ends quietly, from a packet that breaks off.
    if (recv(c.stream.Descriptor(), &peek, 1, MSG_PEEK) <= 0) return;  // the peer has closed
    XPacket request;
    if (!request.UnpackFromStream(&c.stream)) {
      // Status -6 ends the connection without a reply; any other unpacking error is answered
      // first.
      if (request.GetStatus() != -6) {
        XPacket reply;
        reply.PackText("Bad packet status.");
        reply.SetStatus(-1);
        reply.PackToStream(&c.stream);
      }
      if (mOptions.verbose)
        std::fprintf(stderr, "lobby: connection ends (%s)\n", request.GetError());
      return;
    }
    int32_t code = 0;
    if (!loggedIn) {
      // A login packet carries no code, so 0 stands for it. Later a request whose code cannot be
      // read becomes -1, which Answer refuses as unknown.
      code = 0;
    } else if (!Online::TakeInt(request, code)) {
      code = -1;
    }
    {
      if (loggedIn && mOptions.verbose)
        std::fprintf(stderr, "lobby: request %d from %s\n", code, c.alias.c_str());
      std::lock_guard<std::mutex> lock(mLock);
      // The record of requests keeps the latest ones only.
      if (mRequests.size() >= kMaxRecorded)
        mRequests.erase(mRequests.begin(), mRequests.begin() + kMaxRecorded / 2);
      // Logins are counted, not put in the request record, and refused attempts count too. This
      // happens before the answer, so a test may wake before the reply is sent.
      if (loggedIn)
        mRequests.push_back(code);
      else
        ++mLogins;
      mChanged.notify_all();
    }
    // The lock has been released by now; Answer takes it itself, and the mutex cannot be locked
    // twice by one thread.
    if (!Answer(c, code, request)) return;
    // Answer fills the alias only for a login that succeeds.
    loggedIn = loggedIn || !c.alias.empty();
    if (c.closeAfter) return;
  }
}

// Works in two steps: under the lock it reads the request, changes the state and builds the reply;
// without the lock it sends, and waits for acknowledgements where the request has them. False
// makes Handle end the connection.
bool LobbyServer::Answer(Connection& c, int code, XPacket& request) {
  XPacket reply;
  // Clears what was packed so far, so a refusal holds the text and status -1 and nothing else.
  auto refuse = [&](const char* text) {
    reply.Clear();
    reply.PackText(text);
    reply.SetStatus(-1);
  };
  // Request 62 reads one acknowledgement after its reply.
  bool conversation = false;
  size_t sentMessages = 0;
  std::vector<News> news;
  {
    // Held only while the reply is built. Sending under it would let one slow client stop all the
    // others.
    std::unique_lock<std::mutex> lock(mLock);
    if (code == 0) {
      int32_t version = 0, country = 0;
      char name[256] = {}, password[256] = {};
      if (!Online::TakeInt(request, version) || !Online::TakeText(request, name, sizeof(name)) ||
          !Online::TakeText(request, password, sizeof(password)) ||
          !Online::TakeInt(request, country) || version != Windows::GetProtocolVersion()) {
        refuse("Bad login packet.");
        c.closeAfter = true;
      } else {
        auto a = mAccounts.find(name);
        if (a == mAccounts.end()) {
          refuse(Online::USER_NOT_FOUND);
          c.closeAfter = true;
        } else if (a->second.password != password) {
          refuse(Online::INVALID_PASSWORD);
          c.closeAfter = true;
        } else {
          c.alias = name;
          // Kept so that later requests notice if the alias was deleted and created anew: the new
          // account has another serial.
          c.serial = a->second.serial;
          c.service = a->second.service;
          a->second.lastLogin = ServerNow();
          // A copy takes the server time, so the stored account does not change with it.
          Windows::PLAYER_LOGIN_INFO2 info = a->second.info;
          info.server_time = ServerNow();
          Online::PackRecord(reply, info);
          if (mOptions.verbose) std::fprintf(stderr, "lobby: login %s\n", name);
        }
      }
      std::memset(password, 0, sizeof(password));
    } else if (auto mine = mAccounts.find(c.alias);
               mine == mAccounts.end() || mine->second.serial != c.serial) {
      // The account was deleted since this connection logged in.
      refuse(Online::USER_NOT_FOUND);
      c.closeAfter = true;
    } else {
      Account& me = mine->second;
      switch (code) {
        case Online::REQ_CREATE_ACCOUNT: {
          char f[6][256] = {};
          bool ok = c.service;
          // Six texts in fixed order: name, email, country, alias, password and system. After the
          // first failure, or without the service right, no more are read.
          for (auto& field : f) ok = ok && Online::TakeText(request, field, sizeof(field));
          if (!ok) {
            refuse("Bad request.");
          } else if (mAccounts.count(f[3]) || !f[3][0]) {
            // A leading 1 means not created, with a message record after it; 0 means created. An
            // empty alias gets the same answer as a taken one.
            reply.PackInt(1);
            Windows::MESSAGE_RECORD m;
            Copy(m.text, sizeof(m.text), "This alias is taken.");
            Copy(m.link, sizeof(m.link), "http://127.0.0.1/aliases");
            Online::PackRecord(reply, m);
          } else {
            Account a;
            a.password = f[4];
            a.system = f[5];
            a.info.rank = Windows::RANK_CONSCRIPT;
            Copy(a.account.name, sizeof(a.account.name), f[0]);
            Copy(a.account.email, sizeof(a.account.email), f[1]);
            Copy(a.account.country, sizeof(a.account.country), f[2]);
            AddAccount(f[3], a);
            reply.PackInt(0);
          }
          break;
        }
        case Online::REQ_DELETE_ACCOUNT:
          // `me` refers to the erased account from here on, so nothing after this line may use it.
          // The empty reply still goes out before the connection closes.
          mAccounts.erase(c.alias);
          c.closeAfter = true;
          break;
        case Online::REQ_SEND_TURN: {
          int32_t id = 0, r1 = 0, r2 = 0;
          std::vector<BYTE> turn;
          if (!Online::TakeInt(request, id) || !Online::TakeData(request, turn) ||
              !Online::TakeInt(request, r1) || !Online::TakeInt(request, r2)) {
            refuse("Bad request.");
            break;
          }
          auto g = mGames.find(id);
          // The alias must sit in one of the seats. If it sits in both, it counts as the first
          // player in what follows.
          const bool first = g != mGames.end() && c.alias == g->second.player1;
          const bool second = g != mGames.end() && c.alias == g->second.player2;
          if (!first && !second) {
            // An unknown game, or one of other players, is an ordinary reply with 0 and a text.
            // The status stays good and the connection goes on.
            reply.PackInt(0);
            reply.PackText("No such game.");
            break;
          }
          Windows::GAME_RECORD& r = g->second;
          (first ? r.turns1 : r.turns2) += 1;
          (first ? r.last_turn1 : r.last_turn2) = ServerNow();
          // Each player reports its own result only.
          (first ? r.result1 : r.result2) = first ? r1 : r2;
          // The turn is queued for the other player under the same lock as the counters, and waits
          // there until that player fetches it.
          AddNews(first ? r.player2 : r.player1, News{0, Online::KIND_TURN, id, turn, {}});
          reply.PackInt(1);
          reply.PackText("Turn accepted.");
          Online::PackRecord(reply, r);
          break;
        }
        case Online::REQ_FETCH_TURNS: {
          // Sent now, removed at its acknowledgement.
          auto held = mNews.find(c.alias);
          // A copy, as the sending happens without the lock. News queued during the exchange waits
          // for the next fetch.
          if (held != mNews.end()) news = held->second;
          conversation = true;
          break;
        }
        case Online::REQ_CHALLENGES: {
          std::vector<Windows::CHALLENGE3_RECORD> sent;
          if (!Online::ReadRecordList(request, sent)) {
            refuse("Bad request.");
            break;
          }
          // Each challenge is judged by itself: a refused one is logged, and the rest still take
          // effect.
          for (const Windows::CHALLENGE3_RECORD& s : sent)
            if (!TakeChallenge(c.alias, s))
              std::fprintf(stderr, "lobby: challenge %u from %s refused\n",
                           static_cast<unsigned>(s.challenge_id), c.alias.c_str());
          // Runs before the list is built, so a challenge that has just become a game is no longer
          // sent back as open.
          StartAgreedGames();
          std::vector<Windows::CHALLENGE3_RECORD> mine;
          for (auto& held : mChallenges) {
            held.pending = 0;
            if (c.alias == held.player1 || c.alias == held.player2) mine.push_back(held);
          }
          reply.PackInt(static_cast<int32_t>(mine.size()));
          for (const auto& m : mine) Online::PackRecord(reply, m);
          break;
        }
        case Online::REQ_SET_ACCOUNT: {
          Windows::ACCOUNT_RECORD changed;
          if (!Online::TakeRecord(request, changed)) {
            refuse("Bad request.");
            break;
          }
          // An empty password field means no change, so other account data can be edited without
          // sending it.
          if (changed.password[0]) me.password = changed.password;
          // Wiped before the record is stored, so that REQ_GET_ACCOUNT does not send the new
          // password back.
          std::memset(changed.password, 0, sizeof(changed.password));
          me.account = changed;
          break;
        }
        case Online::REQ_GET_ACCOUNT:
          Online::PackRecord(reply, me.account);
          break;
        case Online::REQ_PLAYERS: {
          reply.PackInt(static_cast<int32_t>(mAccounts.size()));
          for (const auto& [alias, a] : mAccounts) {
            Windows::PLAYER6_RECORD p;
            Copy(p.alias, sizeof(p.alias), alias);
            Copy(p.country, sizeof(p.country), a.account.country);
            p.wins = a.info.wins;
            p.rank = a.info.rank;
            p.status = a.account.status;
            p.last_login = a.lastLogin;
            Online::PackRecord(reply, p);
          }
          break;
        }
        case Online::REQ_RESTORE_PROFILE:
          break;
        case Online::REQ_BROKEN_GAMES:
        case Online::REQ_FINISHED_GAMES: {
          int32_t count = 0;
          // The count comes from the client, so it is held against the packet's own count before
          // it drives a loop.
          if (!Online::TakeInt(request, count) || count < 0 || count > request.GetCount()) {
            refuse("Bad request.");
            break;
          }
          // Ids are kept under the request code, so broken and finished games stay apart for
          // ReportedGames.
          for (int32_t i = 0, id = 0; i < count; ++i)
            if (Online::TakeInt(request, id)) mReported[code].push_back(id);
          break;
        }
        case Online::REQ_PLAYER_DETAILS: {
          char alias[256] = {};
          // An alias that cannot be read is treated like one that does not exist.
          auto a = Online::TakeText(request, alias, sizeof(alias)) ? mAccounts.find(alias)
                                                                   : mAccounts.end();
          if (a == mAccounts.end()) {
            refuse(Online::USER_NOT_FOUND);
            break;
          }
          Windows::PLAYER_DETAILS_RECORD d;
          Copy(d.alias, sizeof(d.alias), a->first);
          Copy(d.name, sizeof(d.name), a->second.account.name);
          Copy(d.country, sizeof(d.country), a->second.account.country);
          Copy(d.email, sizeof(d.email), a->second.account.email);
          Copy(d.text, sizeof(d.text), a->second.text);
          d.score = a->second.info.score;
          d.wins = a->second.info.wins;
          d.losses = a->second.info.losses;
          d.last_login = a->second.lastLogin;
          // Counts the player's games that are not finished, in either seat; a game with the same
          // player in both counts once.
          for (const auto& [id, g] : mGames)
            if ((a->first == g.player1 || a->first == g.player2) && !Windows::IsFinished(g))
              ++d.active_games;
          Online::PackRecord(reply, d);
          break;
        }
        case Online::REQ_SEND_MESSAGE: {
          Windows::MESSAGE2_RECORD m;
          if (!Online::TakeRecord(request, m) || !mAccounts.count(m.peer)) {
            refuse(Online::USER_NOT_FOUND);
            break;
          }
          // In the request `peer` names the receiver. It is saved before the field is overwritten
          // with the sender's alias, taken from the login and not from the packet.
          const std::string to = m.peer;
          Copy(m.peer, sizeof(m.peer), c.alias);
          mMessages[to].push_back(m);
          break;
        }
        case Online::REQ_MESSAGES: {
          const auto& list = mMessages[c.alias];
          // Remembered so that only this many messages are removed after the acknowledgement.
          sentMessages = list.size();
          reply.PackInt(static_cast<int32_t>(list.size()));
          for (const auto& m : list) Online::PackRecord(reply, m);
          conversation = true;
          break;
        }
        case Online::REQ_ACCOUNT_STATE: {
          Windows::PLAYER_LOGIN_INFO2 info = me.info;
          info.server_time = ServerNow();
          Online::PackRecord(reply, info);
          break;
        }
        default:
          refuse("Unknown request.");
          break;
      }
    }
  }
  // Sends one reply, spoiled when it is the one to spoil; false when the
  // connection is to end.
  auto send = [&](XPacket& packet) {
    // A hostileCode of -1 spoils every reply, another value only the replies to that request.
    // Endless is left out because it changes the news loop below, not a single packet.
    const LobbyHostility mode = (mOptions.hostileCode == -1 || mOptions.hostileCode == code) &&
                                        mOptions.hostile != LobbyHostility::Endless
                                    ? mOptions.hostile
                                    : LobbyHostility::None;
    ByteSink sink;
    switch (mode) {
      case LobbyHostility::Oversized:
      case LobbyHostility::Negative:
        // Only three words go out, with 0x7ffffff0 or -5 as the last and no data after them.
        PutWord(sink.bytes, 1);
        PutWord(sink.bytes, Windows::PT_DATA);
        PutWord(sink.bytes, mode == LobbyHostility::Negative ? -5 : 0x7ffffff0);
        break;
      case LobbyHostility::Wrong: {
        XPacket wrong;
        // Keeps the number of items of the real reply but makes each a text, so a client expecting
        // numbers or records meets the wrong type.
        for (int i = 0; i < packet.GetCount(); ++i) wrong.PackText("wrong");
        wrong.PackToStream(&sink);
        break;
      }
      case LobbyHostility::Missing: {
        XPacket empty;
        empty.PackToStream(&sink);
        break;
      }
      case LobbyHostility::ErrorText:
      case LobbyHostility::ErrorBare: {
        XPacket error;
        if (mode == LobbyHostility::ErrorText) error.PackText("The lobby is closed for repairs.");
        error.SetStatus(-1);
        error.PackToStream(&sink);
        break;
      }
      case LobbyHostility::Silence:
        break;
      // The remaining modes start from the real reply; Truncated, Close and Trickle change how it
      // is sent below.
      default:
        packet.PackToStream(&sink);
        break;
    }
    // Half the bytes, rounded down: 41 become 20. Close then ends the connection at once, while
    // Truncated keeps it open with the rest missing.
    if (mode == LobbyHostility::Truncated || mode == LobbyHostility::Close)
      sink.bytes.resize(sink.bytes.size() / 2);
    if (mode == LobbyHostility::Trickle) {
      for (BYTE b : sink.bytes) {
        // Wait serves as the pause between two bytes. Running out of time is the normal case here;
        // true means that the peer sent something or left.
        if (c.stream.Wait(mOptions.trickleMs) || mStopping) return false;  // peer gone
        if (!c.stream.Write(&b, 1)) return false;
      }
    } else if (!sink.bytes.empty() &&
               !c.stream.Write(sink.bytes.data(), static_cast<int>(sink.bytes.size()))) {
      return false;
    }
    if (mode == LobbyHostility::Close) return false;
    if (mode == LobbyHostility::Truncated || mode == LobbyHostility::Silence) {
      // Waits until the peer closes or the server stops.
      char sinkByte[256];
      // With -1 there is no time limit. What the peer sends is read and thrown away until it
      // closes or the server stops.
      while (c.stream.Wait(-1) && recv(c.stream.Descriptor(), sinkByte, sizeof(sinkByte), 0) > 0) {
      }
      return false;
    }
    // After any other spoiled reply the connection ends, since the client can no longer be in step
    // with it.
    return mode == LobbyHostility::None || mode == LobbyHostility::Trickle;
  };
  // A request refused above, for instance because the account is gone, skips this branch and goes
  // out as a single reply.
  if (code == Online::REQ_FETCH_TURNS && reply.GetStatus() == 0) {
    // One reply per piece of news, each acknowledged; then a reply of kind 0.
    const bool endless = mOptions.hostile == LobbyHostility::Endless &&
                         (mOptions.hostileCode == -1 || mOptions.hostileCode == code);
    if (endless) {
      std::lock_guard<std::mutex> lock(mLock);
      // Made up if need be: the turn names one of the player's games, or game 1 if there is none.
      News n{0, Online::KIND_TURN, 1, {}, {}};
      for (const auto& [id, g] : mGames)
        if (c.alias == g.player1 || c.alias == g.player2) n.gameId = id;
      news.assign(1, n);
    }
    // One pass more than there is news: with two pieces, passes 0 and 1 send them and pass 2 sends
    // the closing 0. Endless adds nothing to `i`, so the first piece repeats until the peer or the
    // server ends it.
    for (size_t i = 0; i <= news.size(); i += endless ? 0 : 1) {
      XPacket r;
      if (i == news.size()) {
        r.PackInt(0);
      } else {
        const News& n = news[i];
        r.PackInt(n.kind);
        r.PackInt(n.gameId);
        Windows::GAME_RECORD g;
        {
          // The game is read at the moment of sending, so the record shows its present state, not
          // that of when the news was queued. The lock is released again before the send.
          std::lock_guard<std::mutex> lock(mLock);
          auto found = mGames.find(n.gameId);
          if (found != mGames.end()) g = found->second;
        }
        g.game_id = static_cast<uint32_t>(n.gameId);
        // The items go in fixed order: kind, game id, for a new game its countries and an empty
        // history, then the turn and the game record.
        if (n.kind == Online::KIND_NEW_GAME) {
          r.PackData(Windows::PT_DATA, n.countries.data(), static_cast<int>(n.countries.size()));
          r.PackData(Windows::PT_DATA, nullptr, 0);  // no history yet
        }
        r.PackData(Windows::PT_DATA, n.turn.data(), static_cast<int>(n.turn.size()));
        Online::PackRecord(r, g);
      }
      if (!send(r)) return false;
      // The closing reply is not acknowledged.
      if (i == news.size()) break;
      XPacket ack;
      // Without an acknowledgement the news stays in mNews and is sent again at the next fetch.
      if (!c.stream.Wait(mOptions.idleMs) || !ack.UnpackFromStream(&c.stream)) return false;
      // Any packet that can be read counts as an acknowledgement. Its number is only recorded, as
      // -1 when it holds none.
      int32_t value = -1;
      Online::TakeInt(ack, value);
      if (mOptions.verbose) std::fprintf(stderr, "lobby: acknowledgement %d\n", value);
      std::lock_guard<std::mutex> lock(mLock);
      if (mAcks.size() >= kMaxRecorded)
        mAcks.erase(mAcks.begin(), mAcks.begin() + kMaxRecorded / 2);
      mAcks.push_back(value);
      if (endless) continue;
      // Acknowledged: the news has arrived and leaves the held list.
      auto held = mNews.find(c.alias);
      if (held == mNews.end()) continue;
      // Found by serial, not by position, as the held list may have changed while the lock was
      // free.
      std::erase_if(held->second, [&](const News& h) { return h.serial == news[i].serial; });
      if (held->second.empty()) mNews.erase(held);
    }
    return true;
  }
  if (!send(reply)) return false;
  if (conversation) {
    XPacket ack;
    if (!c.stream.Wait(mOptions.idleMs) || !ack.UnpackFromStream(&c.stream)) return false;
    {
      int32_t value = -1;
      Online::TakeInt(ack, value);
      std::lock_guard<std::mutex> lock(mLock);
      mAcks.push_back(value);
      // Only the messages sent leave; any that came since stay held.
      auto held = mMessages.find(c.alias);
      if (held != mMessages.end()) {
        // The smaller number guards against a second connection of the same player that has
        // already removed some of them.
        held->second.erase(held->second.begin(),
                           held->second.begin() + static_cast<std::ptrdiff_t>(
                                                      std::min(sentMessages, held->second.size())));
        if (held->second.empty()) mMessages.erase(held);
      }
    }
    // An empty packet closes the exchange and tells the client that its acknowledgement was taken.
    XPacket done;
    return send(done);
  }
  return true;
}

// Turns each challenge both players have agreed to into a game with news for them. It does not
// lock: the caller must hold mLock.
void LobbyServer::StartAgreedGames() {
  for (auto held = mChallenges.begin(); held != mChallenges.end();) {
    using C = Windows::CHALLENGE3_RECORD;
    const int32_t agreed = C::FLAG_FIRST_AGREED | C::FLAG_SECOND_AGREED;
    const int32_t refused = C::FLAG_REJECTED | C::FLAG_WITHDRAWN;
    // Both agreement bits must be set, so the test compares with the whole mask. A challenge that
    // is refused, withdrawn or lacks a player stays in the list.
    if ((held->flags & agreed) != agreed || (held->flags & refused) || !held->player1[0] ||
        !held->player2[0]) {
      ++held;
      continue;
    }
    Windows::GAME_RECORD g;
    // Numbers already used by seeded games, or by those a test has set, are passed over.
    g.game_id = mNextGame++;
    while (mGames.count(static_cast<int32_t>(g.game_id))) g.game_id = mNextGame++;
    std::memcpy(g.player1, held->player1, sizeof(g.player1));
    std::memcpy(g.player2, held->player2, sizeof(g.player2));
    std::memcpy(g.scenario, held->scenario, sizeof(g.scenario));
    g.extra1 = held->extra1;
    g.turn_limit = held->turn_limit;
    g.issue_date = g.last_turn1 = g.last_turn2 = ServerNow();
    g.turns1 = g.turns2 = 0;
    g.result1 = g.result2 = Windows::RESULT_PLAYING;
    const int32_t id = static_cast<int32_t>(g.game_id);
    mGames[id] = g;
    // Reads the script and map from disk with the lock held, so other requests wait for it. If
    // they cannot be read the game still starts, and the news carries no countries.
    News news{0, Online::KIND_NEW_GAME, id, {}, ScenarioCountries(g.scenario)};
    AddNews(g.player1, news);
    // Someone playing both seats gets the news once.
    if (std::strcmp(g.player1, g.player2) != 0) AddNews(g.player2, news);
    std::fprintf(stderr, "lobby: challenge %u becomes game %d\n",
                 static_cast<unsigned>(held->challenge_id), id);
    // erase gives the next element, which is why the loop header does not advance the iterator.
    held = mChallenges.erase(held);
  }
}

// Adds a new challenge or applies an answer to a held one; false if the sender has no single seat
// in it. `sent` is a copy, so it can be corrected before it is stored. The caller holds mLock.
bool LobbyServer::TakeChallenge(const std::string& alias, Windows::CHALLENGE3_RECORD sent) {
  using C = Windows::CHALLENGE3_RECORD;
  auto seatBit = [&](const C& c) {
    const bool first = alias == Field(c.player1, sizeof(c.player1));
    const bool second = alias == Field(c.player2, sizeof(c.player2));
    // A player in both seats or in neither has no seat of its own.
    return first == second ? 0 : first ? C::FLAG_FIRST_AGREED : C::FLAG_SECOND_AGREED;
  };
  if (sent.challenge_id == 0) {
    // A new challenge: the sender holds one seat and has agreed at most.
    const int32_t own = seatBit(sent);
    if (!own) return false;
    sent.challenge_id = mNextChallenge++;
    // Only the sender's own agreement survives: a new challenge cannot arrive already accepted for
    // the other side, rejected or withdrawn.
    sent.flags &= own;
    sent.pending = 0;
    sent.issue_date = ServerNow();
    mChallenges.push_back(sent);
    return true;
  }
  auto held = std::find_if(mChallenges.begin(), mChallenges.end(),
                           [&](const C& c) { return c.challenge_id == sent.challenge_id; });
  if (held == mChallenges.end()) return false;
  // The seat is taken from the held record. The names in the packet do not count, so nobody gains
  // a seat by sending other ones.
  const int32_t own = seatBit(*held);
  if (!own) return false;
  // The answer changes the sender's agreement, the rejection and its note;
  // a withdrawal stays.
  const int32_t mine = own | C::FLAG_REJECTED;
  // If the second player has agreed and the first now sends its own agreement without a rejection,
  // both agreements stand and an earlier rejection is cleared. The other side's agreement bit in
  // the packet is ignored.
  held->flags = (held->flags & ~mine) | (sent.flags & mine) | (sent.flags & C::FLAG_WITHDRAWN);
  std::memcpy(held->note, sent.note, sizeof(held->note));
  // The note comes from the client and may fill its field, so the last byte is forced to be the
  // terminator.
  held->note[sizeof(held->note) - 1] = 0;
  return true;
}

int LobbyServer::LiveConnections() {
  std::lock_guard<std::mutex> lock(mLock);
  return mLive;
}

int LobbyServer::PeakConnections() {
  std::lock_guard<std::mutex> lock(mLock);
  return mPeak;
}

int LobbyServer::HandlerThreads() {
  std::lock_guard<std::mutex> lock(mLock);
  return mThreads;
}

// Returns at once if the condition already holds, and false if it does not come true in time. It
// works because each change of mThreads is followed by a notification.
bool LobbyServer::WaitForHandlerThreads(int atMost, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mLock);
  return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return mThreads <= atMost; });
}

std::vector<int> LobbyServer::Requests() {
  std::lock_guard<std::mutex> lock(mLock);
  return mRequests;
}

// Empties the request record only; the login count and the acknowledgements stay.
void LobbyServer::ClearRequests() {
  std::lock_guard<std::mutex> lock(mLock);
  mRequests.clear();
}

std::vector<int> LobbyServer::Acknowledgements() {
  std::lock_guard<std::mutex> lock(mLock);
  return mAcks;
}

int LobbyServer::ClosedConnections() {
  std::lock_guard<std::mutex> lock(mLock);
  return mClosed;
}

// mClosed only grows, so `count` is the total since the server was made, not the number from this
// call on.
bool LobbyServer::WaitClosedConnections(int count, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mLock);
  return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return mClosed >= count; });
}

// Counts attempts since the server was made, refused ones included.
bool LobbyServer::WaitForLogins(int count, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mLock);
  return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return mLogins >= count; });
}

// A request already in the record satisfies this at once. To wait for a new one, call
// ClearRequests before causing it. The reply may not have been sent yet.
bool LobbyServer::WaitForRequest(int code, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mLock);
  return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return std::find(mRequests.begin(), mRequests.end(), code) != mRequests.end();
  });
}

void LobbyServer::SetAccount(const std::string& alias, const Account& account) {
  std::lock_guard<std::mutex> lock(mLock);
  AddAccount(alias, account);
}

// The caller holds mLock, and an account with the same alias is replaced. A serial that is already
// set is kept, so an account read with GetAccount and put back leaves its open connections logged
// in.
void LobbyServer::AddAccount(const std::string& alias, Account account) {
  if (account.serial == 0) account.serial = mNextSerial++;
  mAccounts[alias] = std::move(account);
}

void LobbyServer::AddNews(const std::string& alias, News news) {
  // Always a new serial, whatever the caller set, even when the same news goes to two players.
  // Accounts draw on the same counter.
  news.serial = mNextSerial++;
  mNews[alias].push_back(std::move(news));
}

bool LobbyServer::GetAccount(const std::string& alias, Account* account) {
  std::lock_guard<std::mutex> lock(mLock);
  auto a = mAccounts.find(alias);
  if (a == mAccounts.end()) return false;
  *account = a->second;
  return true;
}

void LobbyServer::SetGame(const Windows::GAME_RECORD& record) {
  std::lock_guard<std::mutex> lock(mLock);
  mGames[static_cast<int32_t>(record.game_id)] = record;
}

bool LobbyServer::GetGame(int32_t gameId, Windows::GAME_RECORD* record) {
  std::lock_guard<std::mutex> lock(mLock);
  auto g = mGames.find(gameId);
  if (g == mGames.end()) return false;
  *record = g->second;
  return true;
}

// A code with no reports gives an empty list, and an empty entry for it is added to the map.
std::vector<int32_t> LobbyServer::ReportedGames(int code) {
  std::lock_guard<std::mutex> lock(mLock);
  return mReported[code];
}

std::vector<Windows::CHALLENGE3_RECORD> LobbyServer::Challenges() {
  std::lock_guard<std::mutex> lock(mLock);
  return mChallenges;
}

}  // namespace Tools
