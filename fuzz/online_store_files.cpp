// The readers of the local store's files on arbitrary content: the first
// byte picks the file, the rest is its content.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "online/store/clientstorage.h"
#include "online_store.h"
#include "rules/board/country.h"
#include "rules/data/packet.h"

// Plants one file, then runs all the readers whatever the pick, so the chosen content always meets
// its own reader. Most results are dropped: apart from the player count check, a run fails only if
// a reader itself does.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Store = Windows::Online::XClientStorage;
  if (size == 0 || size > (1u << 20)) return 0;
  // Has to come before PutFile, because the store paths are relative to the folder entered here.
  fuzzing::EnterStoreFolder();
  // The order is part of the input format: moving an entry changes which file a stored input
  // means. The 000000001 folder belongs to game 1, the number passed to the readers below.
  const char* const files[] = {"pll.bin",
                               "chl2.bin",
                               "msgl.bin",
                               "broken.bin",
                               "finish.bin",
                               "pi.bin",
                               "time.bin",
                               "pllt.bin",
                               "000000001/info.bin",
                               "000000001/packet.in",
                               "000000001/history.bin",
                               "000000001/cl.bin"};
  // With twelve names, a first byte of 14 picks index 2, msgl.bin.
  const size_t pick = data[0] % (sizeof(files) / sizeof(files[0]));
  const std::string path = std::string("save/fuzz/net/") + files[pick];
  fuzzing::PutFile(path, data + 1, size - 1);

  myList<Windows::PLAYER6_RECORD> players;
  // Each listed player must be backed by 112 bytes of input, so two players need a size of at
  // least 224.
  if (Store::RestorePlayersList(players) && players.size() * 112 > size) std::abort();
  Windows::PLAYER6_RECORD player;
  Store::GetPlayerInfo("fuzz", player);
  myList<Windows::CHALLENGE3_RECORD> challenges;
  Store::RestoreChallengeList(challenges);
  myList<Windows::MESSAGE2_RECORD> messages;
  Store::RestoreMessageList(messages);
  myList<int> numbers;
  Store::GetBrokenList(numbers);
  Store::GetFinishList(numbers);
  Windows::PLAYER_LOGIN_INFO2 info;
  Store::RestorePlayeInfo(info);
  int32_t offset = 0;
  Store::GetServerTime(offset);
  Store::IsShouldUpdatePlayerList();
  Store::GetLastPlayerListUpdate();
  Windows::GAME_RECORD record;
  Store::RestoreGR(1, record);
  myList<int> games;
  Store::GetAvailGames(games, Windows::GAME_STATUS_ALL, false);
  Windows::XPacket packet;
  Store::GetInPack(1, &packet);
  Windows::XMemoryStream history;
  Store::RestoreHistory(1, &history);
  Windows::XCountryList countries;
  Store::RestoreCountryList(1, countries);

  // Removed so that the next input does not meet this one's file.
  std::remove(path.c_str());
  return 0;
}
