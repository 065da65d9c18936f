// A loopback lobby server for tests and `tessarch-tool lobby`: speaks the
// lobby protocol on 127.0.0.1, keeps accounts, games, challenges and
// messages in memory from a plain-text seed, serves each connection on a
// thread of its own (at most Options::maxConnections at once, each closed
// after Options::idleMs without a request), and can answer with hostile
// replies. Passwords are never logged.
//
// Seed, one statement a line ("#" starts a comment):
//   account ALIAS PASSWORD key=value...   score rank wins losses position
//                                         status country name email text
//                                         login (days before now)
//   players N                             N generated players "player00001"
//                                         on (password "pw"), for long lists
//   service ALIAS PASSWORD                the service account (request 12)
//   game ID key=value...                  player1 player2 scenario turns1
//                                         turns2 result1 result2
//   turn ALIAS GAME [HEX]                 a kind-1 reply waiting for ALIAS
//   newgame ALIAS GAME                    a kind-2 reply waiting for ALIAS
//   challenge ID key=value...             player1 player2 scenario flags
//
// A challenge that both seats agreed to (flags 2 and 4, neither 1 nor 8)
// becomes a game for both players at the next challenge exchange (53): its
// news (kind 2) carries the country list of the scenario's map
// ("./scenarios/net/<scenario>.scn" in the working folder), no history and
// the record with counters 0 and results 1. A turn handed in (42) reaches
// the opponent as news of kind 1; news stays held until its acknowledgement
// in the 43 conversation arrives.
//
// Who may change what: a request of an account deleted since its login is
// refused ("User not found."); a challenge (45) is changed only by a player
// in one of its seats, each only in its own seat's agreement, and a new one
// starts with no agreement but its sender's; a turn (42) sets only the
// sender's own result code.
//   message TO FROM TEXT...               a message waiting for TO
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online/records/records.h"
#include "rules/data/packet.h"

namespace Tools {

// How the server spoils the replies it is told to spoil.
enum class LobbyHostility {
  None,
  Oversized,  // an item size far above the packet caps
  Negative,   // a negative item size
  Truncated,  // half the reply, then silence
  Wrong,      // every item a string
  Missing,    // status 0 without items
  ErrorText,  // status -1 with a text
  ErrorBare,  // status -1 without items
  Trickle,    // the whole reply, one byte per interval
  Close,      // half the reply, then the connection closes
  Silence,    // no reply; waits until the peer closes
  Endless,    // the 43 conversation answers every acknowledgement with a turn
};
// The names taken by --hostile: oversized negative truncated wrong missing
// error-text error-bare trickle close silence endless.
bool ParseHostility(const std::string& name, LobbyHostility* mode);

class LobbyServer {
 public:
  struct Options {
    int port = 0;
    LobbyHostility hostile = LobbyHostility::None;
    // Which reply is spoiled: 0 the login, a request code, -1 every reply.
    int hostileCode = -1;
    int trickleMs = 20;
    // The server ends by itself after this long.
    int lifetimeMs = 5 * 60 * 1000;
    // Connections served at once; further ones wait in the listen queue.
    int maxConnections = 64;
    // A connection that sends nothing for this long is closed.
    int idleMs = 2 * 60 * 1000;
    // Logs each connection's requests to standard error.
    bool verbose = true;
  };

  LobbyServer();
  ~LobbyServer();
  LobbyServer(const LobbyServer&) = delete;
  LobbyServer& operator=(const LobbyServer&) = delete;

  // Adds the seed's statements; false with the line named in *error.
  bool LoadSeed(const std::string& text, std::string* error);
  // Binds 127.0.0.1 and starts serving; false with the reason.
  bool Start(const Options& options, std::string* error);
  int Port() const { return mPort; }
  // Ends serving (also a connection in progress) and waits for it.
  void Stop();
  // Waits until the server has ended by itself or was stopped.
  void Wait();

  // What happened, for tests: every request code received after a login,
  // in order, and the number of connections that have ended.
  std::vector<int> Requests();
  int ClosedConnections();
  // The acknowledgements received in the 43 and 62 conversations, in order.
  std::vector<int> Acknowledgements();
  // Waits (up to timeoutMs) until `count` connections have ended.
  bool WaitClosedConnections(int count, int timeoutMs);
  void ClearRequests();
  // Waits (up to timeoutMs) until `count` login packets have arrived.
  bool WaitForLogins(int count, int timeoutMs);
  // Waits (up to timeoutMs) until a request with the code has arrived.
  bool WaitForRequest(int code, int timeoutMs);
  // Connections being served now, the most ever served at once, and the
  // handler threads the server holds (running, or ended and not yet joined).
  int LiveConnections();
  int PeakConnections();
  int HandlerThreads();
  // Waits (up to timeoutMs) until the server holds at most atMost handler
  // threads.
  bool WaitForHandlerThreads(int atMost, int timeoutMs);

  // State, for tests (copies under the lock).
  struct Account {
    std::string password;
    // Set when the account is made; a login remembers it, so that a
    // connection of a deleted account never acts for a new one.
    uint64_t serial = 0;
    bool service = false;
    // The system description sent with the account's creation (12).
    std::string system;
    Windows::PLAYER_LOGIN_INFO2 info;
    // The profile of requests 53 and 54; its password field stays empty.
    Windows::ACCOUNT_RECORD account;
    Windows::XTIME lastLogin;
    std::string text;  // the player's own text (request 60)
  };
  struct News {
    // The server's number of the piece of news, for its acknowledgement.
    uint64_t serial = 0;
    int32_t kind = 1;
    int32_t gameId = 0;
    std::vector<Windows::BYTE> turn;
    std::vector<Windows::BYTE> countries;  // kind 2: the new game's country list
  };
  void SetAccount(const std::string& alias, const Account& account);
  bool GetAccount(const std::string& alias, Account* account);
  void SetGame(const Windows::GAME_RECORD& record);
  bool GetGame(int32_t gameId, Windows::GAME_RECORD* record);
  std::vector<int32_t> ReportedGames(int code);
  std::vector<Windows::CHALLENGE3_RECORD> Challenges();

 private:
  struct Connection;
  void Serve();
  void Handle(int fd);
  bool Answer(Connection& c, int code, Windows::XPacket& request);
  // Every held challenge that both seats agreed to becomes a new game (turn
  // counters 0, results 1) with news of kind 2 for both players, and leaves
  // the challenge list. Under mLock.
  void StartAgreedGames();
  // Account and news numbering. Under mLock.
  void AddAccount(const std::string& alias, Account account);
  void AddNews(const std::string& alias, News news);
  // One challenge of request 45 from alias; false when alias may not make
  // or change it. Under mLock.
  bool TakeChallenge(const std::string& alias, Windows::CHALLENGE3_RECORD sent);
  // The handlers: each connection's thread, joined once it has ended.
  void ReapHandlers(std::map<uint64_t, std::thread>& handlers);

  Options mOptions;
  int mListen = -1;
  int mStopPipe[2] = {-1, -1};
  // A handler that ends writes a byte here, waking the serving loop.
  int mReapPipe[2] = {-1, -1};
  int mPort = 0;
  std::thread mThread;
  std::atomic<bool> mStopping{false};

  std::mutex mLock;
  std::condition_variable mChanged;
  std::map<std::string, Account> mAccounts;
  std::map<int32_t, Windows::GAME_RECORD> mGames;
  std::map<std::string, std::vector<News>> mNews;
  std::map<std::string, std::vector<Windows::MESSAGE2_RECORD>> mMessages;
  std::vector<Windows::CHALLENGE3_RECORD> mChallenges;
  std::map<int, std::vector<int32_t>> mReported;
  std::vector<int> mRequests;
  std::vector<int> mAcks;
  int mClosed = 0;
  int mLogins = 0;
  int mLive = 0;
  int mPeak = 0;
  int mThreads = 0;
  std::vector<uint64_t> mEnded;  // handlers to join
  uint64_t mNextSerial = 1;
  uint32_t mNextChallenge = 1000;
  uint32_t mNextGame = 5000;
};

}  // namespace Tools
