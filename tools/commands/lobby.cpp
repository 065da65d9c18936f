// lobby: the loopback lobby server; lobby-call: one request to a lobby.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "lib/lobbyserver.h"
#include "lib/toolcommand.h"
#include "online/net/protocol.h"
#include "online/net/socket.h"
#include "platform/base/files.h"

namespace {

namespace Online = Windows::Online;

// Holds both ends of the lobby protocol as two separate commands. The first loads seeds and
// options into a LobbyServer, starts it, announces its port and blocks until the server ends. The
// second connects as a client, logs in, sends a single request over the same stream and prints the
// reply as players, challenges or plain items. In both, a malformed command line ends in the usage
// text and a failed operation in ToolError.
int RunLobby(int argc, char** argv);
int RunLobbyCall(int argc, char** argv);

const Tools::Command kLobby{
    "lobby", "lobby [--port P] [--seed FILE] [--hostile MODE] [--minutes M]",
    "serve the lobby protocol on 127.0.0.1 (port 0: any free one) for M minutes (5)", RunLobby};
const Tools::Command kLobbyCall{
    "lobby-call",
    "lobby-call [--host H] --port P --alias A (--password-file F | --password-stdin | --password "
    "W) "
    "CODE [ARGS]",
    "log in to a lobby, send one request (numbers as ints, other ARGS as strings), print the "
    "reply; the password's first line comes from F or standard input (--password shows it to "
    "every user of the machine)",
    RunLobbyCall};

// The first line of a password file or of standard input, without its line
// end; false when nothing can be read.
bool ReadPasswordLine(std::istream& in, std::string* password) {
  // A last line without a line feed still counts, since getline fails only when it takes no
  // characters. An empty first line is accepted as an empty password.
  if (!std::getline(in, *password) && password->empty()) return false;
  // getline drops only the line feed, so a file with CRLF line ends would otherwise leave a
  // carriage return in the password.
  if (!password->empty() && password->back() == '\r') password->pop_back();
  return true;
}

int RunLobby(int argc, char** argv) {
  Tools::LobbyServer::Options options;
  Tools::LobbyServer server;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Every option of this command takes a value, so a lone last word is a usage error.
    if (i + 1 >= argc) return Tools::ToolUsage(kLobby);
    const char* value = argv[++i];
    long port = 0, minutes = 0;
    // The number is parsed inside the condition, so a bad value matches no later branch either and
    // ends in the usage text.
    if (arg == "--port" && Tools::ParseNumber(value, 0, 65535, &port)) {
      options.port = static_cast<int>(port);
    } else if (arg == "--minutes" && Tools::ParseNumber(value, 1, 24 * 60, &minutes)) {
      // The longest lifetime, 1440 minutes, gives 86400000 ms, which fits a 32-bit int.
      options.lifetimeMs = static_cast<int>(minutes) * 60 * 1000;
    } else if (arg == "--hostile" && Tools::ParseHostility(value, &options.hostile)) {
    } else if (arg == "--seed") {
      std::ifstream in(value);
      std::stringstream text;
      text << in.rdbuf();
      std::string error;
      // Tests the file stream, which a failed open marks. An empty file fails only the insertion
      // into text, so it reaches LoadSeed as an empty string.
      if (!in) return Tools::ToolError("lobby", std::string("cannot read ") + value);
      if (!server.LoadSeed(text.str(), &error)) return Tools::ToolError("lobby", error);
    } else {
      return Tools::ToolUsage(kLobby);
    }
  }
  std::string error;
  if (!server.Start(options, &error)) return Tools::ToolError("lobby", error);
  // Asks the server for its port instead of printing options.port, which may be 0 for any free
  // one.
  std::printf("listening 127.0.0.1:%d\n", server.Port());
  // Output to a pipe is buffered, and Wait blocks, so without the flush a program that reads the
  // port would not see the line in time.
  std::fflush(stdout);
  server.Wait();
  return 0;
}

void PrintItems(Windows::XPacket& reply) {
  for (const auto& item : reply.Items()) {
    const std::vector<Windows::BYTE>& d = item.data;
    // Bytes are little-endian: 2C 01 00 00 prints as 300. The top byte is made unsigned before the
    // shift so that 128 or more does not shift into the sign of an int. An int item of another
    // size is printed as data, and strnlen bounds a text that has no terminator.
    if (item.type == Windows::PT_INT && d.size() == 4)
      std::printf("int %d\n", static_cast<int32_t>(d[0] | d[1] << 8 | d[2] << 16 |
                                                   static_cast<uint32_t>(d[3]) << 24));
    else if (item.type == Windows::PT_TEXT)
      std::printf("text %.*s\n",
                  static_cast<int>(strnlen(reinterpret_cast<const char*>(d.data()), d.size())),
                  reinterpret_cast<const char*>(d.data()));
    else
      std::printf("data %zu bytes\n", d.size());
  }
}

int RunLobbyCall(int argc, char** argv) {
  std::string host = "127.0.0.1", alias, password;
  long port = 0, code = 0;
  int i = 1;
  // Stops at the first word without a leading dash, which is CODE, so the request's own arguments
  // may begin with a dash.
  for (; i < argc && argv[i][0] == '-'; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--password-stdin") {
      if (!ReadPasswordLine(std::cin, &password))
        return Tools::ToolError("lobby-call", "no password on standard input");
      // This option has no value, so one step is taken back: at i = 3 the loop's step of two then
      // leads to 4.
      --i;
      continue;
    }
    if (i + 1 >= argc) return Tools::ToolUsage(kLobbyCall);
    if (arg == "--password-file") {
      std::string why;
      if (!Quarn::checkReadableFile(argv[i + 1], &why)) return Tools::ToolError("lobby-call", why);
      std::ifstream in(argv[i + 1]);
      if (!in || !ReadPasswordLine(in, &password))
        return Tools::ToolError("lobby-call", std::string("cannot read ") + argv[i + 1]);
    } else if (arg == "--host")
      host = argv[i + 1];
    else if (arg == "--port" && Tools::ParseNumber(argv[i + 1], 1, 65535, &port)) {
    } else if (arg == "--alias")
      alias = argv[i + 1];
    else if (arg == "--password")
      password = argv[i + 1];
    else
      return Tools::ToolUsage(kLobbyCall);
  }
  // A port of 0 can only mean that no valid --port was given, as the parser's lower bound is 1. An
  // empty password is let through to the server.
  if (!port || alias.empty() || i >= argc || !Tools::ParseNumber(argv[i], 0, 1000, &code))
    return Tools::ToolUsage(kLobbyCall);
  std::unique_ptr<Windows::XSocketStream> stream(
      Windows::XSocketStream::Create(host.c_str(), static_cast<int>(port)));
  if (!stream) return Tools::ToolError("lobby-call", "cannot connect to " + host);
  Windows::XPacket login, loginReply;
  Online::BuildLogin(login, alias.c_str(), password.c_str(), 0);
  // Must follow BuildLogin, which would otherwise read an empty password.
  password.assign(password.size(), '\0');
  if (!Online::Exchange(*stream, login, loginReply))
    return Tools::ToolError("lobby-call", "login refused: " + Online::ReplyErrorText(loginReply));
  std::printf("login ok\n");
  Windows::XPacket request, reply;
  request.PackInt(static_cast<int32_t>(code));
  // The first step passes CODE, which is already packed as the request's first item.
  for (++i; i < argc; ++i) {
    long n = 0;
    // "7" is sent as an int, while "bob", "-7" and "2147483648" go as text.
    if (Tools::ParseNumber(argv[i], 0, INT32_MAX, &n))
      request.PackInt(static_cast<int32_t>(n));
    else
      request.PackText(argv[i]);
  }
  if (!Online::Exchange(*stream, request, reply))
    return Tools::ToolError("lobby-call", "request failed: " + Online::ReplyErrorText(reply));
  std::printf("status %d\n", reply.GetStatus());
  std::vector<Windows::PLAYER6_RECORD> players;
  // When the reply does not read as a record list, control falls through to PrintItems at the end.
  if (code == Online::REQ_PLAYERS && Online::ReadRecordList(reply, players)) {
    std::printf("players %zu\n", players.size());
    for (const auto& p : players) std::printf("player %s\n", p.alias);
    return 0;
  }
  std::vector<Windows::CHALLENGE3_RECORD> challenges;
  if (code == Online::REQ_CHALLENGES && Online::ReadRecordList(reply, challenges)) {
    std::printf("challenges %zu\n", challenges.size());
    for (const auto& c : challenges)
      std::printf("challenge %u %.32s %.32s %.32s flags %d note %.256s\n", c.challenge_id,
                  c.player1, c.player2, c.scenario, c.flags, c.note);
    return 0;
  }
  PrintItems(reply);
  return 0;
}

Tools::CommandRegistrar registerLobby(kLobby);
Tools::CommandRegistrar registerLobbyCall(kLobbyCall);

}  // namespace
