// The game's start-up against its floor. The real game starts on the
// resources folder (on an X display of its own when there is none) until its
// "startup-ms" line, the first frame of the menu's demo battle, and names
// every file it reads on the way; the floor is reading those files from the
// same archives and decoding the images among them in one plain loop. The
// typed story waits for a key: the bench sends one as soon as it starts, as
// a player who skips it would; the game leaves the time its story was on
// screen out of "startup-ms", as it is the player's. Prints
//   startup-ms T
//   startup-floor-ms F
//   ratio-startup R
// with T the best start-up of the runs, F the best floor and R = T / F.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_util.h"
#include "dx8/image/imageimporter.h"
#include "engine/resource/datarchive.h"
#include "platform/base/logging.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kStartupLine = "startup-ms ";
constexpr const char* kReadLine = "[datarchive.cpp] read ";
constexpr const char* kStoryLine = "story typed";
constexpr const char* kDisplayLine = "bench-display ";
constexpr int kGiveUpSeconds = 180;

void QuietLog(const char*) {}

struct Startup {
  long ms = -1;                    // -1: no first frame
  std::vector<std::string> names;  // files read before it, first read first
};

// A work folder with settings of its own: windowed 800 x 600, no intro or
// logo screens, and the archive's reads logged.
std::string MakeWorkFolder() {
  std::string pattern = (fs::temp_directory_path() / "tessarch-startup-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  fs::create_directories(fs::path(pattern) / "config" / "tessarch");
  std::ofstream(fs::path(pattern) / "config" / "tessarch" / "preferences.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "  <key>settings.ini#Graphix</key>\n  <dict>\n"
         "    <key>AutoDetectSettings</key><integer>0</integer>\n"
         "    <key>FullScreen</key><integer>0</integer>\n"
         "    <key>Width</key><integer>800</integer>\n"
         "    <key>Height</key><integer>600</integer>\n"
         "    <key>SkipAll</key><integer>1</integer>\n  </dict>\n"
         "  <key>logging</key>\n  <dict>\n"
         "    <key>datarchive.cpp</key><integer>1</integer>\n  </dict>\n"
         "</dict>\n</plist>\n";
  return pattern;
}

// Ends the typed story with a key to the game's window; `game` is
// "pid DISPLAY XAUTHORITY" (xvfb-run's display needs its authority file).
void EndStory(const std::string& game) {
  const size_t space = game.find(' ');
  if (space == std::string::npos) return;
  const std::string command =
      "sh -c 'export DISPLAY=$1 XAUTHORITY=$2; w=$(xdotool search --sync "
      "--onlyvisible --pid " +
      game.substr(0, space) + " | head -n 1) && xdotool windowfocus --sync \"$w\" key space' sh " +
      game.substr(space + 1) + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "the story's key was not sent\n");
}

// Runs the game until its first frame, then ends it (and the display it
// started) with SIGTERM.
Startup RunGame() {
  const std::string work = MakeWorkFolder();
  int out[2];
  if (pipe(out) != 0) std::abort();
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    const std::string config = work + "/config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("TESSARCH_RESOURCES", TESSARCH_BENCH_RESOURCES, 1);
    // The game's display and process id come first, for the story's key.
    const char* show = "echo \"bench-display $$ $DISPLAY $XAUTHORITY\"; exec \"$0\"";
    if (std::getenv("DISPLAY"))
      execl("/bin/sh", "sh", "-c", show, TESSARCH_BENCH_GAME, static_cast<char*>(nullptr));
    else
      execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "/bin/sh", "-c", show,
             TESSARCH_BENCH_GAME, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  Startup result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kGiveUpSeconds);
  std::string pending;
  std::string display;  // "pid DISPLAY XAUTHORITY" of the game
  char buffer[4096];
  while (result.ms < 0 && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{out[0], POLLIN, 0};
    if (poll(&ready, 1, 1000) == 0) continue;
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      const std::string line = pending.substr(0, end);
      if (line.rfind(kDisplayLine, 0) == 0) {
        display = line.substr(std::strlen(kDisplayLine));
      } else if (line.find(kStoryLine) != std::string::npos) {
        EndStory(display);
      } else if (const size_t at = line.find(kReadLine); at != std::string::npos) {
        const std::string rest = line.substr(at + std::strlen(kReadLine));
        result.names.push_back(rest.substr(0, rest.rfind(' ')));
      } else if (const size_t ms = line.find(kStartupLine); ms != std::string::npos) {
        result.ms = std::atol(line.c_str() + ms + std::strlen(kStartupLine));
      }
    }
  }
  if (child > 0) {
    kill(-child, SIGTERM);
    // Whatever the game still writes is not read: drain so it cannot block.
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    int status = 0;
    // A game that has not ended 30 s after the request is killed.
    for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
      while (read(out[0], buffer, sizeof buffer) > 0) {
      }
      if (waited == 1500) kill(-child, SIGKILL);
      usleep(20000);
    }
  }
  close(out[0]);
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return result;
}

bool IsImage(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "tga" || ext == "png" || ext == "bmp" || ext == "jpg" || ext == "jpeg";
}

// Reads every name once from the resources folder's archives (loose files
// first, as the game does) and decodes the images to 32-bit pixels; the
// bytes handled.
size_t ReadAndDecode(Windows::enFileSystemManager& files, const std::vector<std::string>& names) {
  size_t handled = 0;
  std::vector<uint8_t> pixels;
  for (const std::string& name : names) {
    unsigned char* raw = nullptr;
    unsigned long size = 0;
    if (files.FindResourceA(name.c_str(), &raw, &size) != 0) continue;
    std::unique_ptr<unsigned char[]> bytes(raw);
    handled += size;
    if (!IsImage(name)) continue;
    Quarn::ImageImporter image;
    if (!image.open(bytes.get(), size, name.c_str())) continue;
    pixels.resize(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()) * 4);
    image.draw(pixels.data(), static_cast<size_t>(image.width()) * 4, 4);
    handled += pixels.size();
  }
  return handled;
}

struct Floor {
  std::unique_ptr<Windows::enFileSystemManager> files;
  std::vector<std::string> names;
};

Floor& GetFloor() {
  static Floor floor = [] {
    Floor f;
    Quarn::setLogSink(&QuietLog);
    f.names = RunGame().names;
    std::filesystem::current_path(TESSARCH_BENCH_RESOURCES);
    f.files = std::make_unique<Windows::enFileSystemManager>("data\\*.dat");
    return f;
  }();
  return floor;
}

void BM_ReadAndDecodeStartupFiles(benchmark::State& state) {
  Floor& f = GetFloor();
  for (auto _ : state) benchmark::DoNotOptimize(ReadAndDecode(*f.files, f.names));
}
BENCHMARK(BM_ReadAndDecodeStartupFiles);

int PrintRatio(bool quick) {
  Floor& f = GetFloor();
  const int runs = quick ? 1 : 3;
  long best = -1;
  size_t read = 0;
  for (int i = 0; i < runs; ++i) {
    const Startup s = RunGame();
    if (s.ms >= 0 && (best < 0 || s.ms < best)) best = s.ms;
    read = std::max(read, s.names.size());
  }
  const double floorSeconds = benchutil::BestSeconds(
      quick ? 3 : 9, [&] { benchmark::DoNotOptimize(ReadAndDecode(*f.files, f.names)); });
  std::printf("startup-ms %ld\n", best);
  std::printf("startup-floor-ms %.1f\n", floorSeconds * 1000.0);
  std::printf("startup-files %zu\n", read);
  if (best >= 0 && floorSeconds > 0)
    std::printf("ratio-startup %.2f\n", static_cast<double>(best) / (floorSeconds * 1000.0));
  std::fflush(stdout);
  return best >= 0 && !f.names.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return benchutil::RunThenCompare(argc, argv, PrintRatio);
}
