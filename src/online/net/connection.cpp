// The lobby connection and its worker.
#include "online/net/connection.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "online/base/session.h"
#include "online/net/protocol.h"
#include "online/store/clientstorage.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"

// Runs one logged-in lobby connection on a worker thread and passes requests and replies between
// it and the game thread. BeginRequest makes a request pending, Start hands it over as mCurrent,
// and the worker sends it, reads the reply, adds it to the caller's packet, sets the result and
// raises the break flag that ends the caller's wait. The first Start also launches the worker,
// which connects and logs in before it takes requests. The first failure ends the worker for good.
QN_FILE_LOGGER(connectionLog);

namespace Windows::Online {

namespace {

// The keys of every line the worker writes.
const char* const kWorkerKeys[] = {"nc_010", "nc_011", "nc_012", "nc_012b", "nc_013", "nc_014",
                                   "nc_015", "nc_016", "nc_030", "nc_031",  "nc_032"};

// Both target fields hold 256 bytes, so at most 255 characters and the NUL are kept; null becomes
// an empty text.
void CopyField(char* field, const char* text) {
  std::snprintf(field, 256, "%s", text ? text : "");
}

}  // namespace

XLobbyConnection::XLobbyConnection(bool serviceLogin)
    : mLogin(serviceLogin ? LOGIN_SERVICE : LOGIN_PROFILE) {}

XLobbyConnection::XLobbyConnection(const char* name, const char* password)
    : mLogin(LOGIN_EXPLICIT) {
  CopyField(mName, name);
  CopyField(mPassword, password);
}

// The order matters: the stop flag first, then the shutdown that wakes a worker blocked on the
// socket, then the join. The worker uses mStream without the lock, so the stream may be deleted
// only after the join.
XLobbyConnection::~XLobbyConnection() {
  mStop = 1;
  mRequestReady.notify_all();
  {
    std::lock_guard<std::mutex> lock(mSocketLock);
    if (mStream) mStream->Socket()->Shutdown();
  }
  if (mWorker.joinable()) mWorker.join();
  delete mStream;
  mStream = nullptr;
  std::memset(mPassword, 0, sizeof(mPassword));
}

// Called again and again while a caller waits. A worker that has ended stays joinable until the
// destructor, so it is never started a second time.
void XLobbyConnection::Start() {
  if (!mWorker.joinable() && !mEnded) {
    // Settings, credentials and texts are read here, on the game thread.
    char host[250] = {};
    enVelkorProfile::GetString("network", "battlenet", DEFAULT_LOBBY_HOST, host, sizeof(host));
    mHost = host;
    mPort = enVelkorProfile::GetInt("network", "battlenet_port", LOBBY_PORT);
    mCountry = enVelkorProfile::GetInt("network", "country_code", 0);
    if (mLogin == LOGIN_SERVICE) {
      char login[256] = {};
      enVelkorProfile::GetString("network", "service_login", "admin", login, sizeof(login));
      CopyField(mName, login);
      enVelkorProfile::GetString("network", "service_password", "", mPassword, sizeof(mPassword));
    } else if (mLogin == LOGIN_PROFILE) {
      CopyField(mName, CurrentAlias());
      CopyField(mPassword, CurrentPassword());
    }
    for (const char* key : kWorkerKeys) mTexts[key] = LookupText(key);
    mWorker = std::thread([this] {
      // The exit code is stored before mEnded, so whoever sees the worker ended reads the final
      // code.
      mExitCode = static_cast<int>(SendPacketThread());
      std::lock_guard<std::mutex> lock(mEventLock);
      mEnded = true;
      mEvent.notify_all();
    });
  }
  if (mPending) {
    std::lock_guard<std::mutex> lock(mRequestLock);
    mCurrent = mPending;
    mPending = nullptr;
    mRequestReady.notify_all();
  }
}

int XLobbyConnection::BeginRequest(XPacket* request, XPacket* reply, const char* text) {
  // A result of 0 also refuses a second request while one is still under way, because each request
  // clears it below.
  if (!mResult || mAborted) return 0;
  AddMessage(text);
  mPending = request;
  mStop = 0;
  {
    std::lock_guard<std::mutex> lock(mRequestLock);
    mReply = reply;
  }
  // Result and break are cleared before Start hands the request over; cleared later, they could
  // wipe out the signal of its own reply.
  mResult = 0;
  mBreak = false;
  return 1;
}

// Nothing resets mAborted, so the connection takes no request afterwards, though the worker runs
// on until the destructor or a failure.
void XLobbyConnection::Abort() {
  // Under the lock with which the worker sets a result and asks for a break.
  std::lock_guard<std::mutex> lock(mRequestLock);
  mResult = 0;
  mBreak = false;
  mAborted = true;
  mReply = nullptr;
  // A request not yet sent stays unsent.
  mCurrent = nullptr;
  mPending = nullptr;
}

bool XLobbyConnection::TakeBreak() {
  // Reads and clears in one step, so one request for a break ends one loop.
  return mBreak.exchange(false);
}

void XLobbyConnection::CountReply() {
  std::lock_guard<std::mutex> lock(mEventLock);
  ++mRepliesRead;
  mEvent.notify_all();
}

// Runs with mRequestLock held, so the order is mRequestLock, then mEventLock; taking them the
// other way round elsewhere could deadlock.
void XLobbyConnection::RequestBreak() {
  std::lock_guard<std::mutex> lock(mEventLock);
  mBreak = true;
  mEvent.notify_all();
}

bool XLobbyConnection::WaitForBreakOrEnd(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mEventLock);
  return mEvent.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [&] { return mBreak.load() || mEnded.load(); });
}

bool XLobbyConnection::WaitForLines(int count, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mEventLock);
  return mEvent.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [&] { return mLinesAdded >= count; });
}

bool XLobbyConnection::WaitForReplies(int count, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mEventLock);
  return mEvent.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [&] { return mRepliesRead >= count; });
}

void XLobbyConnection::AddMessage(const char* text) {
  std::string line = text ? text : "";
  if (line.size() > LOG_LINE_SIZE) line.resize(LOG_LINE_SIZE);
  connectionLog.info("%s", line.c_str());
  {
    std::lock_guard<std::mutex> lock(mLogLock);
    mLog.push_back(std::move(line));
  }
  std::lock_guard<std::mutex> lock(mEventLock);
  // Counted after the line is stored and never lowered, so WaitForLines also counts lines that
  // VisibleLines has dropped.
  ++mLinesAdded;
  mEvent.notify_all();
}

// An unknown user logs nc_030 and a wrong password nc_032, each followed by the same three lines;
// other errors are logged as they came.
void XLobbyConnection::ResolveError(const char* error) {
  const std::string e = error ? error : "";
  if (e == USER_NOT_FOUND || e == INVALID_PASSWORD) {
    for (const char* key :
         {e == USER_NOT_FOUND ? "nc_030" : "nc_032", "nc_031", "nc_015", "nc_016"})
      AddMessage(Text(key));
  } else {
    AddMessage(e.c_str());
  }
}

std::vector<std::string> XLobbyConnection::VisibleLines() {
  std::lock_guard<std::mutex> lock(mLogLock);
  // With 10 lines the first 3 are erased from the log itself, so Lines no longer returns them
  // either.
  if (mLog.size() > VISIBLE_LOG_LINES) mLog.erase(mLog.begin(), mLog.end() - VISIBLE_LOG_LINES);
  return mLog;
}

std::vector<std::string> XLobbyConnection::Lines() {
  std::lock_guard<std::mutex> lock(mLogLock);
  return mLog;
}

const char* XLobbyConnection::Text(const char* key) const {
  auto it = mTexts.find(key);
  return it == mTexts.end() ? "" : it->second.c_str();
}

// The lock lets the destructor find either a live stream to shut down or null.
void XLobbyConnection::DeleteStream() {
  std::lock_guard<std::mutex> lock(mSocketLock);
  delete mStream;
  mStream = nullptr;
}

DWORD XLobbyConnection::SendPacketThread() {
  AddMessage(Text("nc_010"));
  XSocket* socket = new XSocket;
  {
    std::lock_guard<std::mutex> lock(mSocketLock);
    // Published before Connect, so the destructor can shut the socket down while the worker is
    // still connecting.
    mStream = new XSocketStream(socket, true);
  }
  // Testing mStop here catches a destructor that ran before the stream existed and had nothing to
  // shut down.
  if (mStop || !socket->Connect(mHost.c_str(), mPort)) {
    connectionLog.error("cannot connect to %s:%d: %s", mHost.c_str(), mPort,
                        std::strerror(mStop ? ECANCELED : socket->LastError()));
    for (const char* key : {"nc_011", "nc_012", "nc_012b", "nc_015", "nc_016"})
      AddMessage(Text(key));
    DeleteStream();
    return 5;
  }
  XPacket login, loginReply;
  BuildLogin(login, mName, mPassword, mCountry);
  std::memset(mPassword, 0, sizeof(mPassword));
  PLAYER_LOGIN_INFO2 info;
  // A failed login raises no break: the dialog stays open with the log lines until the user
  // dismisses it, while XLobbyWaitLink stops on mEnded.
  if (!Exchange(*mStream, login, loginReply) || !ReadLoginReply(loginReply, info)) {
    AddMessage(Text("nc_014"));
    ResolveError(loginReply.GetError());
    DeleteStream();
    return 5;
  }
  login.Clear();
  // Stored before the result is set, so the account state is in place when the waiting caller goes
  // on. Other login kinds leave the store alone.
  if (mLogin == LOGIN_PROFILE) XClientStorage::StorePlayeInfo(info);
  {
    // A login that ends after the user aborted it ends no loop.
    std::lock_guard<std::mutex> lock(mRequestLock);
    if (!mAborted) {
      mResult = 1;
      RequestBreak();
    }
  }
  CountReply();

  while (!mStop) {
    XPacket* request = nullptr;
    {
      std::unique_lock<std::mutex> lock(mRequestLock);
      // Woken by a hand-over or the stop; looks again every 11 ms.
      mRequestReady.wait_for(lock, std::chrono::milliseconds(11),
                             [&] { return mCurrent != nullptr || mStop.load(); });
      if (mStop) break;
      request = mCurrent;
      if (!request) continue;
      // Sent under the lock: once Abort has returned, the worker no longer touches the caller's
      // request packet. Abort may therefore wait for a send to finish.
      if (!request->PackToStream(mStream)) {
        lock.unlock();
        AddMessage(Text("nc_013"));
        DeleteStream();
        return 5;
      }
      mCurrent = nullptr;
    }
    XPacket reply;
    // Read into a local packet without the lock, so Abort can get in while the server is slow and
    // the caller's packet may go away meanwhile.
    if (!reply.UnpackFromStream(mStream)) {
      AddMessage(Text("nc_014"));
      ResolveError(reply.GetError());
      DeleteStream();
      return 5;
    }
    {
      std::lock_guard<std::mutex> lock(mRequestLock);
      // Null after an abort: the late reply is read and counted but dropped.
      if (mReply) {
        mReply->Add(&reply);
        mReply = nullptr;
        mResult = 1;
        RequestBreak();
      }
    }
    CountReply();
  }
  return 0;
}

void XLobbyWaitLink::Wait() {
  mConnection.Start();
  // An ended worker must stop the wait too, since a failure raises no break.
  while (!mConnection.TakeBreak() && !mConnection.WorkerEnded()) {
    mConnection.WaitForBreakOrEnd(1000);
    mConnection.Start();
  }
}

int XLobbyWaitLink::SentPacket(XPacket* request, XPacket* reply, const char* text) {
  if (!mConnection.BeginRequest(request, reply, text)) return 0;
  Wait();
  return mConnection.Result();
}

}  // namespace Windows::Online
