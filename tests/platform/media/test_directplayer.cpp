// The media player base: what it posts to the main-thread queue and when.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/media/directplayer.h"
#include "platform/shell/mainqueue.h"

namespace {

namespace fs = std::filesystem;

// Records the handlers the queue runs, and its own destruction.
class RecordingPlayer : public Quarn::DirectMoviePlayer {
 public:
  // The log belongs to the test and must outlive the player, since the destructor still writes to
  // it.
  explicit RecordingPlayer(std::vector<std::string>* log) : mLog(log) {}
  ~RecordingPlayer() override { mLog->push_back("destroyed"); }

  bool _continueOpen(void*) override { return note("continueOpen", nullptr); }
  bool _startPlaying(void*) override { return note("start", nullptr); }
  bool _stopPlaying(void*) override { return note("stop", nullptr); }
  bool _setVolume(void* a) override { return note("volume", a); }
  bool _setPlayRate(void* a) override { return note("rate", a); }

 private:
  // Logs the handler's name, followed by the number if an argument was posted. The float 0 has all
  // bits clear and arrives as a null argument, so it would be logged without a number.
  bool note(const char* what, void* arg) {
    std::string line = what;
    if (arg) line.append(" ").append(std::to_string(floatFromArgument(arg)));
    mLog->push_back(line);
    return true;
  }
  std::vector<std::string>* mLog;
};

// Runs the players' queue in place of its main-loop timer.
void runQueue(Quarn::CommandQueue_MainThread* queue) {
  queue->queue().run();
}

TEST(DirectPlayerTest, OpenPostsOnlyForAnExistingFile) {
  std::vector<std::string> log;
  auto* player = new RecordingPlayer(&log);
  // Fetched while the player is alive; the queue is still needed after Delete to run the
  // destruction.
  Quarn::CommandQueue_MainThread* queue = player->commandQueue();
  EXPECT_EQ(player->openFile("/nonexistent/movie.mov"), 0);
  // An empty path gives -1 and a missing file 0; neither posts anything.
  EXPECT_EQ(player->openFile(""), -1);
  runQueue(queue);
  EXPECT_TRUE(log.empty());

  fs::path file = fs::temp_directory_path() / ("tessarch_dp_" + std::to_string(getpid()));
  // The temporary stream closes at the end of the statement, so the file is complete before
  // openFile.
  std::ofstream(file) << "x";
  EXPECT_EQ(player->openFile(file.c_str()), 1);
  // The stored path has its symbolic links resolved, which matters where the temporary directory
  // is itself a link.
  EXPECT_EQ(player->fileSpec().path, fs::canonical(file).string());
  runQueue(queue);
  EXPECT_EQ(log, std::vector<std::string>{"continueOpen"});
  fs::remove(file);
  player->Delete();
  runQueue(queue);
}

TEST(DirectPlayerTest, AccessorsAndPostedArguments) {
  std::vector<std::string> log;
  auto* player = new RecordingPlayer(&log);
  Quarn::CommandQueue_MainThread* queue = player->commandQueue();
  EXPECT_FLOAT_EQ(player->getMovieLength(), 1.0f);
  EXPECT_FALSE(player->isPlaying());
  player->startPlaying();
  // The flag changes in the call itself, before the queue has run the start handler.
  EXPECT_TRUE(player->isPlaying());
  player->stopPlaying();
  EXPECT_TRUE(player->isPlaying());  // the base leaves the flag alone
  player->setVolume(0.5f);
  player->setPlayRate(2.0f);
  // The float's 32 bits travel in the pointer value, so there is no memory to free: 0.5f becomes
  // 0x3F000000.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(Quarn::DirectMoviePlayer::argumentFromFloat(0.5f)),
            std::bit_cast<uint32_t>(0.5f));
  EXPECT_FLOAT_EQ(player->getPosition(), 0.0f);
  runQueue(queue);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "stop", "volume 0.500000", "rate 2.000000"}));
  player->Delete();
  runQueue(queue);
}

TEST(DirectPlayerTest, DeleteDestroysAfterEarlierCallsAndLeavesTheStreamList) {
  std::vector<std::string> log;
  auto* player = new RecordingPlayer(&log);
  Quarn::CommandQueue_MainThread* queue = player->commandQueue();
  Quarn::gAllStreams.add(player);
  player->setVolume(0.25f);
  player->Delete();
  // Delete takes the player off the stream list at once, although the object lives until the queue
  // runs.
  EXPECT_FALSE(Quarn::gAllStreams.contains(player));
  EXPECT_EQ(Quarn::gAllStreams.size(), 0u);
  EXPECT_TRUE(log.empty());  // nothing runs before the queue does
  runQueue(queue);
  // Delete queues a stop and then the destruction behind the volume call, so earlier calls still
  // find a live player.
  EXPECT_EQ(log, (std::vector<std::string>{"volume 0.250000", "stop", "destroyed"}));
}

}  // namespace
