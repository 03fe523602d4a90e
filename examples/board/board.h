// Board: a drawing board on Drelk. Pick a tool (line, circle, ellipse, box,
// frame, label) and a colour, then drag on the paper; lines, circles and
// ellipses are plotted either pixel by pixel into the canvas's memory or as
// one-pixel fills, as the toggle under the tools says. A label is placed
// with a click and typed; Enter ends it. A right click takes back the last
// shape, Delete clears the paper, F12 saves the screen as screen.bmp, Esc
// quits.
//
// Layer: example game. Needs <drelk/drelk.h> only. Its files are read from
// the working folder: board/tools.bmp (the tool icons), board/click.wav and
// board/done.wav (written by tools/example_assets; the build puts them
// beside the binary). A missing one ends the run with the fatal report.
//
// Known limits: at most kMaxShapes shapes and kLabelLength - 2 letters a
// label; the board refuses more and says so in its status line.
#pragma once

#include <drelk/drelk.h>

namespace board {

constexpr int kPaperX = 76, kPaperY = 50, kPaperW = 716, kPaperH = 490;
constexpr int kToolX = 8, kToolY = 50, kToolW = 56, kToolH = 48, kToolStep = 54;
constexpr int kFamilyY = 380, kFamilyH = 36;
constexpr int kSwatchX = 76, kSwatchY = 552, kSwatchW = 44, kSwatchH = 36, kSwatchStep = 50;
constexpr int kSwatches = 13;  // twelve colours and a random one, last
constexpr int kMaxShapes = 256;
constexpr int kLabelLength = 40;

enum class Tool { Line, Circle, Ellipse, Box, Frame, Label };
constexpr int kTools = 6;

struct Colour {
  std::uint8_t r = 255, g = 255, b = 255;
  std::uint32_t pixel = 0;  // in the display's format
};

struct Shape {
  Tool tool = Tool::Line;
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Colour colour;
  bool plotted = true;  // pixel stores, not fills (lines, circles, ellipses)
  char text[kLabelLength] = {};
};

struct Game {
  bool loaded = false;
  LPDIRECTDRAWSURFACE7 icons = nullptr;
  std::int32_t clickSound = -1, doneSound = -1;

  Colour swatches[kSwatches];
  Tool tool = Tool::Line;
  Colour colour;
  bool plotted = true;
  Shape shapes[kMaxShapes];
  int shapeCount = 0;
  bool full = false;  // a shape was refused

  bool dragging = false;
  std::int32_t dragX = 0, dragY = 0;
  bool typing = false;
  Shape label;  // the label being typed

  DWORD now = 0;
  DWORD savedAt = 0;     // the clock at the last F12
  bool noteSave = false;  // say for two seconds after it whether it saved
  bool checkSave = false;
  bool saved = false;  // screen.bmp was there after the last F12
  bool deleteWasDown = false, f12WasDown = false;
};

extern Game State;

// The frame routine: set it with SetFrameRoutine before WinMain.
void Frame();
// Back to the start, before a run: nothing loaded, an empty board.
void Reset();

}  // namespace board
