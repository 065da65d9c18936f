// The game-state builder of the tests and benchmarks.
#include "lib/gamebuilder.h"

#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/data/stream.h"

namespace Tools {

using namespace Windows;

// GeneratedMap, TextMap and Map each store their input and set mSource, so the last of them called
// decides the map; what the others stored stays in the builder but Build ignores it.
GameBuilder& GameBuilder::GeneratedMap(const MapGenParams& params) {
  mSource = Source::Generated;
  mParams = params;
  return *this;
}

GameBuilder& GameBuilder::TextMap(const std::string& text) {
  mSource = Source::Text;
  mText = text;
  return *this;
}

GameBuilder& GameBuilder::Map(const MapDesc& desc) {
  mSource = Source::Desc;
  mDesc = desc;
  return *this;
}

GameBuilder& GameBuilder::Side(RACE race, PLAYER_TYP type) {
  mRace = race;
  mType = type;
  return *this;
}

GameBuilder& GameBuilder::Type(GAME_TYPE type) {
  mGameType = type;
  return *this;
}

GameBuilder& GameBuilder::Phase(GAME_PHASE phase) {
  mPhase = phase;
  return *this;
}

GameBuilder& GameBuilder::GodMode(bool on) {
  mGod = on;
  return *this;
}

// Amounts are appended, not merged. Build applies them in call order, so for a country named twice
// the last amount stands.
GameBuilder& GameBuilder::Bank(uint32_t country, int amount) {
  mBanks.emplace_back(country, amount);
  return *this;
}

// Build changes nothing in the builder and makes a new game on each call, so one builder can give
// several separate states. Each failure returns null and, where `error` is given, leaves a reason
// there.
std::unique_ptr<XGameData> GameBuilder::Build(std::string* error) const {
  MapDesc desc;
  switch (mSource) {
    case Source::None:
      if (error) *error = "no map given";
      return nullptr;
    case Source::Generated:
      if (!GenerateMap(mParams, &desc, error)) return nullptr;
      break;
    case Source::Text:
      if (!ParseMapText(mText, &desc, error)) return nullptr;
      break;
    case Source::Desc:
      desc = mDesc;
      break;
  }
  Bytes logic;
  if (!BuildLogicPart(desc, &logic, error)) return nullptr;
  XMemoryStream stream;
  stream.Write(logic.data(), static_cast<int>(logic.size()));
  // The write leaves the stream at its end; the loader needs it back at the first byte.
  stream.Seek(0, XSEEK_BEGIN);

  auto game = std::make_unique<XGameData>();
  game->player->SetRace(mRace);
  game->player->player_type = mType;
  if (mType == PT_AI) game->player->SetName("AI");
  // Only ALIENS face HUMANS; for any other race set by Side the opponent is ALIENS.
  game->opponent->SetRace(mRace == ALIENS ? HUMANS : ALIENS);
  game->game_type = mGameType;
  game->game_phase = game->start_phase = mPhase;
  game->GOD_MODE = mGod ? 1 : 0;
  if (!game->LoadMapStream(&stream, "builder.map", nullptr, false)) {
    if (error) *error = "the map cannot be loaded";
    return nullptr;
  }
  // Banks come after the load, once the map's countries exist to be looked up, and replace the
  // amount the load left there.
  for (const auto& [id, amount] : mBanks) {
    XCountry* c = game->GetCountry(id);
    if (!c) {
      if (error) *error = "no country " + std::to_string(id);
      return nullptr;
    }
    c->nBank = amount;
  }
  game->initialized = 1;
  return game;
}

namespace {

// The next id of the colour not yet taken in the game.
unsigned int NextId(const XGameData& game, COLOR color) {
  // GREEN ids are counted from 4097, all other colours from 1. With 4097 and 4100 taken the next
  // GREEN id is 4101: the highest one counts, and gaps are not filled.
  const unsigned int base = color == GREEN ? 4096 : 0;
  unsigned int last = base;
  // Only ids inside the colour's own range count, so a GREEN unit with id 5000 does not push the
  // other range up.
  for (const XUnit* u : game.all_units->units)
    if (u->id > base && u->id < base + 4096 && u->id > last) last = u->id;
  return last + 1;
}

}  // namespace

XUnit* PlaceUnit(XGameData& game, UNIT_TYPE type, XPOS pos, COLOR color) {
  const UNIT* row = XUnit::Get(type);
  // The checks come before the allocation, so a refused placement leaves the game unchanged.
  if (!row || row->ability == UA_FLY) return nullptr;
  if (!game.logic_map->IsValid(pos) || game.logic_map->GetUnit(pos.x, pos.y)) return nullptr;
  // The colour must be settled before NextId runs, since it chooses the id range.
  if (color == COLOR_NONE) color = ColorOfRace(row->race);
  auto* unit = new XUnit(row, NextId(game, color), &game, false);
  game.all_units->Add(unit);
  unit->ChangePos(pos.x, pos.y);
  return unit;
}

bool Board(XGameData& game, XUnit* transport, XUnit* passenger) {
  if (!transport || !passenger) return false;
  // A slot holding 0 is free. The first free one is taken, and with none left nothing changes.
  for (uint32_t& slot : transport->passengers) {
    if (slot) continue;
    // The hex is cleared only if the map holds this very passenger there. A plane from PlacePlane
    // has its carrier's position without being on the map, and clearing blindly would take the
    // carrier off.
    if (game.logic_map->GetUnit(passenger->pos.x, passenger->pos.y) == passenger)
      game.logic_map->SetUnit(passenger->pos.x, passenger->pos.y, nullptr);
    slot = passenger->id;
    passenger->inside = 1;
    passenger->host = transport->id;
    passenger->SetPos(transport->pos.x, transport->pos.y);
    return true;
  }
  return false;
}

XUnit* PlacePlane(XGameData& game, unsigned int base, int strip, int action) {
  // A city id is tried before a unit id. Null comes back here for a strip that was set as well as
  // for one out of range, so the result tells a caller nothing about a capital.
  if (XCountry* c = game.country_list->GetCountryByCityID(base)) {
    if (strip < 0 || strip >= MAX_CITY_PLANES) return nullptr;
    c->capital.bStrip[strip] = true;
    c->capital.nPlanesAction[strip] = static_cast<uint8_t>(action);
    return nullptr;
  }
  XUnit* carrier = game.GetUnit(base);
  if (!carrier || !carrier->IsCarrier() || strip < 0 || strip >= MAX_CARRIER_PLANES) return nullptr;
  carrier->bStrip[strip] = 1;
  carrier->nPlanesAction[strip] = static_cast<uint8_t>(action);
  const UNIT_TYPE type = carrier->m_info->race == ALIENS ? U_FIGHTER_A : U_FIGHTER;
  auto* plane = new XUnit(XUnit::Get(type), XUnit::plane_id, &game, false);
  plane->aux_pos = XPOS(0, strip);
  plane->pos = carrier->pos;
  game.all_units->Add(plane);
  if (!Board(game, carrier, plane)) return nullptr;
  return plane;
}

}  // namespace Tools
