// Board's frame: loading on the first frame, the mouse on the tools, the
// colours and the paper, typed labels, the keys, and the drawing. See
// board.h.
#include "board.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace board {

Game State;

namespace {

constexpr std::int32_t kEverywhere = 65535;  // the mouse's whole range, as a rectangle's size

const char* const kToolNames[kTools] = {"Line", "Circle", "Ellipse", "Box", "Frame", "Label"};
struct NamedColour {
  const char* name;
  std::uint8_t r, g, b;
};
const NamedColour kColours[kSwatches - 1] = {
    {"White", 255, 255, 255}, {"Red", 200, 0, 0},      {"Green", 0, 255, 0},       {"Blue", 0, 0, 255},
    {"Yellow", 255, 255, 40}, {"Orange", 251, 103, 4}, {"Purple", 180, 0, 180},    {"Khaki", 156, 168, 100},
    {"Gray", 120, 120, 120},  {"Silver", 192, 192, 192}, {"Slate", 152, 168, 168}, {"Maroon", 128, 0, 0}};

COLORREF TextColour(const Colour& c) {
  return static_cast<COLORREF>(c.r) | static_cast<COLORREF>(c.g) << 8 | static_cast<COLORREF>(c.b) << 16;
}

Colour MakeColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Colour c;
  c.r = r;
  c.g = g;
  c.b = b;
  c.pixel = RgbToPixel(r, g, b);
  return c;
}

int ToolTop(int i) { return kToolY + i * kToolStep; }
int SwatchLeft(int i) { return kSwatchX + i * kSwatchStep; }

std::int32_t PanAt(std::int32_t x) { return (x - 400) * 12; }

void Click(Game& g, std::int32_t x) { PlaySoundOnce(PanAt(x), -300, g.clickSound); }

bool Load(Game& g) {
  g.icons = LoadBitmapSurface("board/tools.bmp");
  if (!g.icons) {
    ShowFatalError(MainWindow, "board/tools.bmp");
    return false;
  }
  if (SpriteCount < kSpriteSlots) SpriteSurfaces[SpriteCount++] = g.icons;  // released with the display
  g.clickSound = LoadNextSound("board/click.wav");
  g.doneSound = LoadNextSound("board/done.wav");
  if (g.clickSound < 0 || g.doneSound < 0) return false;  // reported by the sound bank
  for (int i = 0; i < kSwatches - 1; ++i) g.swatches[i] = MakeColour(kColours[i].r, kColours[i].g, kColours[i].b);
  g.swatches[kSwatches - 1] = MakeColour(120, 120, 120);
  g.colour = g.swatches[0];
  return true;
}

std::int32_t ClampX(std::int32_t x) { return std::clamp(x, kPaperX, kPaperX + kPaperW - 1); }
std::int32_t ClampY(std::int32_t y) { return std::clamp(y, kPaperY, kPaperY + kPaperH - 1); }

void AddShape(Game& g, const Shape& shape) {
  if (g.shapeCount == kMaxShapes) {
    g.full = true;
    return;
  }
  g.shapes[g.shapeCount++] = shape;
  // Each kind of shape chimes at a pitch of its own.
  SetSoundFrequency(g.doneSound, 22050u + 1500u * static_cast<std::uint32_t>(shape.tool));
  PlaySoundOnce(PanAt(shape.x1), 0, g.doneSound);
}

void EndLabel(Game& g) {
  if (g.typing && g.label.text[0]) AddShape(g, g.label);
  g.typing = false;
}

Shape ShapeTo(const Game& g, std::int32_t x, std::int32_t y) {
  Shape s;
  s.tool = g.tool;
  s.x1 = g.dragX;
  s.y1 = g.dragY;
  s.x2 = ClampX(x);
  s.y2 = ClampY(y);
  s.colour = g.colour;
  s.plotted = g.plotted;
  return s;
}

void TakeTyping(Game& g) {
  if (!CharAvailable) return;
  CharAvailable = 0;  // the framework never clears it: the game does
  if (!g.typing) return;
  std::size_t length = std::strlen(g.label.text);
  if (LastChar == 13) {
    EndLabel(g);
  } else if (LastChar == 8) {
    if (length > 0) g.label.text[length - 1] = '\0';
  } else if (LastChar >= 32 && LastChar != 127 && length + 2 < sizeof g.label.text) {
    g.label.text[length++] = static_cast<char>(LastChar);
    g.label.text[length] = '\0';
  }
}

void TakeLeftPress(Game& g) {
  if (LeftPressX == -1) return;
  // A test that answers true consumes the point: keep it first.
  const std::int32_t x = LeftPressX, y = LeftPressY;
  for (int i = 0; i < kTools; ++i)
    if (WasLeftPressed(kToolX, ToolTop(i), kToolW - 1, kToolH - 1)) {
      EndLabel(g);
      g.tool = static_cast<Tool>(i);
      Click(g, x);
    }
  if (WasLeftPressed(kToolX, kFamilyY, kToolW - 1, kFamilyH - 1)) {
    g.plotted = !g.plotted;
    Click(g, x);
  }
  for (int i = 0; i < kSwatches; ++i)
    if (WasLeftPressed(SwatchLeft(i), kSwatchY, kSwatchW - 1, kSwatchH - 1)) {
      if (i == kSwatches - 1)
        g.swatches[i] = MakeColour(static_cast<std::uint8_t>(Random(0, 256)), static_cast<std::uint8_t>(Random(0, 256)),
                                   static_cast<std::uint8_t>(Random(0, 256)));
      g.colour = g.swatches[i];
      if (g.typing) g.label.colour = g.colour;
      Click(g, x);
    }
  if (WasLeftPressed(kPaperX, kPaperY, kPaperW - 1, kPaperH - 1)) {
    if (g.tool == Tool::Label) {
      EndLabel(g);
      g.label = Shape{};
      g.label.tool = Tool::Label;
      g.label.x1 = g.label.x2 = x;
      g.label.y1 = g.label.y2 = y;
      g.label.colour = g.colour;
      g.typing = true;
    } else {
      g.dragging = true;
      g.dragX = x;
      g.dragY = y;
    }
  }
  // A press on nothing is let go, so the next one is seen afresh.
  if (LeftPressX != -1) WasLeftPressed(0, 0, kEverywhere, kEverywhere);
}

void TakeRelease(Game& g) {
  if (LeftReleaseX == -1) return;
  const std::int32_t x = LeftReleaseX, y = LeftReleaseY;
  WasLeftReleased(0, 0, kEverywhere, kEverywhere);
  if (!g.dragging) return;
  g.dragging = false;
  AddShape(g, ShapeTo(g, x, y));
}

// A right click takes back what is under way, else the last shape.
void TakeRightPress(Game& g) {
  if (RightPressX == -1) return;
  WasRightPressed(0, 0, kEverywhere, kEverywhere);
  if (g.dragging)
    g.dragging = false;
  else if (g.typing)
    g.typing = false;
  else if (g.shapeCount > 0) {
    --g.shapeCount;
    g.full = false;
  }
}

// F12 is the main loop's: it writes screen.bmp after this frame. The board
// notes the file as it was and, on the next frame, says whether a new one
// is there: the loop writes a new file and renames it over the old, so a
// written screenshot is another file (another inode) than the one before.
struct FileMark {
  bool exists = false;
  ino_t inode = 0;
};
FileMark g_before;

FileMark MarkOf(const char* path) {
  FileMark mark;
  struct stat info {};
  if (stat(path, &info) == 0) {
    mark.exists = true;
    mark.inode = info.st_ino;
  }
  return mark;
}

void TakeKeys(Game& g) {
  if (g.checkSave) {
    const FileMark after = MarkOf("screen.bmp");
    g.saved = after.exists && (!g_before.exists || after.inode != g_before.inode);
    g.checkSave = false;
  }
  const bool f12 = (GetAsyncKeyState(VK_F12) & 0x8000) != 0;
  if (f12 && !g.f12WasDown) {
    g_before = MarkOf("screen.bmp");
    g.checkSave = true;
    g.noteSave = true;
    g.savedAt = g.now;
  }
  g.f12WasDown = f12;
  const bool del = (GetAsyncKeyState(VK_DELETE) & 0x8000) != 0;
  if (del && !g.deleteWasDown) {
    g.shapeCount = 0;
    g.full = false;
  }
  g.deleteWasDown = del;
}

void DrawShape(const Shape& s) {
  const std::uint32_t c = s.colour.pixel;
  // The pixel plotters come in a 16-bit and a 32-bit family; at 8 bits the
  // fills draw every shape.
  const bool p32 = s.plotted && ColorDepth == 32, p16 = s.plotted && ColorDepth == 16;
  const std::int32_t dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  const std::int32_t left = std::min(s.x1, s.x2), top = std::min(s.y1, s.y2);
  switch (s.tool) {
    case Tool::Line:
      if (p32) DrawLine32(s.x1, s.y1, s.x2, s.y2, c);
      else if (p16) DrawLine16(s.x1, s.y1, s.x2, s.y2, static_cast<std::uint16_t>(c));
      else DrawLineFill(s.x1, s.y1, s.x2, s.y2, c);
      break;
    case Tool::Circle: {
      const auto r = static_cast<std::int32_t>(std::lround(std::hypot(dx, dy)));
      if (p32) DrawCircle32(s.x1, s.y1, r, c);
      else if (p16) DrawCircle16(s.x1, s.y1, r, static_cast<std::uint16_t>(c));
      else DrawCircleFill(s.x1, s.y1, r, c);
      break;
    }
    case Tool::Ellipse: {
      const std::int32_t cx = left + std::abs(dx) / 2, cy = top + std::abs(dy) / 2;
      if (p32) DrawEllipse32(cx, cy, std::abs(dx), std::abs(dy), c);
      else if (p16) DrawEllipse16(cx, cy, std::abs(dx), std::abs(dy), static_cast<std::uint16_t>(c));
      else DrawEllipseFill(cx, cy, std::abs(dx), std::abs(dy), c);
      break;
    }
    case Tool::Box:
      FillBox(left, top, std::abs(dx) + 1, std::abs(dy) + 1, c);
      break;
    case Tool::Frame:
      DrawFrame(left, top, std::abs(dx) + 1, std::abs(dy) + 1, c);
      break;
    case Tool::Label:
      PrintText(s.x1, s.y1, 20, TextColour(s.colour), s.text);
      break;
  }
}

void DrawPaper(const Game& g) {
  FillBox(kPaperX, kPaperY, kPaperW, kPaperH, RgbToPixel(32, 36, 44));
  for (int i = 0; i < g.shapeCount; ++i) DrawShape(g.shapes[i]);
  if (g.dragging) DrawShape(ShapeTo(g, MouseX, MouseY));
  if (g.typing) {
    // The caret blinks by the clock, after the text typed so far.
    Shape shown = g.label;
    if ((g.now / 400) % 2 == 0) {
      const std::size_t length = std::strlen(shown.text);
      shown.text[length] = '_';  // the text keeps room for its zero and one more
      shown.text[length + 1] = '\0';
    }
    DrawShape(shown);
  }
}

// The shapes may reach past the paper: the margins are painted over them.
void DrawControls(const Game& g) {
  FillBox(0, 0, ScreenWidth, kPaperY, ColorNearBlack);
  FillBox(0, kPaperY, kPaperX, ScreenHeight - kPaperY, ColorNearBlack);
  FillBox(kPaperX + kPaperW, kPaperY, ScreenWidth - kPaperX - kPaperW, ScreenHeight - kPaperY, ColorNearBlack);
  FillBox(kPaperX, kPaperY + kPaperH, kPaperW, ScreenHeight - kPaperY - kPaperH, ColorNearBlack);
  DrawFrame(kPaperX - 1, kPaperY - 1, kPaperW + 2, kPaperH + 2, ColorSilver);

  const char* hovered = nullptr;
  for (int i = 0; i < kTools; ++i) {
    const int y = ToolTop(i);
    const bool chosen = static_cast<int>(g.tool) == i;
    // Raised when idle, sunk in when chosen.
    FillBox(kToolX, y, kToolW, kToolH, chosen ? ColorSlate : ColorSilver);
    DrawBevel(kToolX, y, kToolW, kToolH, chosen ? ColorGray : ColorWhite, chosen ? ColorWhite : ColorGray);
    DrawSprite(kToolX + 12, y + 8, 32 * i, 0, 32, 32, g.icons);
    if (IsMouseOver(kToolX, y, kToolW - 1, kToolH - 1)) {
      DrawFrame(kToolX - 2, y - 2, kToolW + 4, kToolH + 4, ColorYellow);
      hovered = kToolNames[i];
    }
  }
  FillBox(kToolX, kFamilyY, kToolW, kFamilyH, ColorSilver);
  DrawBevel(kToolX, kFamilyY, kToolW, kFamilyH, ColorWhite, ColorGray);
  PrintText(kToolX + 6, kFamilyY + 4, 12, 0x00402020, "plot by");
  PrintText(kToolX + 6, kFamilyY + 18, 12, 0x00000000, g.plotted ? "pixels" : "fills");
  if (IsMouseOver(kToolX, kFamilyY, kToolW - 1, kFamilyH - 1)) {
    DrawFrame(kToolX - 2, kFamilyY - 2, kToolW + 4, kFamilyH + 4, ColorYellow);
    hovered = "Plot by pixels or by fills";
  }

  // The colour in use, and the swatches.
  FillBox(kToolX, kSwatchY, kToolW, kSwatchH, g.colour.pixel);
  DrawBevel(kToolX - 1, kSwatchY - 1, kToolW + 2, kSwatchH + 2, ColorGray, ColorWhite);
  for (int i = 0; i < kSwatches; ++i) {
    const int x = SwatchLeft(i);
    FillBox(x, kSwatchY, kSwatchW, kSwatchH, g.swatches[i].pixel);
    DrawFrame(x, kSwatchY, kSwatchW, kSwatchH, ColorGray);
    if (i == kSwatches - 1) PrintText(x + 16, kSwatchY + 8, 16, 0x00FFFFFF, "?");
    if (g.swatches[i].pixel == g.colour.pixel) {
      DrawFrame(x - 3, kSwatchY - 3, kSwatchW + 6, kSwatchH + 6, ColorWhite);
      DrawFrame(x - 2, kSwatchY - 2, kSwatchW + 4, kSwatchH + 4, ColorWhite);
    }
    if (IsMouseOver(x, kSwatchY, kSwatchW - 1, kSwatchH - 1)) {
      DrawBevel(x + 2, kSwatchY + 2, kSwatchW - 4, kSwatchH - 4, ColorWhite, ColorNearBlack);
      hovered = i == kSwatches - 1 ? "A random colour" : kColours[i].name;
    }
  }

  char status[128];
  std::snprintf(status, sizeof status, "Board   %s by %s   %d shapes%s   %d Fps", kToolNames[static_cast<int>(g.tool)],
                g.plotted ? "pixels" : "fills", g.shapeCount, g.full ? " (full)" : "", CountFps());
  PrintText(kToolX, 8, 14, 0x0028FFFF, status);
  PrintText(kToolX, 28, 12, 0x00C0C0C0,
            "Drag on the paper   Right click: take back   Delete: clear   F12: save screen.bmp   Esc: quit");
  if (hovered) PrintText(560, 8, 14, 0x0064A89C, hovered);
  if (g.noteSave && !g.checkSave && g.now - g.savedAt < 2000)
    PrintText(560, 28, 12, g.saved ? 0x0000FF00 : 0x000000C8,
              g.saved ? "screen.bmp saved" : "screen.bmp not written");
}

}  // namespace

void Reset() { State = Game{}; }

void Frame() {
  Game& g = State;
  if (!g.loaded) {
    g = Game{};
    if (!Load(g)) return;  // reported: the window is going
    g.loaded = true;
  }
  g.now = timeGetTime();
  TakeTyping(g);
  TakeRightPress(g);
  TakeLeftPress(g);
  TakeRelease(g);
  TakeKeys(g);
  DrawPaper(g);
  DrawControls(g);
  PresentCanvas();
}

}  // namespace board
