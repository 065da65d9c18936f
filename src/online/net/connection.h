// One connection to the lobby server with its worker thread: the worker
// connects, logs in once, then carries requests one at a time until the
// connection is destroyed. The game thread hands requests over and runs a
// modal loop; the worker never touches the loop: it raises a break flag
// that the loop's owner turns into the loop's end (XConnectionDialog).
//
// The game thread and the worker share three locks (the log, the request
// hand-over, the socket) and never hold two at once. After an abort the
// caller's reply packet is detached: a late reply changes nothing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online/net/socket.h"
#include "rules/data/packet.h"

namespace Windows::Online {

// The lobby host when the "network" setting "battlenet" is missing: a lobby
// on this machine (tessarch-tool lobby).
inline constexpr const char* DEFAULT_LOBBY_HOST = "127.0.0.1";
// Lines the connection log shows.
constexpr int VISIBLE_LOG_LINES = 7;
// Characters kept of one log line.
constexpr int LOG_LINE_SIZE = 255;

// One exchange after another over one logged-in connection, as the lobby's
// callers see it: the connection dialog in the game, a plain wait in tools.
class XLobbyLink {
 public:
  virtual ~XLobbyLink() = default;
  // 1 when the login (or the last request) succeeded.
  virtual int Result() = 0;
  // Sends the request and waits for its reply; 1 when the reply arrived
  // with status 0. 0 at once, sending nothing, after a failure or an abort.
  virtual int SentPacket(XPacket* request, XPacket* reply, const char* text) = 0;
  // Appends a line to the connection's log.
  virtual void AddMessage(const char* text) = 0;
};

class XLobbyConnection {
 public:
  enum LOGIN_KIND { LOGIN_PROFILE, LOGIN_SERVICE, LOGIN_EXPLICIT };

  // A profile or service login (the service account from the settings).
  explicit XLobbyConnection(bool serviceLogin);
  // A login with the given name and password (each cut to 255 characters).
  XLobbyConnection(const char* name, const char* password);
  // Stops the worker (waking any wait on the socket), waits for it and
  // closes the connection.
  ~XLobbyConnection();
  XLobbyConnection(const XLobbyConnection&) = delete;
  XLobbyConnection& operator=(const XLobbyConnection&) = delete;

  // The hand-over (game thread): starts the worker when there is none and
  // passes a pending request to it.
  void Start();
  // Game thread, before running the loop for a request: 0, sending nothing,
  // when the login or an earlier request failed or was aborted; else logs
  // the text, makes the request pending and returns 1. Both packets belong
  // to the caller and must outlive the wait.
  int BeginRequest(XPacket* request, XPacket* reply, const char* text);
  // Escape, Return, Space or Cancel: result 0, the reply detached; a login
  // or reply that still arrives sets no result and asks for no break.
  void Abort();
  // True once, after the worker asked for the modal loop to end.
  bool TakeBreak();
  // 1 when the last wait ended with a good reply.
  int Result() const { return mResult.load(); }

  // Appends a line (cut to 255 characters) under the log lock; any thread.
  void AddMessage(const char* text);
  // The log lines for a refused or unreadable reply.
  void ResolveError(const char* error);
  // Drops the oldest lines until at most seven remain; the lines, oldest
  // first.
  std::vector<std::string> VisibleLines();
  std::vector<std::string> Lines();

  // For tests: waits until the worker asked for a break or has ended.
  bool WaitForBreakOrEnd(int timeoutMs);
  bool WorkerEnded() const { return mEnded.load(); }
  // Waits until `count` lines were added to the log.
  bool WaitForLines(int count, int timeoutMs);
  // Waits until the worker has read `count` replies, the login's first
  // (also those that came after an abort).
  bool WaitForReplies(int count, int timeoutMs);
  // The worker's exit code: 0 stopped normally, 5 after a failure.
  int ExitCode() const { return mExitCode.load(); }

 private:
  DWORD SendPacketThread();
  void DeleteStream();
  void RequestBreak();
  void CountReply();
  const char* Text(const char* key) const;

  LOGIN_KIND mLogin = LOGIN_PROFILE;
  char mName[256] = {};
  char mPassword[256] = {};
  // Read on the game thread when the worker starts.
  std::string mHost;
  int mPort = 0;
  int32_t mCountry = 0;
  std::map<std::string, std::string> mTexts;

  std::thread mWorker;
  std::mutex mLogLock;
  std::mutex mRequestLock;
  std::mutex mSocketLock;
  std::condition_variable mRequestReady;
  std::vector<std::string> mLog;
  XSocketStream* mStream = nullptr;  // under mSocketLock
  std::atomic<int> mResult{0};
  std::atomic<int> mStop{0};
  XPacket* mReply = nullptr;    // under mRequestLock; null when detached
  XPacket* mCurrent = nullptr;  // under mRequestLock
  XPacket* mPending = nullptr;  // game thread only
  bool mAborted = false;        // under mRequestLock (written by the game thread)

  std::mutex mEventLock;
  std::condition_variable mEvent;
  std::atomic<bool> mBreak{false};
  std::atomic<bool> mEnded{false};
  int mRepliesRead = 0;  // under mEventLock
  int mLinesAdded = 0;   // under mEventLock
  std::atomic<int> mExitCode{0};
};

// A link that waits without a modal loop: each wait ends when the worker
// asks for the loop's end or has ended (no user is there to dismiss a
// failure). The login runs in the constructor.
class XLobbyWaitLink : public XLobbyLink {
 public:
  explicit XLobbyWaitLink(bool serviceLogin) : mConnection(serviceLogin) { Wait(); }
  XLobbyWaitLink(const char* name, const char* password) : mConnection(name, password) { Wait(); }

  int Result() override { return mConnection.Result(); }
  int SentPacket(XPacket* request, XPacket* reply, const char* text) override;
  void AddMessage(const char* text) override { mConnection.AddMessage(text); }
  XLobbyConnection& Connection() { return mConnection; }

 private:
  void Wait();
  XLobbyConnection mConnection;
};

}  // namespace Windows::Online
