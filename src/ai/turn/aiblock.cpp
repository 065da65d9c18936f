// The first opponent's saved-game block: own groups, enemy groups and plans
// tied together by ids, written as little-endian words and read back with
// every count bounded by the bytes left.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

#include "ai/core/aiblockio.h"
#include "ai/forces/aienforces.h"
#include "ai/forces/aimyforces.h"
#include "ai/plans/aimanager.h"
#include "ai/plans/aiplan.h"
#include "ai/turn/xai.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/player.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/data/stream.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// Writes the opponent's groups and plans to a stream and rebuilds them from it. Saving and loading
// follow the same order: own forces, enemy forces, then plans, which come last because they refer
// to groups by id. LoadBlock first copies the rest of the stream into memory; aiBlockIn then
// tracks the bytes left and keeps the first error, while a false result travels up through the
// Load methods. The loaded objects replace the current ones only when the whole block has been
// read; otherwise the id counters and shared links are put back.
uint32_t IdOf(const XCountry* c) {
  return c ? static_cast<uint32_t>(c->id) : 0;
}

bool Put(XStream& s, uint32_t v) {
  return WriteLE(&s, v) != 0;
}

template <class... T>
bool PutAll(XStream& s, T... v) {
  // The fold writes from left to right and stops at the first failure. Values are cast to 32 bits,
  // so a coordinate of -1 goes out as 0xFFFFFFFF and aiMyGroup::Load turns it back through
  // int32_t.
  return (Put(s, static_cast<uint32_t>(v)) && ...);
}

std::string Format(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 255 characters and still ends with a terminator.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// A group id; the counter of new ids must stay above it.
bool GroupId(aiBlockIn& in, uint32_t& id) {
  if (!in.Word(id)) return false;
  // The limit leaves room for the id + 1 in CheckId: the largest id accepted is 2147483646, and
  // one more still fits an int.
  if (id >= 0x7FFFFFFF) return in.Fail(Format("group id %u is out of range", id));
  return true;
}

// A value of an enumeration read as a word; false outside first..last.
template <class E>
bool Enum(aiBlockIn& in, E& out, E first, E last, const char* what) {
  uint32_t v = 0;
  if (!in.Word(v)) return false;
  // The word is checked before the cast, with both bounds included, so out keeps its old value
  // when the word is refused.
  if (v < static_cast<uint32_t>(first) || v > static_cast<uint32_t>(last))
    return in.Fail(Format("%s %u is out of range", what, v));
  out = static_cast<E>(v);
  return true;
}

XCountry* CountryOf(uint32_t id) {
  return aiMyGroup::pData ? aiMyGroup::pData->GetCountry(id) : nullptr;
}

// The unit with the id when it lives, has a kind, is on our side (or the
// other) and is in no group yet.
XUnit* TakeUnit(aiBlockIn& in, uint32_t id, bool own) {
  const XGameData* game = aiMyGroup::pData;
  XUnit* unit = game ? game->GetUnit(id) : nullptr;
  if (!unit || unit->hp < 1 || !aiUnit::HasKind(unit)) return nullptr;
  if ((unit->color == game->player->color) != own) return nullptr;
  // The id is claimed last, so a unit turned down by the checks above is not marked as taken.
  return in.Take(id) ? unit : nullptr;
}

// A loaded group's id stands once among the groups; the lowest id new
// groups may take goes above it.
template <class G>
bool CheckId(aiBlockIn& in, const myList<G*>& groups, const G* g, int& floor, const char* what) {
  // The group under test may already stand in the list, so it is passed over by pointer and not
  // reported as its own duplicate.
  for (const G* other : groups)
    if (other != g && other->GetID() == g->GetID())
      return in.Fail(Format("%s %d stands twice", what, g->GetID()));
  // With ids 4, 9 and 2 loaded in turn, the floor goes to 5, then 10, and stays at 10.
  floor = std::max(floor, g->GetID() + 1);
  return true;
}

// The id counter of the block, raised to floor: new groups never take an
// id the block holds.
bool ReadNextId(aiBlockIn& in, int floor, int& next) {
  uint32_t word = 0;
  if (!in.Word(word)) return false;
  // The mask clears the top bit, so the cast cannot give a negative counter. A stored 3 with a
  // floor of 10 yields 10.
  next = std::max(static_cast<int>(word & 0x7FFFFFFF), floor);
  return true;
}

// The rest of the stream, 4 bytes at a time; false when it holds more than
// kAiBlockMaxBytes or does not end on a word.
bool ReadRest(XStream& from, XMemoryStream& to, std::string& error) {
  BYTE word[kAiBlockWord];
  int64_t size = 0;
  while (from.Read(word, kAiBlockWord)) {
    size += kAiBlockWord;
    // The check comes before the write, so the memory copy never grows past the limit, however
    // long the stream is.
    if (size > kAiBlockMaxBytes) {
      error = "larger than " + std::to_string(kAiBlockMaxBytes) + " bytes";
      return false;
    }
    to.Write(word, kAiBlockWord);
  }
  if (from.Read(word, 1)) {
    error = "does not end on a whole word";
    return false;
  }
  // Writing left the position at the end; the reader has to start at the first byte.
  to.Seek(0, XSEEK_BEGIN);
  return true;
}

}  // namespace

// ---- Reader ---------------------------------------------------------------

bool aiBlockIn::Word(uint32_t& v) {
  // Once an error is set, further reads fail here without touching the stream.
  if (!Ok()) return false;
  if (mLeft < kAiBlockWord || !ReadLE(&mStream, &v)) return Fail("ends early");
  mLeft -= kAiBlockWord;
  return true;
}

bool aiBlockIn::Real(double& v) {
  if (!Ok()) return false;
  if (mLeft < kAiBlockReal || !ReadLE(&mStream, &v)) return Fail("ends early");
  mLeft -= kAiBlockReal;
  return true;
}

bool aiBlockIn::Count(uint32_t& n, uint32_t cap, int itemBytes, const char* what) {
  if (!Word(n)) return false;
  if (n > cap) return Fail(Format("%u %s, more than %u", n, what, cap));
  // The product is taken in 64 bits, so a large count cannot wrap around. With 100 bytes left and
  // items of 12 bytes, 8 items pass (96) and 9 are refused (108). Callers can then loop up to n
  // without running far past the data.
  if (static_cast<int64_t>(n) * itemBytes > mLeft)
    return Fail(Format("%u %s in %lld bytes", n, what, static_cast<long long>(mLeft)));
  return true;
}

bool aiBlockIn::Fail(const std::string& error) {
  // Later failures do not overwrite the first message, which lies closest to the cause. The
  // constant false lets callers report and return in one statement.
  if (mError.empty()) mError = error;
  return false;
}

// ---- Own forces -------------------------------------------------------------

bool aiMyGroup::Save(XStream& s) const {
  // Load reads these words in exactly this order, followed by the member ids; a change to one side
  // needs the same change to the other.
  if (!PutAll(s, mId, mTask, mDuty, mPosition.x, mPosition.y, mMembers.size())) return false;
  for (const aiMyUnit* u : mMembers)
    if (!Put(s, u->GetID())) return false;
  return true;
}

bool aiMyGroup::Load(aiBlockIn& in) {
  uint32_t id = 0, x = 0, y = 0, n = 0;
  AI_TASK task = TSK_READY;
  AI_DUTY duty = DT_NONE;
  if (!GroupId(in, id) || !Enum(in, task, TSK_COMBAT, TSK_READY, "task") ||
      !Enum(in, duty, DT_NONE, DT_NAVAL, "duty") || !in.Word(x) || !in.Word(y) ||
      !in.Count(n, in.MaxUnits(), kAiBlockWord, "members"))
    return false;
  // The kind of group was chosen by the record's first task.
  if ((task == TSK_MOBILE) != (mTask == TSK_MOBILE))
    return in.Fail(Format("group %u has a transport task only once", id));
  // The fields are set only after the whole header has passed its checks. This id replaces
  // whatever the group was created with.
  mId = static_cast<int>(id);
  mTask = task;
  mDuty = duty;
  mPosition = XPOS(static_cast<int32_t>(x), static_cast<int32_t>(y));
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t unit = 0;
    if (!in.Word(unit)) return false;
    // A unit that is dead, on the wrong side or already taken is left out without failing the
    // load. Its word has been read by then, so the stream stays in step.
    if (XUnit* u = TakeUnit(in, unit, true)) Add(u);
  }
  return true;
}

bool aiMyForces::Save(XStream& s) const {
  if (!Put(s, static_cast<uint32_t>(mGroups.size()))) return false;
  // The task is written here and again inside the group's own record, because loading needs it to
  // create the group before that record can be read.
  for (const aiMyGroup* g : mGroups)
    if (!PutAll(s, IdOf(g->GetBase()), IdOf(g->GetTarget()), g->GetTask()) || !g->Save(s))
      return false;
  return Put(s, static_cast<uint32_t>(aiMyGroup::next_id));
}

bool aiMyForces::Load(aiBlockIn& in) {
  // This counter is static and thus also serves the forces still in use; LoadBlock remembers its
  // old value and restores it on failure.
  aiMyGroup::next_id = 0;
  uint32_t n = 0;
  if (!in.Count(n, in.MaxUnits(), kAiBlockOwnGroupBytes, "own groups")) return false;
  int floor = 0;
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t base = 0, target = 0;
    AI_TASK task = TSK_READY;
    if (!in.Word(base) || !in.Word(target) || !Enum(in, task, TSK_COMBAT, TSK_READY, "task"))
      return false;
    // The task read ahead decides what kind of group is created, and Load then refuses a record
    // whose own task disagrees about TSK_MOBILE.
    aiMyGroup* g = CreateGroup(task, CountryOf(target), CountryOf(base));
    if (!g->Load(in) || !CheckId(in, mGroups, g, floor, "own group")) return false;
  }
  return ReadNextId(in, floor, aiMyGroup::next_id);
}

// ---- Enemy forces -----------------------------------------------------------

bool aiEnGroup::Save(XStream& s) const {
  if (!PutAll(s, mId, mKind, mMembers.size())) return false;
  for (const aiEnUnit* u : mMembers)
    if (!Put(s, u->GetID())) return false;
  return true;
}

bool aiEnGroup::Load(aiBlockIn& in) {
  uint32_t id = 0, n = 0;
  AI_ENGROUP_TYPE kind = EGT_DEFENDER;
  if (!GroupId(in, id) || !Enum(in, kind, EGT_INVADER, EGT_DEFENDER, "enemy group kind") ||
      !in.Count(n, in.MaxUnits(), kAiBlockWord, "members"))
    return false;
  mId = static_cast<int>(id);
  mKind = kind;
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t unit = 0;
    if (!in.Word(unit)) return false;
    if (XUnit* u = TakeUnit(in, unit, false)) Add(u);
  }
  return true;
}

bool aiEnForces::Save(XStream& s) const {
  if (!Put(s, static_cast<uint32_t>(mGroups.size()))) return false;
  for (const aiEnGroup* g : mGroups)
    if (!PutAll(s, IdOf(g->GetHome()), IdOf(g->GetTarget())) || !g->Save(s)) return false;
  return Put(s, static_cast<uint32_t>(aiEnGroup::next_id));
}

bool aiEnForces::Load(aiBlockIn& in) {
  aiEnGroup::next_id = 0;
  uint32_t n = 0;
  if (!in.Count(n, in.MaxUnits(), kAiBlockEnGroupBytes, "enemy groups")) return false;
  int floor = 0;
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t home = 0, target = 0;
    if (!in.Word(home) || !in.Word(target)) return false;
    // EGT_DEFENDER is only a starting value; Load overwrites it with the kind from the record.
    aiEnGroup* g = CreateGroup(EGT_DEFENDER, CountryOf(home), CountryOf(target));
    if (!g->Load(in) || !CheckId(in, mGroups, g, floor, "enemy group")) return false;
  }
  return ReadNextId(in, floor, aiEnGroup::next_id);
}

// ---- Plans ------------------------------------------------------------------

bool aiPlan::Save(XStream& s) const {
  if (!PutAll(s, mType, mGroups.size())) return false;
  for (const aiMyGroup* g : mGroups) {
    const aiEnGroup* victim = g->GetVictim();
    // A group without a victim still writes a second word, so the pairs keep a fixed size that
    // Count can check against the bytes left.
    if (!PutAll(s, g->GetID(), victim ? static_cast<uint32_t>(victim->GetID()) : kAiBlockNoVictim))
      return false;
  }
  if (!WriteLE(&s, mFactor) || !Put(s, static_cast<uint32_t>(mBases.size()))) return false;
  for (const XCountry* b : mBases)
    if (!Put(s, IdOf(b))) return false;
  return true;
}

bool aiPlan::Load(aiBlockIn& in, const aiMyForces& mine, const aiEnForces& enemies) {
  AI_PLAN type = PLN_OFFENSIVE;
  uint32_t n = 0;
  if (!Enum(in, type, PLN_OFFENSIVE, PLN_AVIATION, "plan type") ||
      !in.Count(n, in.MaxUnits(), kAiBlockPairBytes, "plan groups"))
    return false;
  mType = type;
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t id = 0, victim = 0;
    if (!in.Word(id) || !in.Word(victim)) return false;
    // The ids are looked up among the groups just loaded, which is why both forces must be read
    // before any plan. An unknown id, or a group that already has a plan, is skipped after its two
    // words are read.
    const auto& groups = mine.GetGroups();
    auto g = std::find_if(groups.begin(), groups.end(),
                          [&](const aiMyGroup* x) { return x->GetID() == static_cast<int>(id); });
    // A group serves one plan.
    if (g == groups.end() || (*g)->GetPlan()) continue;
    Add(*g);
    if (victim == kAiBlockNoVictim) continue;
    // A victim id that matches no loaded enemy group clears the victim and does not fail the load.
    const auto& en = enemies.GetGroups();
    auto e = std::find_if(en.begin(), en.end(), [&](const aiEnGroup* x) {
      return x->GetID() == static_cast<int>(victim);
    });
    (*g)->SetVictim(e == en.end() ? nullptr : *e);
  }
  uint32_t bases = 0;
  if (!in.Real(mFactor) || !in.Count(bases, kAiBlockMaxBases, kAiBlockWord, "bases")) return false;
  for (uint32_t k = 0; k < bases; ++k) {
    uint32_t id = 0;
    if (!in.Word(id)) return false;
    const XCountry* c = CountryOf(id);
    // Unknown countries and repeated ids are dropped, so no base is added twice.
    if (c && std::none_of(mBases.begin(), mBases.end(),
                          [&](const XCountry* b) { return IdOf(b) == id; }))
      mBases.push_back(c);
  }
  return true;
}

bool aiManager::Save(XStream& s) const {
  if (!Put(s, static_cast<uint32_t>(mPlans.size()))) return false;
  for (const aiPlan* p : mPlans)
    if (!Put(s, IdOf(p->GetTarget())) || !p->Save(s)) return false;
  return true;
}

bool aiManager::Load(aiBlockIn& in) {
  uint32_t n = 0;
  if (!in.Count(n, kAiBlockMaxPlans, kAiBlockPlanBytes, "plans")) return false;
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t id = 0;
    if (!in.Word(id)) return false;
    const XCountry* target = CountryOf(id);
    if (!target) return in.Fail(Format("a plan against country %u, which does not exist", id));
    // Plans are found by their target country, so a second one against the same country makes the
    // block invalid, unlike a missing unit or base, which is merely skipped.
    if (GetPlanForCountry(target)) return in.Fail(Format("two plans against country %u", id));
    // The type given here is provisional until Load sets the recorded one. A plan that fails
    // halfway stays with this manager, which LoadBlock then discards.
    if (!CreatePlan(PLN_AVIATION, target)->Load(in, *pMyForces, *pEnForces)) return false;
  }
  return true;
}

// ---- The opponent -------------------------------------------------------------

void XAI::Save(XStream& stream) {
  if (XGameData::ai_simulation || !pMyForces || !pEnForces || !pManager) return;
  if (!pMyForces->Save(stream) || !pEnForces->Save(stream) || !pManager->Save(stream))
    XSmartLog::WriteError("AI block: the saved game could not be written");
}

void XAI::Load(XStream& stream) {
  // The result can be dropped, because LoadBlock logs a failure itself and leaves the current
  // forces and plans in place.
  LoadBlock(stream, HookShowAI());
}

bool XAI::LoadBlock(XStream& stream, bool showAI) {
  report("Loading");
  // Save writes nothing under the same condition, so there is no block to read and this counts as
  // success.
  if (XGameData::ai_simulation || !pMyForces || !pEnForces || !pManager) {
    report("Loaded");
    return true;
  }
  XMemoryStream block;
  std::string error;
  bool ok = ReadRest(stream, block, error);

  // Build the new parts aside; the fresh ones stay until all is read.
  const int myNext = aiMyGroup::next_id;
  // The counters are static and the loaders below reset them, so both values are kept for the way
  // back.
  const int enNext = aiEnGroup::next_id;
  auto mine = std::make_unique<aiMyForces>();
  auto enemies = std::make_unique<aiEnForces>();
  std::unique_ptr<aiManager> manager;
  if (ok) {
    aiBlockIn in(block, block.Size(), static_cast<uint32_t>(pGameData->all_units->GetCount()));
    ok = mine->Load(in) && enemies->Load(in);
    if (ok) {
      manager = std::make_unique<aiManager>(pGameData, mine.get(), enemies.get(), pScripter);
      ok = manager->Load(in);
    }
    // Bytes left after the last plan mean the block does not have the expected layout. Fail only
    // records the error here; the in.Ok() test below turns it into a failed load.
    if (ok && in.Left() != 0)
      in.Fail(Format("%lld bytes after its plans", static_cast<long long>(in.Left())));
    ok = ok && in.Ok();
    if (!ok) error = in.Error();
  }
  if (!ok) {
    XSmartLog::WriteError("AI block: %s; the saved game's plans are not loaded", error.c_str());
    // The manager was built with pointers to both forces, so it goes before them.
    manager.reset();
    mine.reset();
    enemies.reset();
    aiMyGroup::next_id = myNext;
    aiEnGroup::next_id = enNext;
    // The shared links must name the forces that remain in use, not the ones just dropped.
    aiPlanLink::myForces = pMyForces;
    aiPlanLink::enForces = pEnForces;
    report("Loaded");
    return false;
  }
  delete pManager;
  delete pMyForces;
  delete pEnForces;
  // Release hands ownership to the raw members; without it the unique pointers would delete the
  // new objects at the end of the function.
  pManager = manager.release();
  pMyForces = mine.release();
  pEnForces = enemies.release();
  aiPlanLink::myForces = pMyForces;
  aiPlanLink::enForces = pEnForces;
  // The members and links already refer to the loaded forces at this point, so Manage and
  // ShowStatusQuo work on the new state.
  if (showAI) pManager->Manage();
  pManager->ShowStatusQuo();
  report("Loaded");
  return true;
}

}  // namespace Windows
