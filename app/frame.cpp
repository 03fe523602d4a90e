// The demonstration frame.
//
// Layer: system (application shell). For now each pass presents the canvas.
#include "display/display.h"

void RenderFrame() { PresentCanvas(); }
