// The lobby refresh: one connection that hands in changed challenges,
// broken and finished games and stored turns, brings new turns, new games
// and messages into the local store, and reads the account state.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "online/net/connection.h"

namespace Windows::Online {

// The most replies one refresh takes in the conversation of request 43:
// far more turns and new games than a player's games bring at once. A
// server that sends more fails the refresh.
constexpr int MAX_FETCH_REPLIES = 1000;

// Opens the connection of a refresh (a profile login); the login has run
// when it returns.
using LobbyLinkFactory = std::function<std::unique_ptr<XLobbyLink>()>;

// 1 when every step completed, 0 when the refresh stopped early (the
// "network" setting "was_error" then stays 1). Steps already completed stay
// done. After a complete refresh whose account score or rank changed,
// *notice receives the text to show; else it is emptied.
int RefreshGameStatus(const LobbyLinkFactory& open, std::string* notice);

// The text of key with its first "%d" replaced by number (its first "%s"
// by text): text-table entries are never used as formats.
std::string FormatText(const char* key, int number);
std::string FormatText(const char* key, const char* text);

}  // namespace Windows::Online
