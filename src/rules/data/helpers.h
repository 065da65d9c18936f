// The game's own small containers (list, fixed vector, map-sized table,
// fixed-capacity heaps, pooled list) and release and range helpers.
//
// Range and capacity checks log through QN_assert_failed and go on; a failed
// check never touches memory outside the arrays.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <list>
#include <type_traits>
#include <utility>

#include "platform/base/logging.h"
#include "rules/data/text.h"

// The game's list: a standard doubly linked list (remove_if included).
template <class T>
class myList : public std::list<T> {
 public:
  using std::list<T>::list;
};

// Writes a list from its front over the nodes it already holds, so that a
// list filled again call after call allocates only when it grows.
template <class T>
class ListFill {
 public:
  explicit ListFill(myList<T>& list) : mList(list), mNext(list.begin()) {}
  // Writes from the front again.
  void Restart() { mNext = mList.begin(); }
  void Put(const T& v) {
    if (mNext != mList.end()) {
      *mNext = v;
      ++mNext;
    } else {
      mList.push_back(v);
    }
  }
  // Drops the nodes of the earlier contents that were not written over;
  // what is put next is appended.
  void Finish() { mNext = mList.erase(mNext, mList.end()); }

 private:
  myList<T>& mList;
  typename myList<T>::iterator mNext;
};

namespace Windows {

namespace detail {
// Target of an access that failed its range check: a fresh element that lies
// outside every table.
template <class T>
T& OutOfRangeSlot() {
  static thread_local T slot{};
  slot = T{};
  return slot;
}
}  // namespace detail

// ---- myVector ---------------------------------------------------------------

template <class T>
class myVector {
 public:
  myVector() = default;
  explicit myVector(int size) { resize(size); }
  myVector(const myVector& o) { *this = o; }
  myVector& operator=(const myVector& o) {
    if (this == &o) return *this;
    resize(o.mSize);
    for (int i = 0; i < mSize; ++i) mData[i] = o.mData[i];
    return *this;
  }
  ~myVector() { delete[] mData; }

  // Frees the old elements; the new ones are default-constructed.
  void resize(int size) {
    delete[] mData;
    mData = nullptr;
    mSize = size > 0 ? size : 0;
    if (mSize > 0) mData = new T[mSize]();
  }

  T& operator[](int index) {
    if (!Check(index)) return detail::OutOfRangeSlot<T>();
    return mData[index];
  }
  const T& operator[](int index) const {
    if (!Check(index)) return detail::OutOfRangeSlot<T>();
    return mData[index];
  }

  void fill(const T& v) {
    for (int i = 0; i < mSize; ++i) mData[i] = v;
  }
  int GetSize() const { return mSize; }
  int size() const { return mSize; }
  T* begin() { return mData; }
  T* end() { return mData + mSize; }
  const T* begin() const { return mData; }
  const T* end() const { return mData + mSize; }

 private:
  bool Check(int index) const {
    if (index >= 0 && index < mSize) return true;
    QN_assert_failed("index<_size && \"myVector: Out of range\"", __FILE__, __LINE__);
    return false;
  }

  T* mData = nullptr;
  int mSize = 0;
};

// A vector whose indices run from shift (may be negative) up to size.
template <class T>
class myShiftedVector {
 public:
  myShiftedVector() = default;
  myShiftedVector(int shift, int size) { resize(shift, size); }
  myShiftedVector(const myShiftedVector&) = delete;
  myShiftedVector& operator=(const myShiftedVector&) = delete;
  ~myShiftedVector() { delete[] mData; }

  void resize(int shift, int size) {
    delete[] mData;
    mData = nullptr;
    mShift = shift;
    mSize = size > shift ? size : shift;
    if (mSize > mShift) mData = new T[mSize - mShift]();
  }
  T& operator[](int inIndex) {
    if (inIndex >= mShift && inIndex < mSize) return mData[inIndex - mShift];
    QN_assert_failed("inIndex>=_shift && inIndex<_size && \"myShiftedVector: Out of range\"",
                     __FILE__, __LINE__);
    return detail::OutOfRangeSlot<T>();
  }
  int GetShift() const { return mShift; }
  int GetSize() const { return mSize; }

 private:
  T* mData = nullptr;
  int mShift = 0;
  int mSize = 0;
};

// Copies the list into the vector, in list order.
template <class T, class L>
void ListToVector(myVector<T>& v, const L& list) {
  v.resize(static_cast<int>(list.size()));
  int i = 0;
  for (const auto& e : list) v[i++] = e;
}

// ---- myTable ----------------------------------------------------------------

// A width x height table in one array; cell (x, y) is element x + width*y.
template <class T>
class myTable {
 public:
  myTable() = default;
  myTable(int width, int height) { resize(width, height); }
  myTable(const myTable& o) { *this = o; }
  myTable& operator=(const myTable& o) {
    if (this == &o) return *this;
    resize(o.mWidth, o.mHeight);
    const int n = mWidth * mHeight;
    for (int i = 0; i < n; ++i) mData[i] = o.mData[i];
    return *this;
  }
  ~myTable() { delete[] mData; }

  // Frees the old cells; every new cell is a default T.
  void resize(int width, int height) {
    delete[] mData;
    mData = nullptr;
    if (width <= 0 || height <= 0) {
      mWidth = mHeight = 0;
      return;
    }
    mWidth = width;
    mHeight = height;
    mData = new T[static_cast<size_t>(width) * static_cast<size_t>(height)]();
  }

  // Every cell, in storage order (the value is copied first, so it may be
  // one of the cells).
  void fill(const T& v) {
    const T value = v;
    const size_t n = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
    for (size_t i = 0; i < n; ++i) mData[i] = value;
  }

  T& operator()(int xPos, int yPos) {
    if (!Check(xPos, yPos)) return detail::OutOfRangeSlot<T>();
    return mData[xPos + mWidth * yPos];
  }
  const T& operator()(int xPos, int yPos) const {
    if (!Check(xPos, yPos)) return detail::OutOfRangeSlot<T>();
    return mData[xPos + mWidth * yPos];
  }
  // Access by anything with x and y members (XPOS).
  template <class P>
  T& operator[](const P& p) {
    return (*this)(p.x, p.y);
  }
  template <class P>
  const T& operator[](const P& p) const {
    return (*this)(p.x, p.y);
  }

  bool IsValid(int xPos, int yPos) const {
    return xPos >= 0 && xPos < mWidth && yPos >= 0 && yPos < mHeight;
  }
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  T* GetData() { return mData; }
  const T* GetData() const { return mData; }

 private:
  bool Check(int xPos, int yPos) const {
    if (IsValid(xPos, yPos)) return true;
    QN_assert_failed(
        "xPos >= 0 && xPos<_width && yPos >= 0 && yPos<_height && \"myTable: Out of range\"",
        __FILE__, __LINE__);
    return false;
  }

  T* mData = nullptr;
  int mWidth = 0;
  int mHeight = 0;
};

// ---- Heaps ------------------------------------------------------------------

// Fixed-capacity binary heaps over a 1-based array: the root is element 1,
// the children of i are 2i and 2i+1; the count is one more than the number
// of elements, so an empty heap has count 1 and a heap of capacity n holds
// n - 1 elements. Less(a, b) orders by the element's key.
//
// myHeap gives the smallest key first; myRevertHeap the greatest. Ties leave
// in heap order, which the searches and the computer opponents depend on:
// an element rises only past a parent that is strictly worse, and sinking
// takes the right child only when it is strictly better than the left.
template <class T, class Better, const char* kFullText>
class basicHeap {
 public:
  basicHeap() = default;
  explicit basicHeap(int capacity) { resize(capacity); }
  basicHeap(const basicHeap&) = delete;
  basicHeap& operator=(const basicHeap&) = delete;
  ~basicHeap() { delete[] mData; }

  // New storage of capacity elements; the heap is empty after.
  void resize(int capacity) {
    delete[] mData;
    mData = nullptr;
    mSize = capacity > 0 ? capacity : 0;
    mNumElements = 1;
    if (mSize > 0) mData = new T[mSize]();
  }
  // Empties the heap (count 1); the storage stays.
  void Clear() { mNumElements = 1; }
  // Larger storage for capacity elements; the elements stay where they are,
  // so the order they leave in does not change. A smaller capacity is ignored.
  void Grow(int capacity) {
    if (capacity <= mSize) return;
    T* data = new T[capacity]();
    for (int i = 1; i < mNumElements; ++i) data[i] = mData[i];
    delete[] mData;
    mData = data;
    mSize = capacity;
  }

  void Put(const T& e) {
    if (!(mNumElements < mSize)) {
      QN_assert_failed(kFullText, __FILE__, __LINE__);
      return;
    }
    int hole = mNumElements++;
    while (hole >= 2 && mBetter(e, mData[hole / 2])) {
      mData[hole] = mData[hole / 2];
      hole /= 2;
    }
    mData[hole] = e;
  }

  // Takes out the root. The heap must not be empty (an empty heap yields a
  // default element after an assertion).
  T Get() {
    if (mNumElements <= 1) {
      QN_assert_failed("_numelements>1 && \"heap: Get on an empty heap\"", __FILE__, __LINE__);
      return T{};
    }
    T top = mData[1];
    --mNumElements;
    const T last = mData[mNumElements];
    int hole = 1;
    for (;;) {
      int child = 2 * hole;
      if (child >= mNumElements) break;
      if (child + 1 < mNumElements && mBetter(mData[child + 1], mData[child])) ++child;
      if (!mBetter(mData[child], last)) break;
      mData[hole] = mData[child];
      hole = child;
    }
    mData[hole] = last;
    return top;
  }

  bool IsEmpty() const { return mNumElements <= 1; }
  // Number of elements held.
  int GetCount() const { return mNumElements - 1; }
  int GetCapacity() const { return mSize; }
  const T& Top() const { return mData[1]; }

 private:
  T* mData = nullptr;
  int mSize = 0;
  int mNumElements = 1;
  Better mBetter{};
};

namespace detail {
inline constexpr char kHeapFull[] =
    "_numelements<_size && \"myHeap: Can't put element - out of space\"";
inline constexpr char kRevertHeapFull[] =
    "_numelements<_size && \"myRevertHeap: Can't put element - out of space\"";

// Key order of heap elements: a < b by default. Give an element type its own
// order with operator< or by passing a comparator.
template <class T>
struct HeapLess {
  bool operator()(const T& a, const T& b) const { return a < b; }
};
template <class Less>
struct Greater {
  template <class T>
  bool operator()(const T& a, const T& b) const {
    return Less{}(b, a);
  }
};
}  // namespace detail

// Min-heap: Get returns the smallest key.
template <class T, class Less = detail::HeapLess<T>>
class myHeap : public basicHeap<T, Less, detail::kHeapFull> {
 public:
  using basicHeap<T, Less, detail::kHeapFull>::basicHeap;
};

// Max-heap: Get returns the greatest key.
template <class T, class Less = detail::HeapLess<T>>
class myRevertHeap : public basicHeap<T, detail::Greater<Less>, detail::kRevertHeapFull> {
 public:
  using basicHeap<T, detail::Greater<Less>, detail::kRevertHeapFull>::basicHeap;
};

// ---- dynamicList ------------------------------------------------------------

template <class T>
struct dynamicListItem {
  T value{};
  dynamicListItem* prev = nullptr;
  dynamicListItem* next = nullptr;
};

// A pool of list items, allocated in blocks and never given back before the
// pool dies; freed items are reused first.
template <class T>
class dynamicListStorage {
 public:
  using Item = dynamicListItem<T>;

  explicit dynamicListStorage(int blockSize = 4096) : mBlockSize(blockSize > 0 ? blockSize : 1) {}
  dynamicListStorage(const dynamicListStorage&) = delete;
  dynamicListStorage& operator=(const dynamicListStorage&) = delete;
  ~dynamicListStorage() {
    if (mRefCount > 0)
      QN_assert_failed("memory leaks in dynamic lists detected!!!", __FILE__, __LINE__);
    Block* b = mFirst;
    while (b) {
      Block* next = b->next;
      delete[] b->items;
      delete b;
      b = next;
    }
  }

  Item* Alloc() {
    if (mFree) {
      Item* it = mFree;
      mFree = it->next;
      *it = Item{};
      return it;
    }
    if (!mCurrent || mLast + 1 >= mBlockSize) {
      Block* b = new Block;
      b->items = new Item[mBlockSize];
      b->prev = mCurrent;
      if (mCurrent)
        mCurrent->next = b;
      else
        mFirst = b;
      mCurrent = b;
      mLast = -1;
    }
    return &mCurrent->items[++mLast];
  }
  void Free(Item* it) {
    it->next = mFree;
    mFree = it;
  }

  void AddRef() { ++mRefCount; }
  // False when the count was already 0.
  bool Release() {
    if (mRefCount <= 0) return false;
    --mRefCount;
    return true;
  }
  int GetRefCount() const { return mRefCount; }

 private:
  struct Block {
    Item* items = nullptr;
    Block* prev = nullptr;
    Block* next = nullptr;
  };
  Block* mFirst = nullptr;
  Block* mCurrent = nullptr;
  Item* mFree = nullptr;
  int mRefCount = 0;
  int mBlockSize;
  int mLast = -1;
};

// A circular doubly linked list with a sentinel, drawing its items from a
// storage (its own when none is given).
template <class T>
class dynamicList {
 public:
  using Item = dynamicListItem<T>;
  using Storage = dynamicListStorage<T>;

  explicit dynamicList(Storage* storage = nullptr)
      : mOwnsStorage(storage == nullptr), mStorage(storage ? storage : new Storage()) {
    mStorage->AddRef();
    mSentinel = mStorage->Alloc();
    mSentinel->prev = mSentinel->next = mSentinel;
  }
  dynamicList(const dynamicList&) = delete;
  dynamicList& operator=(const dynamicList&) = delete;
  ~dynamicList() {
    clear();
    mStorage->Free(mSentinel);
    if (!mStorage->Release())
      QN_assert_failed("Refcount of dynamic list storage is already ZERO - cannot release",
                       __FILE__, __LINE__);
    if (mOwnsStorage) delete mStorage;
  }

  Item* push_front(const T& v) { return InsertAfter(mSentinel, v); }
  Item* push_back(const T& v) { return InsertAfter(mSentinel->prev, v); }
  void erase(Item* it) {
    if (!it || it == mSentinel) return;
    it->prev->next = it->next;
    it->next->prev = it->prev;
    mStorage->Free(it);
    --mCount;
  }
  void clear() {
    while (mSentinel->next != mSentinel) erase(mSentinel->next);
  }

  Item* first() const { return mSentinel->next; }
  Item* sentinel() const { return mSentinel; }
  int size() const { return mCount; }
  bool empty() const { return mCount == 0; }

 private:
  Item* InsertAfter(Item* where, const T& v) {
    Item* it = mStorage->Alloc();
    it->value = v;
    it->prev = where;
    it->next = where->next;
    where->next->prev = it;
    where->next = it;
    ++mCount;
    return it;
  }

  int mCount = 0;
  bool mOwnsStorage;
  Item* mSentinel = nullptr;
  Storage* mStorage;
};

// ---- Release helpers --------------------------------------------------------

template <class T>
void SAFE_DELETE(T*& p) {
  if (p) {
    delete p;
    p = nullptr;
  }
}
template <class T>
void SAFE_DELETE_ARRAY(T*& p) {
  if (p) {
    delete[] p;
    p = nullptr;
  }
}
// The Direct3D emulation's macro of the same name does the same; a file that
// includes both keeps whichever comes first working.
#pragma push_macro("SAFE_RELEASE")
#undef SAFE_RELEASE
template <class T>
void SAFE_RELEASE(T*& p) {
  if (p) {
    p->Release();
    p = nullptr;
  }
}
#pragma pop_macro("SAFE_RELEASE")

// Deletes every object the container points to; the container is left as
// it is (the caller clears it).
template <class C>
void delete_all_from_stlc(C& container) {
  for (auto& p : container) delete p;
}

// Identity by id (countries): both null, or both set with equal ids.
template <class T>
bool AreSameID(const T* a, const T* b) {
  if (!a || !b) return a == b;
  return a->id == b->id;
}

// Predicate for remove_if: matches an object (pointer) with the given id.
struct IsSameID {
  int32_t id;
  explicit IsSameID(int32_t anId) : id(anId) {}
  template <class T>
  bool operator()(const T* p) const {
    return p && p->id == id;
  }
};

// Sets count objects to all-zero bytes.
template <class T>
void myFillZeroes(T* first, int count) {
  if (first && count > 0) std::memset(static_cast<void*>(first), 0, sizeof(T) * count);
}

// ---- Ranges -----------------------------------------------------------------

// Pulls value into low..high; the result is the correction made.
template <class T>
T clamp(T& value, const T& low, const T& high) {
  if (value < low) {
    const T d = low - value;
    value = low;
    return d;
  }
  if (value > high) {
    const T d = high - value;
    value = high;
    return d;
  }
  return T{};
}

// low <= value <= high.
template <class T>
bool between(const T& value, const T& low, const T& high) {
  return low <= value && value <= high;
}

// ---- Opponent report lines ----------------------------------------------------

// Writes the text and a line end to the debug output.
void report(const char* text);

// Formats the values (ints, unsigned ints, doubles) and reports the text.
template <class... T>
void report(const char* format, T... values) {
  static_assert((std::is_arithmetic_v<T> && ...));
  char text[1024];
  std::snprintf(text, sizeof(text), format, values...);
  report(text);
}

}  // namespace Windows
