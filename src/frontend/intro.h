// The start-up's intro and its first steps: the default profile, the replay
// named on the command line, the intro clips (or the logo screens in their
// place) and the typed story.
#pragma once

namespace Windows {

// The intro's state, zero at start.
struct XIntroState {
  // The user may stop the clips.
  int isSkipEnabled = 0;
  // The logo screens and the story are skipped (a late clip was stopped).
  int isSkipStory = 0;
  // No clip can be played: the logo screens show in their place.
  int codecOblom = 0;
};

// The intro clips, in playing order.
inline constexpr const char* kIntroClips[] = {"data\\Pellwick.mov", "data\\extra1.mov",
                                              "data\\extra2.mov", "data\\Halvorn.avi",
                                              "data\\intro.avi"};
// Stopping a clip after this index skips the rest, the logo screens and the
// story.
inline constexpr int kLastSkippableClip = 2;
// The file whose presence says the clips are worth trying.
inline constexpr const char* kIntroProbe = "./data/intro.avi";

// What opening the profile "default" did.
enum class DefaultProfile { Opened, Created, Failed };
// Opens the profile "default", creating it (alias, name and country
// "default", the offline password) when it cannot be opened. The log says
// which.
DefaultProfile OpenDefaultProfile();

// The command line names a replay when it holds ".mr" or ".MR" anywhere: the
// whole line is its file name. Null otherwise.
char* ReplayOnCommandLine(char* commandLine);

// The file opens for reading ("\" separators accepted).
bool FileOpens(const char* name);

// The intro's start: allows skipping (also in "Graphix" "SkipIntroAllowed"),
// ends the shell's wait state, then, unless "Graphix" "SkipAll" is set, plays
// the clips when the probe opens or sets codecOblom (the logo screens) when
// it does not. probeOpens is the probe's result, taken once the engine runs.
void startIntro(XIntroState& state, bool probeOpens);

// Plays the clips that exist, in order, through the movie player; one that
// exists but cannot be opened sets codecOblom and ends the clips; stopping
// one of the last two sets isSkipStory and ends them. Then shows the system
// cursor unless the software cursor is on.
void playIntroVideo(XIntroState& state);

// The logo screens (only with codecOblom) until they have run or a key,
// button or quit ends them; then the typed story, modally; then the system
// cursor as after the clips.
void showLogotips(const XIntroState& state);

}  // namespace Windows
