// The local store behind the rules' clientStorage hook: the online game state
// reads its players and history and passes its turns through these calls.
#include "online/store/clientstorage.h"
#include "rules/data/hooks.h"

namespace Windows::Online {
namespace {

// Adapts the static calls of the online client storage to the virtual interface that the rules
// call. Both classes are named XClientStorage, so the Online:: qualifier is needed: inside this
// class the bare name means the base. The object holds no state of its own; calls go straight
// through, apart from null checks and the change from pointers to references.
class RulesStorage final : public Windows::XClientStorage {
 public:
  bool RestoreGR(int gameId, GAME_RECORD* record) override {
    return record && Online::XClientStorage::RestoreGR(static_cast<uint32_t>(gameId), *record);
  }
  int RestoreHistory(int gameId, XStream* out) override {
    return Online::XClientStorage::RestoreHistory(gameId, out);
  }
  int GetInPack(int gameId, XPacket* packet) override {
    return Online::XClientStorage::GetInPack(gameId, packet);
  }
  int DelInPack(int gameId) override { return Online::XClientStorage::DelInPack(gameId); }
  int GetOutPack(int gameId, XStream* out) override {
    return Online::XClientStorage::GetOutPack(gameId, out);
  }
  int PutOutPack(int gameId, XStream* content) override {
    return Online::XClientStorage::PutOutPack(gameId, content);
  }
  int StoreTurn(int gameId, XStream* content) override {
    return Online::XClientStorage::StoreTurn(gameId, content);
  }
  bool StoreGR(int gameId, const GAME_RECORD* record) override {
    return record && Online::XClientStorage::StoreGR(static_cast<uint32_t>(gameId), *record);
  }
  // The rank key is written only on success; for a null name or a failed lookup the caller's
  // string stays as it was.
  bool GetPlayerInfo(const char* name, std::string& rankKey) override {
    PLAYER6_RECORD player;
    if (!name || !Online::XClientStorage::GetPlayerInfo(name, player)) return false;
    rankKey = PLAYER_RANK_REC::GetRank(static_cast<PLAYER_RANK>(player.rank));
    return true;
  }
};

}  // namespace

void provideStoreHooks(Windows::RulesHooks& rules) {
  // The hook is made from this object's address, so the object is static and outlives the call.
  static RulesStorage storage;
  rules.clientStorage = Quarn::hookTo<Windows::XClientStorage>(&storage);
}

}  // namespace Windows::Online
