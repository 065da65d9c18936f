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
    resize(o._size);
    for (int i = 0; i < _size; ++i) _data[i] = o._data[i];
    return *this;
  }
  ~myVector() { delete[] _data; }

  // Frees the old elements; the new ones are default-constructed.
  void resize(int size) {
    delete[] _data;
    _data = nullptr;
    _size = size > 0 ? size : 0;
    if (_size > 0) _data = new T[_size]();
  }

  T& operator[](int index) {
    if (!Check(index)) return detail::OutOfRangeSlot<T>();
    return _data[index];
  }
  const T& operator[](int index) const {
    if (!Check(index)) return detail::OutOfRangeSlot<T>();
    return _data[index];
  }

  void fill(const T& v) {
    for (int i = 0; i < _size; ++i) _data[i] = v;
  }
  int GetSize() const { return _size; }
  int size() const { return _size; }
  T* begin() { return _data; }
  T* end() { return _data + _size; }
  const T* begin() const { return _data; }
  const T* end() const { return _data + _size; }

 private:
  bool Check(int index) const {
    if (index >= 0 && index < _size) return true;
    QN_assert_failed("index<_size && \"myVector: Out of range\"", __FILE__, __LINE__);
    return false;
  }

  T* _data = nullptr;
  int _size = 0;
};

// A vector whose indices run from shift (may be negative) up to size.
template <class T>
class myShiftedVector {
 public:
  myShiftedVector() = default;
  myShiftedVector(int shift, int size) { resize(shift, size); }
  myShiftedVector(const myShiftedVector&) = delete;
  myShiftedVector& operator=(const myShiftedVector&) = delete;
  ~myShiftedVector() { delete[] _data; }

  void resize(int shift, int size) {
    delete[] _data;
    _data = nullptr;
    _shift = shift;
    _size = size > shift ? size : shift;
    if (_size > _shift) _data = new T[_size - _shift]();
  }
  T& operator[](int inIndex) {
    if (inIndex >= _shift && inIndex < _size) return _data[inIndex - _shift];
    QN_assert_failed("inIndex>=_shift && inIndex<_size && \"myShiftedVector: Out of range\"",
                     __FILE__, __LINE__);
    return detail::OutOfRangeSlot<T>();
  }
  int GetShift() const { return _shift; }
  int GetSize() const { return _size; }

 private:
  T* _data = nullptr;
  int _shift = 0;
  int _size = 0;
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
    resize(o._width, o._height);
    const int n = _width * _height;
    for (int i = 0; i < n; ++i) _data[i] = o._data[i];
    return *this;
  }
  ~myTable() { delete[] _data; }

  // Frees the old cells; every new cell is a default T.
  void resize(int width, int height) {
    delete[] _data;
    _data = nullptr;
    if (width <= 0 || height <= 0) {
      _width = _height = 0;
      return;
    }
    _width = width;
    _height = height;
    _data = new T[static_cast<size_t>(width) * static_cast<size_t>(height)]();
  }

  // Every cell, x in the outer loop.
  void fill(const T& v) {
    for (int x = 0; x < _width; ++x)
      for (int y = 0; y < _height; ++y) _data[x + _width * y] = v;
  }

  T& operator()(int xPos, int yPos) {
    if (!Check(xPos, yPos)) return detail::OutOfRangeSlot<T>();
    return _data[xPos + _width * yPos];
  }
  const T& operator()(int xPos, int yPos) const {
    if (!Check(xPos, yPos)) return detail::OutOfRangeSlot<T>();
    return _data[xPos + _width * yPos];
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
    return xPos >= 0 && xPos < _width && yPos >= 0 && yPos < _height;
  }
  int GetWidth() const { return _width; }
  int GetHeight() const { return _height; }
  T* GetData() { return _data; }
  const T* GetData() const { return _data; }

 private:
  bool Check(int xPos, int yPos) const {
    if (IsValid(xPos, yPos)) return true;
    QN_assert_failed(
        "xPos >= 0 && xPos<_width && yPos >= 0 && yPos<_height && \"myTable: Out of range\"",
        __FILE__, __LINE__);
    return false;
  }

  T* _data = nullptr;
  int _width = 0;
  int _height = 0;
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
  ~basicHeap() { delete[] _data; }

  // New storage of capacity elements; the heap is empty after.
  void resize(int capacity) {
    delete[] _data;
    _data = nullptr;
    _size = capacity > 0 ? capacity : 0;
    _numelements = 1;
    if (_size > 0) _data = new T[_size]();
  }
  // Empties the heap (count 1); the storage stays.
  void Clear() { _numelements = 1; }

  void Put(const T& e) {
    if (!(_numelements < _size)) {
      QN_assert_failed(kFullText, __FILE__, __LINE__);
      return;
    }
    int hole = _numelements++;
    while (hole >= 2 && better_(e, _data[hole / 2])) {
      _data[hole] = _data[hole / 2];
      hole /= 2;
    }
    _data[hole] = e;
  }

  // Takes out the root. The heap must not be empty (an empty heap yields a
  // default element after an assertion).
  T Get() {
    if (_numelements <= 1) {
      QN_assert_failed("_numelements>1 && \"heap: Get on an empty heap\"", __FILE__, __LINE__);
      return T{};
    }
    T top = _data[1];
    --_numelements;
    const T last = _data[_numelements];
    int hole = 1;
    for (;;) {
      int child = 2 * hole;
      if (child >= _numelements) break;
      if (child + 1 < _numelements && better_(_data[child + 1], _data[child])) ++child;
      if (!better_(_data[child], last)) break;
      _data[hole] = _data[child];
      hole = child;
    }
    _data[hole] = last;
    return top;
  }

  bool IsEmpty() const { return _numelements <= 1; }
  // Number of elements held.
  int GetCount() const { return _numelements - 1; }
  int GetCapacity() const { return _size; }
  const T& Top() const { return _data[1]; }

 private:
  T* _data = nullptr;
  int _size = 0;
  int _numelements = 1;
  Better better_{};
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

  explicit dynamicListStorage(int blockSize = 4096) : _blockSize(blockSize > 0 ? blockSize : 1) {}
  dynamicListStorage(const dynamicListStorage&) = delete;
  dynamicListStorage& operator=(const dynamicListStorage&) = delete;
  ~dynamicListStorage() {
    if (_refCount > 0)
      QN_assert_failed("memory leaks in dynamic lists detected!!!", __FILE__, __LINE__);
    Block* b = _first;
    while (b) {
      Block* next = b->next;
      delete[] b->items;
      delete b;
      b = next;
    }
  }

  Item* Alloc() {
    if (_free) {
      Item* it = _free;
      _free = it->next;
      *it = Item{};
      return it;
    }
    if (!_current || _last + 1 >= _blockSize) {
      Block* b = new Block;
      b->items = new Item[_blockSize];
      b->prev = _current;
      if (_current)
        _current->next = b;
      else
        _first = b;
      _current = b;
      _last = -1;
    }
    return &_current->items[++_last];
  }
  void Free(Item* it) {
    it->next = _free;
    _free = it;
  }

  void AddRef() { ++_refCount; }
  // False when the count was already 0.
  bool Release() {
    if (_refCount <= 0) return false;
    --_refCount;
    return true;
  }
  int GetRefCount() const { return _refCount; }

 private:
  struct Block {
    Item* items = nullptr;
    Block* prev = nullptr;
    Block* next = nullptr;
  };
  Block* _first = nullptr;
  Block* _current = nullptr;
  Item* _free = nullptr;
  int _refCount = 0;
  int _blockSize;
  int _last = -1;
};

// A circular doubly linked list with a sentinel, drawing its items from a
// storage (its own when none is given).
template <class T>
class dynamicList {
 public:
  using Item = dynamicListItem<T>;
  using Storage = dynamicListStorage<T>;

  explicit dynamicList(Storage* storage = nullptr)
      : _ownsStorage(storage == nullptr), _storage(storage ? storage : new Storage()) {
    _storage->AddRef();
    _sentinel = _storage->Alloc();
    _sentinel->prev = _sentinel->next = _sentinel;
  }
  dynamicList(const dynamicList&) = delete;
  dynamicList& operator=(const dynamicList&) = delete;
  ~dynamicList() {
    clear();
    _storage->Free(_sentinel);
    if (!_storage->Release())
      QN_assert_failed("Refcount of dynamic list storage is already ZERO - cannot release",
                       __FILE__, __LINE__);
    if (_ownsStorage) delete _storage;
  }

  Item* push_front(const T& v) { return InsertAfter(_sentinel, v); }
  Item* push_back(const T& v) { return InsertAfter(_sentinel->prev, v); }
  void erase(Item* it) {
    if (!it || it == _sentinel) return;
    it->prev->next = it->next;
    it->next->prev = it->prev;
    _storage->Free(it);
    --_count;
  }
  void clear() {
    while (_sentinel->next != _sentinel) erase(_sentinel->next);
  }

  Item* first() const { return _sentinel->next; }
  Item* sentinel() const { return _sentinel; }
  int size() const { return _count; }
  bool empty() const { return _count == 0; }

 private:
  Item* InsertAfter(Item* where, const T& v) {
    Item* it = _storage->Alloc();
    it->value = v;
    it->prev = where;
    it->next = where->next;
    where->next->prev = it;
    where->next = it;
    ++_count;
    return it;
  }

  int _count = 0;
  bool _ownsStorage;
  Item* _sentinel = nullptr;
  Storage* _storage;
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
template <class T>
void SAFE_RELEASE(T*& p) {
  if (p) {
    p->Release();
    p = nullptr;
  }
}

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

// Formats one value (int, unsigned int or double) and reports it.
template <class T>
void report(const char* format, T value) {
  static_assert(std::is_arithmetic_v<T>);
  char text[1024];
  std::snprintf(text, sizeof(text), format, value);
  report(text);
}

}  // namespace Windows
