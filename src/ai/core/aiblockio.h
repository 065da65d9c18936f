// Layout constants of the first opponent's saved-game block and the reader
// that bounds every count of it by the bytes left and by a cap.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

namespace Windows {

class XStream;

// Every integer is a little-endian u32 word, the plan's factor one
// little-endian IEEE 754 double.
inline constexpr int kAiBlockWord = 4;
inline constexpr int kAiBlockReal = 8;
// A victim id of a plan's group pair that names no enemy group.
inline constexpr uint32_t kAiBlockNoVictim = 0xFFFFFFFF;
// Fixed bytes of the records: an own group (base, target, task, id, task,
// duty, x, y, member count), an enemy group (home, target, id, kind, member
// count), a plan (target, type, pair count, factor, base count).
inline constexpr int kAiBlockOwnGroupBytes = 9 * kAiBlockWord;
inline constexpr int kAiBlockEnGroupBytes = 5 * kAiBlockWord;
inline constexpr int kAiBlockPlanBytes = 4 * kAiBlockWord + kAiBlockReal;
inline constexpr int kAiBlockPairBytes = 2 * kAiBlockWord;
// Plans and bases name countries 1..254.
inline constexpr uint32_t kAiBlockMaxPlans = 254;
inline constexpr uint32_t kAiBlockMaxBases = 254;
// The most bytes a block is read from its stream.
inline constexpr int64_t kAiBlockMaxBytes = 16 << 20;
// An opponent with no groups and no plans: G, next own id, E, next enemy
// id, P.
inline constexpr int kAiBlockEmptyBytes = 5 * kAiBlockWord;

// Reads the block's fields from a stream that holds `size` bytes from its
// position. The first failure is kept as the error; every later read fails.
class aiBlockIn {
 public:
  // maxUnits caps the group and member counts.
  aiBlockIn(XStream& stream, int64_t size, uint32_t maxUnits)
      : mStream(stream), mLeft(size), mMaxUnits(maxUnits) {}

  bool Word(uint32_t& v);
  bool Real(double& v);
  // A count of items of at least itemBytes each: no more than cap and than
  // the bytes left can hold.
  bool Count(uint32_t& n, uint32_t cap, int itemBytes, const char* what);
  // True the first time a unit id is taken: a unit joins one group only.
  bool Take(uint32_t unitId) { return mTaken.insert(unitId).second; }
  // Records the error (the first one stays); false.
  bool Fail(const std::string& error);

  int64_t Left() const { return mLeft; }
  uint32_t MaxUnits() const { return mMaxUnits; }
  bool Ok() const { return mError.empty(); }
  const std::string& Error() const { return mError; }

 private:
  XStream& mStream;
  int64_t mLeft = 0;
  uint32_t mMaxUnits = 0;
  std::string mError;
  std::unordered_set<uint32_t> mTaken;
};

}  // namespace Windows
