// Drelk: the one header game code includes.
//
// Everything a game built on the framework calls: the window shell and its
// globals, the display and its surfaces, colours, bitmap files, text,
// rectangles, the outline shapes, sprites, the mouse, typed characters and
// the joystick, the sound bank and wave files, the frame-rate counter and
// random numbers. The platform calls the system makes keep their SDK names
// (GetAsyncKeyState, VK_F12, ...).
#pragma once

#include "app/fps.h"
#include "app/frame.h"
#include "app/winmain.h"
#include "display/bitmap.h"
#include "display/colors.h"
#include "display/display.h"
#include "display/text.h"
#include "draw/fill_shapes.h"
#include "draw/plot.h"
#include "draw/rect.h"
#include "draw/sprite.h"
#include "input/joystick.h"
#include "input/mouse.h"
#include "platform/ddraw/ddraw.h"
#include "platform/dinput/dinput.h"
#include "platform/dsound/dsound.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/win32.h"
#include "sound/bank.h"
#include "sound/wave.h"
