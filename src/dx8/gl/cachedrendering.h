// Display-list caches: drawing recorded once into an OpenGL display list
// and replayed.
#pragma once

#include <cstdint>

namespace Quarn {

class CachedRendering {
 public:
  CachedRendering() { Init(); }
  virtual ~CachedRendering() { Done(); }
  CachedRendering(const CachedRendering&) = delete;
  CachedRendering& operator=(const CachedRendering&) = delete;

  // No list, depth 0.
  virtual void Init();
  // Deletes the list when there is one.
  void Done();
  bool HasData() const { return mList != 0; }
  // At depth 0: a new list, compiled (and drawn when execute); depth 1.
  // Nested calls do nothing.
  virtual void StartRecord(bool execute);
  // Ends the list when the depth drops to 0 or stays above it.
  virtual void DoneRecord();
  // Calls the list when there is one.
  void Render() const;

  uint32_t list() const { return mList; }
  int32_t depth() const { return mDepth; }

 protected:
  uint32_t mList = 0;
  int32_t mDepth = 0;
};

// The first recording is drawn but not kept (depth -1 marks that state);
// caching starts with the second.
class CachedRendering_HoldOff : public CachedRendering {
 public:
  CachedRendering_HoldOff() { Init(); }
  void Init() override;
  void StartRecord(bool execute) override;
  void DoneRecord() override;
};

}  // namespace Quarn
