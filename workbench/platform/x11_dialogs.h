// The windowed back-end of the dialog layer on the X Window System: the
// modal option dialog laid out in dialog units, information, question and
// input boxes, the progress window with its buffered status text, and the
// desktop size. Every X call runs on one interface thread, started by the
// first windowed call; the calling thread hands each dialog to it and waits
// for the answer.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/dialogs.h"

// True when an X display can be opened (DISPLAY names a reachable server).
bool WindowedDisplayAvailable();

// The windowed back-end; its calls do nothing and give their defaults when
// the display cannot be opened after all. Every dialog and its answer is
// recorded in the transcript (when not null) as the other back-ends record
// it, with the source "window".
DialogLayer WindowedDialogLayer(std::ostream* transcript = nullptr);

// Width in pixels of a text in the font of the progress window (chosen when
// the window opens so that the longest status line fits it); 0 without a
// display.
int ProgressTextWidth(const std::string& text);

// A rectangle in pixels, relative to a window's client area.
struct PixelRect {
  int x, y, w, h;
};

// Dialog units to pixels: a horizontal unit is 3/2 pixel, a vertical one
// 13/8 pixel (a dialog font of 6 by 13 pixels), each rounded to nearest.
PixelRect DialogUnitsToPixels(int x, int y, int w, int h);

// Client-area rectangle of a control of the option dialog: the option
// button with that id, the OK button (id 1), or the dialog itself (id 0).
// Options are placed in id order, the left column first; labels "f" plus a
// number go to the right column. An unknown id gives an empty rectangle.
PixelRect OptionDialogRect(const std::vector<DialogOption>& options, int id);
