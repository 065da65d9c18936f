// Sounds, the user's attention, the cursor over the game view and web
// addresses.
//
// Window handles given to these calls are never dereferenced: the game
// passes pseudo handles (-1, -4, -5, -20) as well as its window object.
#pragma once

#include <string>

#include "platform/win32/wintypes.h"

namespace Windows {

// PlaySoundA's flags: play without waiting, the name is a file.
inline constexpr DWORD SND_ASYNC = 0x0001;
inline constexpr DWORD SND_FILENAME = 0x00020000;

// Loads the sound file and starts playing it; returns at once. module and
// flags are ignored. 1 when the file was loaded and started, else 0.
BOOL PlaySoundA(const char* fileName, HMODULE module, DWORD flags);
// Asks once for the user's attention (a brief flash of the game window).
// Always 1.
BOOL FlashWindow(HWND hwnd, BOOL invert);
// With the operation exactly "open", opens file as a web address. Always 0.
HINSTANCE ShellExecuteA(HWND hwnd, const char* operation, const char* file, const char* parameters,
                        const char* directory, INT show);
// Shows (show not 0) or hides the game's cursor over the game view, when the
// game window and its view exist. Always 0; there is no display counter.
int ShowCursor(int show);
// Windows::ShowCursor under the name the window layer uses.
int Win32ShowCursor(int show);

}  // namespace Windows

namespace Quarn {

// Opens a web address in the user's browser, without a shell. Addresses
// beginning "http://", "https://" or "mailto:" are used as they are; a text
// without a scheme gets "http://" in front; any other scheme, or a malformed
// address, is refused. 1 when the browser was asked and accepted, else 0.
int OpenURLInBrowser(const char* address);

// The address OpenURLInBrowser would open, or false when it refuses the text.
bool makeWebAddress(const char* text, std::string* address);

// The program that hands a checked address to the browser; 1 when it
// accepted. The default uses SDL_OpenURL (no shell). Tests install a fake;
// null restores the default.
using URLOpener = int (*)(const char* address);
void setURLOpener(URLOpener opener);

// PlaySoundA: 1 when the file was loaded and started.
int playSoundFile(const char* fileName);

// Stops every sound PlaySoundA started and closes the sound device it opened.
void shutdownSimpleSound();
// Sounds started by PlaySoundA that are still playing.
int simpleSoundsPlaying();

}  // namespace Quarn
