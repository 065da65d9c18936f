// The logo screens at start-up: the publisher's and the studio's pictures one
// after another, each shown fully for two seconds and faded out over one,
// pictures whose files are missing skipped.
#pragma once

namespace Windows {

class enComplexSprite;

// The opacity of a picture shown from start: 0 before it, 1 until start +
// showTime, then falling linearly to 0 over fadeTime.
float transparency(float time, float fadeTime, float showTime, float start);

class enLogo {
 public:
  static constexpr int logosCount = 4;
  static constexpr float timeFor1Logo = 3.0f;
  // The pictures, and the files tested for them.
  static const char* const logoNames[logosCount];
  static const char* const fLogoNames[logosCount];
  // Pictures skipped so far because their file is missing; kept for the run.
  static int skippedLogosCount;
  static constexpr int kPicturePreset = 39;

  // Elapsed 0; the whole sequence's time less that of the pictures already
  // known to be missing.
  enLogo();
  // Releases the picture.
  ~enLogo();
  enLogo(const enLogo&) = delete;
  enLogo& operator=(const enLogo&) = delete;

  // Advances by the frame's scaled step (at most the timer's step limit)
  // and queues the picture for the elapsed time, centred on the screen of
  // the "Width" and "Height" settings, offset by the window's position.
  // Nothing is drawn once the sequence is over or when no picture exists.
  // Returns 0.
  int onDraw();

  // The sequence has run its course.
  bool finished() const { return mElapsed >= mTotal; }
  float elapsed() const { return mElapsed; }
  float totalTime() const { return mTotal; }
  const enComplexSprite* picture() const { return mPicture; }

  // The window's top-left corner on the screen.
  float mLeft = 0;
  float mTop = 0;

 private:
  // The picture for index, skipping missing files; none past the table.
  void open(int index);

  enComplexSprite* mPicture = nullptr;
  float mElapsed = 0;
  float mTotal = 0;
};

}  // namespace Windows
