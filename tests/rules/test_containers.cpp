// The game's containers: heaps, tables, vectors, lists, pools and the range helpers.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "logcapture.h"
#include "platform/base/logging.h"
#include "platform/settings/prefs.h"
#include "platform/settings_env.h"
#include "rules/board/country.h"
#include "rules/data/helpers.h"

using Windows::myHeap;
using Windows::myRevertHeap;
using Windows::myTable;
using Windows::myVector;

namespace {

// A heap element: the key orders, the tag tells equal keys apart.
struct Keyed {
  int key = 0;
  char tag = 0;
  bool operator<(const Keyed& o) const { return key < o.key; }
};

// Empties the heap through Get, so the text shows the order in which elements leave; the heap
// can't be read a second time.
std::string Drain(myHeap<Keyed>& h) {
  std::string out;
  while (!h.IsEmpty()) {
    const Keyed k = h.Get();
    out += std::to_string(k.key) + k.tag + " ";
  }
  return out;
}

std::string Drain(myRevertHeap<Keyed>& h) {
  std::string out;
  while (!h.IsEmpty()) {
    const Keyed k = h.Get();
    out += std::to_string(k.key) + k.tag + " ";
  }
  return out;
}

}  // namespace

// The order in which equal keys leave is the heap's own, not the order they
// came in; the path searches and the opponents depend on it, so these
// sequences are pinned.
TEST(Heap, MinHeapOrderIncludingTies) {
  struct Case {
    std::vector<Keyed> put;
    std::string out;
  };
  // Ties follow from how the tree is rearranged. With 3a 3b 3c and then 1d, the 1 climbs past 3b
  // and 3a to the top; once it is taken, 3b comes up from the last place and leaves next, then 3c,
  // then 3a.
  const Case cases[] = {
      {{{5, 'a'}, {3, 'b'}, {3, 'c'}, {9, 'd'}}, "3b 3c 5a 9d "},
      {{{3, 'a'}, {3, 'b'}, {3, 'c'}, {1, 'd'}}, "1d 3b 3c 3a "},
      {{{2, 'a'}, {2, 'b'}, {1, 'c'}, {2, 'd'}, {1, 'e'}, {2, 'f'}}, "1c 1e 2b 2d 2a 2f "},
      {{{4, 'a'}, {4, 'b'}, {4, 'c'}, {4, 'd'}, {4, 'e'}}, "4a 4e 4d 4c 4b "},
  };
  for (const Case& c : cases) {
    myHeap<Keyed> h;
    h.resize(16);
    for (const Keyed& k : c.put) h.Put(k);
    EXPECT_EQ(Drain(h), c.out);
  }
}

TEST(Heap, MaxHeapOrderIncludingTies) {
  struct Case {
    std::vector<Keyed> put;
    std::string out;
  };
  // The second case mirrors the min-heap case with 3, 3, 3 and an extreme last: the tags leave in
  // the same order d, b, c, a.
  const Case cases[] = {
      {{{5, 'a'}, {7, 'b'}, {7, 'c'}, {1, 'd'}}, "7b 7c 5a 1d "},
      {{{3, 'a'}, {3, 'b'}, {3, 'c'}, {9, 'd'}}, "9d 3b 3c 3a "},
  };
  for (const Case& c : cases) {
    myRevertHeap<Keyed> h(16);
    for (const Keyed& k : c.put) h.Put(k);
    EXPECT_EQ(Drain(h), c.out);
  }
}

TEST(Heap, CapacityAndReuse) {
  // Declared before the heap, so that the assertion texts of the whole test are caught.
  LogCapture log;
  myHeap<Keyed> h(3);  // holds two
  h.Put({1, 'a'});
  h.Put({2, 'b'});
  EXPECT_FALSE(log.Has("myHeap"));
  h.Put({0, 'c'});  // refused
  EXPECT_TRUE(log.Has("_numelements<_size && \"myHeap: Can't put element - out of space\""));
  // The refused key 0 is the smallest, yet it displaces nothing: the two earlier elements stay and
  // come out in order.
  EXPECT_EQ(h.GetCount(), 2);
  EXPECT_EQ(Drain(h), "1a 2b ");
  const Keyed none = h.Get();  // empty: an assertion and a default element
  EXPECT_EQ(none.key, 0);

  // Emptied by count, then refilled: 5, 3, 3, 9 come out 3, 3, 5, 9.
  h.resize(8);
  h.Put({7, 'x'});
  h.Clear();
  for (int k : {5, 3, 3, 9}) h.Put({k, '.'});
  EXPECT_EQ(Drain(h), "3. 3. 5. 9. ");

  // Here too one place of the given size is not usable: size 2 holds a single element, and the
  // second Put is refused.
  myRevertHeap<Keyed> r(2);
  r.Put({1, 'a'});
  r.Put({2, 'b'});
  EXPECT_TRUE(log.Has("myRevertHeap: Can't put element - out of space"));
  EXPECT_EQ(Drain(r), "1a ");
}

TEST(Table, CellsRangeChecksAndCopies) {
  LogCapture log;
  myTable<int> t(3, 2);
  t.fill(4);
  t(2, 1) = 9;
  // Cells lie row by row, so (2, 1) in a table three wide is element 2 + 3 * 1 = 5.
  EXPECT_EQ(t.GetData()[2 + 3 * 1], 9);
  EXPECT_EQ(t(0, 0), 4);
  struct Bad {
    int x, y;
  };
  // Each pair breaks one bound. Plain index arithmetic would turn (3, 0) into element 3, which is
  // the valid cell (0, 1), so x must be checked by itself and not just the final index.
  for (const Bad b : {Bad{-1, 0}, Bad{3, 0}, Bad{0, 2}, Bad{0, -1}}) {
    // Cleared on every pass, so that each bad pair has to produce its own message.
    log.Lines().clear();
    t(b.x, b.y) = 77;  // lands outside the table
    EXPECT_TRUE(log.Has(
        "xPos >= 0 && xPos<_width && yPos >= 0 && yPos<_height && \"myTable: Out of range\""));
  }
  for (int i = 0; i < 6; ++i) EXPECT_NE(t.GetData()[i], 77);

  myTable<int> copy;
  copy = t;
  EXPECT_EQ(copy.GetWidth(), 3);
  EXPECT_EQ(copy.GetHeight(), 2);
  EXPECT_EQ(copy(2, 1), 9);
  // Writing to the copy must not reach the original: the assignment copies the cells and doesn't
  // share them.
  copy(2, 1) = 1;
  EXPECT_EQ(t(2, 1), 9);

  struct P {
    int x, y;
  };
  // Any type with x and y members can serve as an index. The extra parentheses keep the comma
  // inside the braces from splitting the macro's arguments.
  EXPECT_EQ((t[P{2, 1}]), 9);

  myTable<myList<int>> lists(2, 2);
  EXPECT_TRUE(lists(1, 1).empty());
}

TEST(Vector, RangeChecksAndListToVector) {
  LogCapture log;
  myVector<int> v(3);
  v[0] = 1;
  v[2] = 3;
  v[3] = 99;
  v[-1] = 99;
  EXPECT_TRUE(log.Has("index<_size && \"myVector: Out of range\""));
  // The element between the two written ones was never assigned: a new vector starts at zero, and
  // the stray writes don't touch it.
  EXPECT_EQ(v[1], 0);

  myList<int> l{5, 6, 7, 8};
  // The vector takes the size of the list, growing from three elements to four, and keeps the
  // list's order.
  Windows::ListToVector(v, l);
  ASSERT_EQ(v.GetSize(), 4);
  EXPECT_EQ(v[0], 5);
  EXPECT_EQ(v[3], 8);

  // The first argument is the lowest index and the second is one past the highest, so -2 to 2 are
  // valid and 3 is not.
  Windows::myShiftedVector<int> s(-2, 3);
  s[-2] = 1;
  s[2] = 5;
  log.Lines().clear();
  s[3] = 0;
  EXPECT_TRUE(log.Has("myShiftedVector: Out of range"));
  EXPECT_EQ(s[-2] + s[2], 6);
}

TEST(List, RemoveIfRemovesEveryMatch) {
  myList<int> l{1, 2, 1, 3};
  l.remove_if([](int v) { return v == 1; });
  EXPECT_EQ(l, myList<int>({2, 3}));

  // By country id: a country that occurs twice goes twice.
  Windows::XCountry a, b;
  a.id = 7;
  b.id = 9;
  // The null entry shows that the predicate copes with null pointers and doesn't match them.
  myList<Windows::XCountry*> countries{&a, &b, &a, nullptr};
  countries.remove_if(Windows::IsSameID(7));
  EXPECT_EQ(countries, (myList<Windows::XCountry*>{&b, nullptr}));
}

TEST(List, AreSameIDComparesIdsAndNulls) {
  Windows::XCountry a, copy, other;
  a.id = copy.id = 3;
  other.id = 4;
  const Windows::XCountry* none = nullptr;
  struct Case {
    const Windows::XCountry* x;
    const Windows::XCountry* y;
    bool same;
  };
  // Two different objects with the same id count as the same country, and so do two nulls; a null
  // and a country do not.
  const Case cases[] = {
      {none, none, true}, {&a, none, false},   {none, &a, false},
      {&a, &copy, true},  {&a, &other, false}, {&a, &a, true},
  };
  for (const Case& c : cases) EXPECT_EQ(Windows::AreSameID(c.x, c.y), c.same);
}

TEST(DynamicList, PoolReusesFreedItems) {
  LogCapture log;
  Windows::dynamicListStorage<int> pool(2);
  {
    // Both lists draw on one pool. The inner scope destroys them, with items still inside, before
    // the reference count is checked.
    Windows::dynamicList<int> a(&pool), b(&pool);
    EXPECT_EQ(pool.GetRefCount(), 2);
    auto* x = a.push_back(1);
    a.push_back(2);
    a.push_front(0);
    b.push_back(7);
    EXPECT_EQ(a.size(), 3);
    std::vector<int> seen;
    // The walk ends at the sentinel, not at null.
    for (auto* it = a.first(); it != a.sentinel(); it = it->next) seen.push_back(it->value);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    a.erase(x);
    EXPECT_EQ(a.size(), 2);
    // The freed item is handed out again first.
    EXPECT_EQ(b.push_back(8), x);
  }
  EXPECT_EQ(pool.GetRefCount(), 0);
  EXPECT_FALSE(log.Has("memory leaks"));
  Windows::dynamicList<int> own;  // with a storage of its own
  own.push_back(1);
  EXPECT_EQ(own.size(), 1);
}

TEST(Helpers, ClampAndBetween) {
  struct Case {
    int value, result, after;
  };
  // clamp changes its argument in place and returns the shift it made: 15 becomes 10 and gives 10
  // - 15 = -5, while a value already in range gives 0.
  for (const Case c : {Case{15, -5, 10}, Case{-3, 3, 0}, Case{7, 0, 7}, Case{0, 0, 0}}) {
    int v = c.value;
    EXPECT_EQ(Windows::clamp<int>(v, 0, 10), c.result) << c.value;
    EXPECT_EQ(v, c.after);
  }
  EXPECT_TRUE(Windows::between(10, 0, 10));
  EXPECT_TRUE(Windows::between(0, 0, 10));
  EXPECT_FALSE(Windows::between(11, 0, 10));
  // With unsigned values a check by subtraction would go wrong, as 5u - 6u wraps round to a huge
  // number.
  EXPECT_FALSE(Windows::between(5u, 6u, 10u));
}

TEST(Helpers, SafeReleaseAndDeleteAll) {
  struct Counted {
    int* deaths;
    int refs = 1;
    ~Counted() { ++*deaths; }
    void Release() { --refs; }
  };
  int deaths = 0;
  Counted* one = new Counted{&deaths};
  Windows::SAFE_DELETE(one);
  EXPECT_EQ(one, nullptr);
  Windows::SAFE_DELETE(one);  // null: nothing
  Counted* many = new Counted[3]{{&deaths}, {&deaths}, {&deaths}};
  Windows::SAFE_DELETE_ARRAY(many);
  // One death from the single object and three from the array.
  EXPECT_EQ(deaths, 4);
  // This object lives on the stack, so SAFE_RELEASE may only call Release and clear the pointer;
  // it must not delete.
  Counted held{&deaths};
  Counted* ref = &held;
  Windows::SAFE_RELEASE(ref);
  EXPECT_EQ(held.refs, 0);
  EXPECT_EQ(ref, nullptr);

  myList<Counted*> owned{new Counted{&deaths}, new Counted{&deaths}};
  // The list still holds the pointers to the deleted objects, so nothing but its size may be used
  // afterwards.
  Windows::delete_all_from_stlc(owned);
  EXPECT_EQ(deaths, 6);
  EXPECT_EQ(owned.size(), 2u);  // the list itself is the caller's

  int zeros[4] = {1, 2, 3, 4};
  // The count is in elements, not bytes: 3 clears the first three ints and leaves the fourth.
  Windows::myFillZeroes(zeros, 3);
  EXPECT_EQ(zeros[2], 0);
  EXPECT_EQ(zeros[3], 4);
}

class Report : public testenv::SettingsTest {};

// report formats one value and writes it with a line end through the debug
// output (a debug-level line of the stubs' logger).
TEST_F(Report, WritesOneDebugLinePerCall) {
  // The logging setting is made before the first report call, under the file name that the
  // expected lines carry.
  ASSERT_EQ(Quarn::Prefs::instance()->set("logging", "stubs.cpp", "1"), 1);
  Windows::report("turn %d", 12);
  Windows::report("left %u", 7u);
  Windows::report("cost %.1f", 2.5);
  const auto lines = testenv::takeLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "DEBUG [stubs.cpp] turn 12\n");
  EXPECT_EQ(lines[1], "DEBUG [stubs.cpp] left 7\n");
  EXPECT_EQ(lines[2], "DEBUG [stubs.cpp] cost 2.5\n");
}
