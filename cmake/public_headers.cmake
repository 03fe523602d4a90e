# The headers a game built on Drelk includes, installed under <drelk/...>.
#
# One line a header, its path in this tree: include/drelk/NAME installs as
# <drelk/NAME>, any other path P as <drelk/P> (platform/win32/win32.h becomes
# <drelk/platform/win32/win32.h>). A public header may include the C++
# standard library and other headers of this list only; the build stops with
# the name of any other include, so nothing internal (FreeType, SDL, the
# backends, *_state.h) reaches a game's include path.
set(DRELK_PUBLIC_HEADERS
  include/drelk/drelk.h
  include/drelk/test_support.h
  app/fatal.h
  app/fps.h
  app/frame.h
  app/replay_run.h
  app/winmain.h
  display/bitmap.h
  display/colors.h
  display/display.h
  display/screen.h
  display/text.h
  draw/fill_shapes.h
  draw/plot.h
  draw/rect.h
  draw/sprite.h
  input/joystick.h
  input/mouse.h
  sound/bank.h
  sound/wave.h
  platform/ddraw/ddraw.h
  platform/dinput/dinput.h
  platform/dsound/dsound.h
  platform/export.h
  platform/gdi/gdi.h
  platform/test_replay.h
  platform/test_support.h
  platform/win32/com.h
  platform/win32/win32.h
)
