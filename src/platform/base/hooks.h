// What every library's hooks share. A library keeps its upward calls in one
// plain record, struct <Lib>Hooks, whose fields are all std::function: a
// single call, or a finder that returns the object answering a group of calls
// (null while there is none). An empty field gives the call's inert answer.
// Each library offers install<Lib>Hooks (installs a whole record, returns the
// one it replaced), installed<Lib>Hooks and listHooks; a program installs all
// records in one place and checks them with checkHooks.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/winuser.h"

namespace Quarn {

// One field of an installed record: "<lib>.<field>" and whether it is set.
struct HookState {
  std::string name;
  bool installed = false;
};
using HookList = std::vector<HookState>;

// Appends one field of a record to the list.
template <class Field>
void listHook(HookList& list, const char* name, const Field& field) {
  list.push_back(HookState{name, static_cast<bool>(field)});
}

// The number of fields of a record made only of std::function fields; each
// library's listHooks asserts it, so a new field cannot be left off its list.
template <class Record>
constexpr std::size_t kHookFields = sizeof(Record) / sizeof(std::function<void()>);

// What a program expects of a hook.
enum class HookNeed {
  Needed,   // the running program calls it: it must be installed
  Waiting,  // the part that answers it is not built yet: it must be empty
  Unused,   // the program never needs more than its inert answer: it stays empty
};

// One row of a program's hook table.
struct HookRule {
  const char* name = "";
  HookNeed need = HookNeed::Needed;
  const char* waitsFor = "";  // for a waiting hook: what will install it
};

enum class HookFaultKind {
  Missing,        // needed, not installed
  WaitingButSet,  // listed as waiting, installed: take it off the list
  UnusedButSet,   // listed as unused, installed
  NotInTable,     // installed record's field that no rule names
  NoSuchHook,     // a rule that names no field (a stale table)
};

struct HookFault {
  HookFaultKind kind = HookFaultKind::Missing;
  std::string name;
};

struct HookReport {
  std::vector<HookFault> faults;  // in table order, then the unlisted fields
  std::vector<HookRule> waiting;  // the waiting hooks, in table order
  int installed = 0;              // needed hooks that are installed
  int unused = 0;                 // unused hooks left empty
  bool ok() const { return faults.empty(); }
};

// Compares the installed hooks with a program's table. Pure.
HookReport checkHooks(const HookList& hooks, std::span<const HookRule> rules);

// A short text for a fault kind: "missing", "installed but listed as waiting" …
const char* hookFaultText(HookFaultKind kind);

// A finder that always returns object.
template <class Interface>
std::function<Interface*()> hookTo(Interface* object) {
  return [object] { return object; };
}

// Installs a record for its own lifetime and puts the one it replaced back:
//   using ScopedRulesHooks = Quarn::ScopedHooks<RulesHooks, &installRulesHooks>;
//   ScopedRulesHooks hooks({.getString = [&](int id) { ... }});
template <class Record, Record (*Install)(Record)>
class ScopedHooks {
 public:
  explicit ScopedHooks(Record hooks) : mPrevious(Install(std::move(hooks))) {}
  ~ScopedHooks() { Install(std::move(mPrevious)); }
  ScopedHooks(const ScopedHooks&) = delete;
  ScopedHooks& operator=(const ScopedHooks&) = delete;

 private:
  Record mPrevious;
};

// One library's installed record, for the thread that installs and reads it
// (the platform's own record, read by two threads, keeps its copy under a
// lock). A library's install<Lib>Hooks and installed<Lib>Hooks are:
//   RulesHooks installRulesHooks(RulesHooks hooks) {
//     return Quarn::InstalledHooks<RulesHooks>::install(std::move(hooks));
//   }
//   const RulesHooks& installedRulesHooks() { return Quarn::InstalledHooks<RulesHooks>::get(); }
template <class Record>
class InstalledHooks {
 public:
  // Installs a whole record and returns the one it replaced.
  static Record install(Record hooks) {
    std::swap(record(), hooks);
    return hooks;
  }
  static const Record& get() { return record(); }

 private:
  static Record& record() {
    static Record installed;
    return installed;
  }
};

// The finder's object, or the inert one while the finder is empty or finds
// nothing.
template <class Interface>
Interface* findHook(const std::function<Interface*()>& finder, Interface* inert) {
  Interface* found = finder ? finder() : nullptr;
  return found ? found : inert;
}

class GameWindowWrapper;

// What the platform calls of the game: its entry, quit request and window
// procedure (installed by the program that links the game), and the game
// window object (the platform's own window object code provides it). The
// main thread and the game thread both read the record.
struct PlatformHooks {
  // The game's Win32 entry; runs the whole game on the game thread. Empty:
  // the entry shim answers 0.
  std::function<int(Windows::HINSTANCE instance, Windows::HINSTANCE previous, char* commandLine,
                    int show)>
      winMain = {};
  // Makes every running engine loop end (Windows::engine_quitRequested).
  std::function<void()> engineQuitRequested = {};
  // The game's window procedure (WndProc), where DispatchMessageA and the
  // gameWindProc shim end. Empty: they answer 0.
  std::function<Windows::LRESULT(Windows::HWND, Windows::UINT, Windows::WPARAM, Windows::LPARAM)>
      gameWindowProc = {};
  // Creates the game window object with the game's size and title. Empty:
  // no window can be created.
  std::function<GameWindowWrapper*(int width, int height, const char* title)> createWindowObject =
      {};
  // The pointer in game-window coordinates (origin bottom left) and the
  // window frame's height; false while there is no game window (empty: the
  // same).
  std::function<bool(double* x, double* y, double* frameHeight)> mouseInGameWindow = {};
  // System initialisation before the game thread starts; empty means none is
  // needed (success).
  std::function<int()> systemInits = {};
  // Clean-up after the game thread has ended; empty means nothing to do.
  std::function<void()> systemCleanup = {};
  // Called by the view instead of drawing while the game thread is parked.
  std::function<void()> suspendedRender = {};
};

PlatformHooks installPlatformHooks(PlatformHooks hooks);
// A copy, taken under a lock: any thread.
PlatformHooks installedPlatformHooks();
void listHooks(const PlatformHooks& hooks, HookList& list);
using ScopedPlatformHooks = ScopedHooks<PlatformHooks, &installPlatformHooks>;

}  // namespace Quarn
