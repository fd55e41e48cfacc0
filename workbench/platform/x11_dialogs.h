// The windowed back-end of the dialog layer on the X Window System: the
// modal option dialog laid out in dialog units, information, question and
// input boxes, the progress window with its buffered status text, and the
// desktop size. Every X call runs on one interface thread, started on the
// one connection that the back-end choice opened; the calling thread hands
// each dialog to it and waits for the answer.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/dialogs.h"

// Xlib's connection type, declared as Xlib declares it, so that this header
// brings none of Xlib's macros along.
typedef struct _XDisplay Display;

// Opens the X display that DISPLAY names; null when there is none or it
// cannot be reached. The back-end choice opens it once and hands it to
// StartWindowedDialogs: a second connection opened later could meet a
// server that is resetting because the first one was closed.
Display* OpenWindowedDisplay();

// Starts the windowed back-end on that connection, which it keeps until the
// process ends: loads the dialog and progress fonts and starts the interface
// thread. Once per process. False, with the cause in why and the connection
// closed, when it cannot start; no dialog may then be asked through it.
bool StartWindowedDialogs(Display* dpy, std::string& why);

// Thrown by a windowed dialog whose window the server did not create.
struct WindowedDialogError {
  std::string message;
};

// The windowed back-end, once StartWindowedDialogs has succeeded. Every
// dialog and its answer is recorded in the transcript (when not null) as
// the other back-ends record it, with the source "window".
DialogLayer WindowedDialogLayer(std::ostream* transcript = nullptr);

// The status line of the optimizer that takes the most room: the run's best
// fitness as the widest 15-digit text, the highest probe and step numbers.
extern const char* const LongestStatusLine;

// Width in pixels of a text in the font of the progress window (chosen when
// the window opens so that LongestStatusLine fits it).
int ProgressTextWidth(const std::string& text);

// The progress font for a client area client_width wide, given the width of
// LongestStatusLine in each font of the list (largest font first; 0 for a
// font the server does not have): the first in which the line fits right of
// the status lines' left edge, else the one in which it is narrowest (the
// earlier on a tie); -1 when the server has none of them.
int ChooseProgressFont(const std::vector<int>& line_widths, int client_width);

// Width of the progress window's client area: the width asked for, widened
// when even the chosen font's longest status line would not fit it.
int ProgressClientWidth(int client_width, int line_width);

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
