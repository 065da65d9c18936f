// Whether the letters of a drawn word stand apart, by its pixels: the ground
// between the dot of an i and its stem, and between two letters. A letter's
// pixels are those its word has and the word's prefix (the word without that
// letter, drawn at the same place) lacks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace enginetest {

// A drawn word's pixels: the ground, the letters' ink, or shade (the rim the
// fonts draw around their ink).
enum class WordPixel : uint8_t { kGround, kInk, kShade };

struct WordPicture {
  int width = 0;
  int height = 0;
  std::vector<WordPixel> pixels;  // rows top first

  WordPixel at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool ink(int x, int y) const { return at(x, y) == WordPixel::kInk; }
};

// The ink of the word that its prefix lacks: the last letter's.
inline WordPicture lastLetter(const WordPicture& word, const WordPicture& prefix) {
  WordPicture letter{word.width, word.height,
                     std::vector<WordPixel>(word.pixels.size(), WordPixel::kGround)};
  for (int y = 0; y < word.height; ++y)
    for (int x = 0; x < word.width; ++x)
      if (word.ink(x, y) && !(x < prefix.width && y < prefix.height && prefix.ink(x, y)))
        letter.pixels[static_cast<size_t>(y) * word.width + x] = WordPixel::kInk;
  return letter;
}

// The letter's ink columns [*left, *right]; false if it has none.
inline bool inkColumns(const WordPicture& letter, int* left, int* right) {
  *left = letter.width;
  *right = -1;
  for (int y = 0; y < letter.height; ++y)
    for (int x = 0; x < letter.width; ++x)
      if (letter.ink(x, y)) {
        *left = std::min(*left, x);
        *right = std::max(*right, x);
      }
  return *right >= 0;
}

// Empty if a row of the word's ground crosses the letter's ink columns with
// ink of the letter above it and below it (the dot of an i and its stem),
// else what the rows show.
inline std::string rowOfGroundParts(const WordPicture& word, const WordPicture& letter) {
  int left = 0, right = 0;
  if (!inkColumns(letter, &left, &right)) return "the letter has no ink";
  std::string rows;
  bool above = false;
  for (int y = 0; y < letter.height; ++y) {
    bool letterInk = false, ground = true;
    for (int x = left; x <= right; ++x) {
      letterInk = letterInk || letter.ink(x, y);
      ground = ground && word.at(x, y) == WordPixel::kGround;
    }
    if (ground && above) {
      for (int below = y + 1; below < letter.height; ++below)
        for (int x = left; x <= right; ++x)
          if (letter.ink(x, below)) return "";
    }
    above = above || letterInk;
    rows += ground ? '.' : (letterInk ? '#' : '+');
  }
  return "no row of ground parts the letter's ink (rows: " + rows + ")";
}

// Empty if a column of the word's ground stands right of all the left
// letter's ink and left of all the right letter's, else what the columns
// between them show.
inline std::string columnOfGroundParts(const WordPicture& word, const WordPicture& leftLetter,
                                       const WordPicture& rightLetter) {
  int l0 = 0, l1 = 0, r0 = 0, r1 = 0;
  if (!inkColumns(leftLetter, &l0, &l1) || !inkColumns(rightLetter, &r0, &r1))
    return "a letter has no ink";
  std::string columns;
  for (int x = l1 + 1; x < r0; ++x) {
    bool ground = true;
    for (int y = 0; y < word.height; ++y) ground = ground && word.at(x, y) == WordPixel::kGround;
    if (ground) return "";
    columns += '+';
  }
  return "no column of ground between the letters' ink (columns " + std::to_string(l1) + " and " +
         std::to_string(r0) + " hold their ink" + (columns.empty() ? "" : ", shade between") + ")";
}

// The words whose letters must stand apart, each with the letter to check:
// the i of "First" and of "Arcadia" (its dot and stem), the r of "turn" (and
// the n after it).
struct LetterGapWord {
  const char* word;
  size_t letter;
};
inline const LetterGapWord kLetterGapWords[] = {{"First", 1}, {"Arcadia", 5}, {"turn", 2}};

// Every text letterGapFaults draws: each word and its prefixes up to the
// letters it checks.
inline std::vector<std::string> letterGapTexts() {
  std::vector<std::string> out;
  for (const LetterGapWord& w : kLetterGapWords) {
    const std::string word = w.word;
    for (const size_t n : {w.letter, w.letter + 1, word.size()})
      if (std::find(out.begin(), out.end(), word.substr(0, n)) == out.end())
        out.push_back(word.substr(0, n));
  }
  return out;
}

// What keeps the letters of kLetterGapWords from standing apart, one line a
// fault; draw gives the picture of a text of letterGapTexts drawn at one
// place.
inline std::vector<std::string> letterGapFaults(
    const std::function<WordPicture(const std::string&)>& draw) {
  std::vector<std::string> faults;
  for (const LetterGapWord& w : kLetterGapWords) {
    const std::string word = w.word;
    const WordPicture whole = draw(word);
    const WordPicture letter =
        lastLetter(draw(word.substr(0, w.letter + 1)), draw(word.substr(0, w.letter)));
    std::string why;
    if (word[w.letter] == 'i') {
      why = rowOfGroundParts(whole, letter);
    } else {
      const WordPicture next =
          lastLetter(draw(word.substr(0, w.letter + 2)), draw(word.substr(0, w.letter + 1)));
      why = columnOfGroundParts(whole, letter, next);
    }
    if (!why.empty())
      faults.push_back(std::string("\"") + word + "\", letter " + word[w.letter] + ": " + why);
  }
  return faults;
}

}  // namespace enginetest
