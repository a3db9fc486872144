// The page editor's keys. Blanks typed or padded are codes like any other: the stored length,
// trailing blanks included, decides where End goes and what Backspace, Del and Enter do.
// Trailing blanks go only when the scenario is written.
#include "editors/page_editor.h"

#include <algorithm>

#include "sys/input.h"

namespace {

// Applies one key at a time to the page's lines and cursor. PageEditorKey goes by the character
// when it is not 0, else by the scan code, changes the text through Insert, DeleteAt and
// RemoveLine, and returns what must be redrawn. Line and column count from 1, so array indexes are
// one less. The cursor may stand beyond the end of a line; Insert fills that gap with blanks.
constexpr int kLines = 11;
constexpr int kColumns = 28;

struct PolishKey {
  uint8_t scan, upper, lower;
};
constexpr PolishKey kPolishKeys[] = {
    {18, 130, 139}, {24, 133, 142}, {30, 128, 137}, {31, 134, 143}, {38, 131, 140},
    {44, 136, 145}, {45, 135, 144}, {46, 129, 138}, {49, 132, 141},
};

using namespace scan_code;

// Capped at 28, so that a larger stored length cannot carry the copies past the last column.
int Length(const TextPageLine& line) { return std::min<int>(line.length, kColumns); }

// Line `l` goes; the lines below move up and the last one is empty.
void RemoveLine(TextPageLines& lines, int l) {
  for (int k = l; k < kLines; ++k) lines[k - 1] = lines[k];
  lines[kLines - 1] = TextPageLine{};
}

// The column must be 1..length: on an empty line the new length would wrap to 255. With length 5
// and column 2, codes 3..5 move to 2..4 and the length becomes 4.
void DeleteAt(TextPageLine& line, int column) {
  const int length = Length(line);
  std::copy(line.chars + column, line.chars + length, line.chars + column - 1);
  line.length = uint8_t(length - 1);
}

void Insert(PageEditorState& s, uint8_t code) {
  TextPageLine& line = s.lines[s.line - 1];
  int length = Length(line);
  while (length < s.column - 1) line.chars[length++] = ' ';
  // Room for the new code: the last one is lost when the line is full.
  const int kept = std::min(length, kColumns - 1);
  // Copied from the back, because the target overlaps the source one place to the right. With
  // length 5 and column 3, codes 3..5 move to 4..6.
  std::copy_backward(line.chars + s.column - 1, line.chars + std::max(kept, s.column - 1),
                     line.chars + std::max(kept, s.column - 1) + 1);
  line.chars[s.column - 1] = code;
  line.length = uint8_t(std::max(kept, s.column - 1) + 1);
  if (s.column == kColumns) {
    s.column = 1;
    if (s.line <= kLines - 1) ++s.line;
  } else {
    ++s.column;
  }
}

}  // namespace

uint8_t PolishLetter(uint8_t scan, uint8_t flags) {
  const bool shift = (flags & (kLeftShiftFlag | kRightShiftFlag)) != 0;
  const bool caps = (flags & kCapsLockFlag) != 0;
  for (const PolishKey& key : kPolishKeys) {
    if (key.scan == scan) return shift != caps ? key.upper : key.lower;
  }
  return 0;
}

PageKeyResult PageEditorKey(PageEditorState& s, uint8_t character, uint8_t scan, uint8_t flags) {
  PageKeyResult r;
  // Taken before the key acts: a code typed in column 28 moves s.line on, but the line to redraw
  // is the one it went into.
  const int atLine = s.line;
  TextPageLine& line = s.lines[s.line - 1];
  const int length = Length(line);
  auto lineRedraw = [&] {
    r.redraw = PageRedraw::kLine;
    r.redrawLine = atLine;
  };

  if (character != 0) {
    switch (character) {
      case 27:
        r.ends = true;
        return r;
      case 13:
        if (s.line < kLines) {
          for (int k = kLines; k >= s.line + 2; --k) s.lines[k - 1] = s.lines[k - 2];
          TextPageLine& next = s.lines[s.line];
          next = TextPageLine{};
          // With length 10 and column 4, seven codes go to the new line and three stay. With the
          // cursor beyond the text the new line stays empty.
          if (s.column <= length) {
            next.length = uint8_t(length - (s.column - 1));
            std::copy(line.chars + s.column - 1, line.chars + length, next.chars);
            line.length = uint8_t(s.column - 1);
          }
          ++s.line;
          s.column = 1;
          r.redraw = PageRedraw::kAll;
        }
        return r;
      case 8:
        if (length > 0 && s.column > 1) {
          // Beyond the text nothing is deleted, the cursor only returns to its end: with length 5,
          // column 9 becomes 6.
          if (s.column > length + 1) {
            s.column = length + 1;
          } else {
            DeleteAt(line, s.column - 1);
            --s.column;
          }
          lineRedraw();
        } else {
          if (length == 0) RemoveLine(s.lines, s.line);
          if (s.line > 1) {
            --s.line;
            // A full line would give column 29, so the cursor stops on 28.
            s.column = std::min(Length(s.lines[s.line - 1]) + 1, kColumns);
          }
          r.redraw = PageRedraw::kAll;
        }
        return r;
      default:
        if (character >= 32 && character <= 127) {
          Insert(s, character);
          lineRedraw();
        }
        return r;
    }
  }

  switch (scan) {
    case kDel:
      if (length > 0) {
        if (s.column <= length) DeleteAt(line, s.column);
        lineRedraw();
      } else {
        RemoveLine(s.lines, s.line);
        r.redraw = PageRedraw::kAll;
      }
      break;
    case kHome:
      s.column = 1;
      break;
    case kEnd:
      s.column = std::min(length + 1, kColumns);
      break;
    case kUp:
      if (s.line > 1) --s.line;
      break;
    case kDown:
      if (s.line <= kLines - 1) ++s.line;
      break;
    case kLeft:
      if (s.column > 1) --s.column;
      break;
    case kRight:
      if (s.column < kColumns) ++s.column;
      break;
    default:
      if (const uint8_t code = PolishLetter(scan, flags)) {
        Insert(s, code);
        lineRedraw();
      }
      break;
  }
  return r;
}
