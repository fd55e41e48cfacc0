// The windowed dialog back-end on Xlib. One interface thread owns the display
// connection, every window and every X call; it serves a queue of tasks
// handed over by the workbench's thread and the X events of its windows.
// Dialogs are forms of plain controls (frames, labels, option buttons, push
// buttons, one edit field) drawn with core X fonts; the progress window keeps
// its text in a pixmap that the status lines are drawn into on each redraw.
#include "platform/x11_dialogs.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <system_error>
#include <thread>

#include "platform/answer_dialogs.h"

// "Best Fitness This Run = " with the widest decimal text of a real with 15
// digits (a minus, 15 digits, the point, the exponent's letter, sign and
// four digits), the highest 16-bit probe number and the highest 32-bit step
// number. Every other status line is shorter; the blanks after a line only
// wipe out a longer earlier text and need not fit.
const char* const LongestStatusLine =
    "Best Fitness This Run = -1.23456789012345E+4931 @ Probe #32767, Step #2147483647";

namespace {

// Source of every transcript line of this back-end.
const char kTranscriptSource[] = "window";
// Caption of message boxes without a title of their own.
const char kDefaultCaption[] = "probebench";
// Core fonts tried in order: dialogs (6 by 13 pixels) and the progress
// window, whose monospace fonts go from about 8 points at 96 dots per inch
// down to the smallest, with the server's default font last; the progress
// window takes the first in which the longest status line fits its width.
// 4x6 goes by its full name: its short name is not an alias on every server.
const char* const kDialogFonts[] = {"6x13", "fixed"};
const char* const kProgressFonts[] = {"6x13", "6x12", "6x10", "6x9", "5x8", "5x7",
                                      "-misc-fixed-medium-r-normal--6-60-75-75-c-40-iso8859-1",
                                      "fixed"};
// Left edge of the status lines in the progress window, in pixels.
const int kStatusLeft = 35;
// Colours: the dialog face, the edit field and text.
const unsigned long kFaceColour = 0xD4D0C8;
const unsigned long kWhite = 0xFFFFFF;
const unsigned long kBlack = 0x000000;
const unsigned long kShadow = 0x808080;
// Size of a message-box push button and the margin around a box's contents.
const int kButtonW = 75, kButtonH = 23, kMargin = 12;

enum class ControlKind { Frame, Label, Option, Button, Edit };

// One control of a form; an id of 0 marks controls that take no input.
struct Control {
  ControlKind kind;
  PixelRect r;
  std::string text;
  int id = 0;
  bool checked = false;
};

// What a form gives back when it ends: the command that ended it (a button
// id, or 0 for the close box), the checked option and the edit text; or why
// its window could not be made.
struct FormResult {
  int command = 0;
  int checked = 0;
  std::string text;
  std::string failure;
};

// A modal form: window, controls, the buttons Return and Escape press, the
// edit field's state, and the promise that the calling thread waits on.
struct Form {
  Window win = 0;
  std::string caption;
  PixelRect rect{};
  std::vector<Control> controls;
  int default_button = 0;
  int cancel_button = 0;      // 0: Escape does nothing, the close box answers 0
  bool edit_selected = true;  // the default text is replaced by typing
  std::shared_ptr<std::promise<FormResult>> answer;
};

// The progress window: its pixmap, and the status lines waiting to be drawn.
struct ProgressState {
  Window win = 0;
  Pixmap pixmap = 0;
  int w = 0, h = 0;
  struct Line {
    int x, y;
    std::string text;
  };
  std::mutex lock;             // guards pending and redraw_posted
  std::vector<Line> pending;   // drawn into the pixmap at the next redraw
  bool redraw_posted = false;  // a redraw task is queued already
};

// Everything the interface thread owns, plus the task queue it shares.
struct UiState {
  std::mutex lock;  // guards tasks
  std::deque<std::function<void()>> tasks;
  int wake[2] = {-1, -1};
  Display* dpy = nullptr;
  XFontStruct* dialog_font = nullptr;
  XFontStruct* progress_font = nullptr;
  GC gc = 0;
  Atom wm_protocols = 0, wm_delete = 0;
  std::map<Window, std::unique_ptr<Form>> forms;
  ProgressState progress;
};

// The interface thread's state; created once by a successful start, never
// destroyed, so that the thread may still run while the process ends.
UiState* g_ui = nullptr;

// Error code of the last window or pixmap that the server failed to create
// or map (0: none since it was cleared). Only the thread making X calls
// touches it: the starting thread, then the interface thread.
int g_window_error = 0;

// Notes the failures that leave a dialog without its window; every other
// protocol error (a focus request racing the window manager) is ignored.
int NoteXError(Display*, XErrorEvent* e) {
  if (e->request_code == X_CreateWindow || e->request_code == X_CreatePixmap ||
      e->request_code == X_MapWindow)
    g_window_error = e->error_code;
  return 0;
}

// Waits for the server to have handled every request so far; the reason the
// window named caption could not be made, or "" when nothing failed.
std::string WindowFailure(Display* dpy, const std::string& caption) {
  XSync(dpy, False);
  if (g_window_error == 0) return "";
  char text[256] = {};
  XGetErrorText(dpy, g_window_error, text, sizeof text);
  g_window_error = 0;
  return "the window \"" + caption + "\" could not be created (X error: " + text + ")";
}

// The interface's state for a dialog asked on the calling thread. Asking
// one before a successful start is a fault of the program, never an answer.
UiState& Ui() {
  if (g_ui == nullptr) {
    std::fputs("probebench: a windowed dialog was asked before the windowed dialogs started\n",
               stderr);
    std::abort();
  }
  return *g_ui;
}

// The first font of the list the server knows.
template <size_t N>
XFontStruct* LoadFont(Display* dpy, const char* const (&names)[N]) {
  for (const char* name : names)
    if (XFontStruct* f = XLoadQueryFont(dpy, name)) return f;
  return nullptr;
}

// Pixel width of a text in a font.
int TextWidth(XFontStruct* font, const std::string& text) {
  return XTextWidth(font, text.c_str(), int(text.size()));
}

// A label text without its mnemonic marker, and the index of the marked
// character (-1 when there is none).
std::string StripMnemonic(const std::string& text, int& marked) {
  std::string out;
  marked = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      marked = int(out.size());
      ++i;
    }
    out += text[i];
  }
  return out;
}

// Lines of a prompt or message, split at CR, LF or CR LF.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

// Draws a text with its top-left corner at (x, y), underlining a mnemonic.
void DrawText(UiState& ui, Drawable d, XFontStruct* font, int x, int y, const std::string& text,
              bool opaque) {
  int marked = -1;
  const std::string shown = StripMnemonic(text, marked);
  XSetFont(ui.dpy, ui.gc, font->fid);
  if (opaque) {
    XDrawImageString(ui.dpy, d, ui.gc, x, y + font->ascent, shown.c_str(), int(shown.size()));
  } else {
    XDrawString(ui.dpy, d, ui.gc, x, y + font->ascent, shown.c_str(), int(shown.size()));
  }
  if (marked >= 0) {
    const int ux = x + TextWidth(font, shown.substr(0, size_t(marked)));
    const int uw = TextWidth(font, shown.substr(size_t(marked), 1));
    const int uy = y + font->ascent + 1;
    XDrawLine(ui.dpy, d, ui.gc, ux, uy, ux + uw - 1, uy);
  }
}

// Draws one control of a form.
void DrawControl(UiState& ui, Form& form, const Control& c) {
  Display* dpy = ui.dpy;
  XFontStruct* font = ui.dialog_font;
  const int text_h = font->ascent + font->descent;
  const int ty = c.r.y + (c.r.h - text_h) / 2;
  switch (c.kind) {
    case ControlKind::Frame: {
      const int top = c.r.y + text_h / 2;
      XSetForeground(dpy, ui.gc, kShadow);
      XDrawRectangle(dpy, form.win, ui.gc, c.r.x, top, unsigned(c.r.w - 1),
                     unsigned(c.r.h - (top - c.r.y) - 1));
      const int label_w = TextWidth(font, c.text) + 4;
      XSetForeground(dpy, ui.gc, kFaceColour);
      XFillRectangle(dpy, form.win, ui.gc, c.r.x + 6, c.r.y, unsigned(label_w), unsigned(text_h));
      XSetForeground(dpy, ui.gc, kBlack);
      DrawText(ui, form.win, font, c.r.x + 8, c.r.y, c.text, false);
      break;
    }
    case ControlKind::Label: {
      XSetForeground(dpy, ui.gc, kBlack);
      int y = c.r.y;
      for (const std::string& line : SplitLines(c.text)) {
        DrawText(ui, form.win, font, c.r.x, y, line, false);
        y += text_h + 2;
      }
      break;
    }
    case ControlKind::Option: {
      const int d = std::min(c.r.h, 11);
      const int cy = c.r.y + (c.r.h - d) / 2;
      XSetForeground(dpy, ui.gc, kWhite);
      XFillArc(dpy, form.win, ui.gc, c.r.x, cy, unsigned(d), unsigned(d), 0, 360 * 64);
      XSetForeground(dpy, ui.gc, kShadow);
      XDrawArc(dpy, form.win, ui.gc, c.r.x, cy, unsigned(d - 1), unsigned(d - 1), 0, 360 * 64);
      if (c.checked) {
        XSetForeground(dpy, ui.gc, kBlack);
        XFillArc(dpy, form.win, ui.gc, c.r.x + 3, cy + 3, unsigned(d - 6), unsigned(d - 6), 0,
                 360 * 64);
      }
      XSetForeground(dpy, ui.gc, kBlack);
      DrawText(ui, form.win, font, c.r.x + d + 4, ty, c.text, false);
      break;
    }
    case ControlKind::Button: {
      XSetForeground(dpy, ui.gc, kShadow);
      XDrawRectangle(dpy, form.win, ui.gc, c.r.x, c.r.y, unsigned(c.r.w - 1), unsigned(c.r.h - 1));
      if (c.id == form.default_button) {
        XSetForeground(dpy, ui.gc, kBlack);
        XDrawRectangle(dpy, form.win, ui.gc, c.r.x + 1, c.r.y + 1, unsigned(c.r.w - 3),
                       unsigned(c.r.h - 3));
      }
      int marked = -1;
      const int tw = TextWidth(font, StripMnemonic(c.text, marked));
      XSetForeground(dpy, ui.gc, kBlack);
      DrawText(ui, form.win, font, c.r.x + (c.r.w - tw) / 2, ty, c.text, false);
      break;
    }
    case ControlKind::Edit: {
      XSetForeground(dpy, ui.gc, kWhite);
      XFillRectangle(dpy, form.win, ui.gc, c.r.x, c.r.y, unsigned(c.r.w), unsigned(c.r.h));
      XSetForeground(dpy, ui.gc, kShadow);
      XDrawRectangle(dpy, form.win, ui.gc, c.r.x, c.r.y, unsigned(c.r.w - 1), unsigned(c.r.h - 1));
      const int tw = TextWidth(font, c.text);
      if (form.edit_selected && !c.text.empty()) {
        XSetForeground(dpy, ui.gc, 0x000080);
        XFillRectangle(dpy, form.win, ui.gc, c.r.x + 3, ty, unsigned(tw), unsigned(text_h));
        XSetForeground(dpy, ui.gc, kWhite);
      } else {
        XSetForeground(dpy, ui.gc, kBlack);
      }
      XSetFont(dpy, ui.gc, font->fid);
      XDrawString(dpy, form.win, ui.gc, c.r.x + 3, ty + font->ascent, c.text.c_str(),
                  int(c.text.size()));
      XSetForeground(dpy, ui.gc, kBlack);
      XDrawLine(dpy, form.win, ui.gc, c.r.x + 4 + tw, ty, c.r.x + 4 + tw, ty + text_h);
      break;
    }
  }
}

// Redraws a whole form.
void DrawForm(UiState& ui, Form& form) {
  XSetForeground(ui.dpy, ui.gc, kFaceColour);
  XFillRectangle(ui.dpy, form.win, ui.gc, 0, 0, unsigned(form.rect.w), unsigned(form.rect.h));
  for (const Control& c : form.controls) DrawControl(ui, form, c);
}

// Sets the window's caption and keeps its size fixed.
void NameAndFixWindow(UiState& ui, Window win, const std::string& caption, const PixelRect& r) {
  XStoreName(ui.dpy, win, caption.c_str());
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = USPosition | PPosition | PMinSize | PMaxSize;
  hints->x = r.x;
  hints->y = r.y;
  hints->min_width = hints->max_width = r.w;
  hints->min_height = hints->max_height = r.h;
  XSetWMNormalHints(ui.dpy, win, hints);
  XFree(hints);
  XSetWMProtocols(ui.dpy, win, &ui.wm_delete, 1);
}

// Opens a form centred on the screen and brings it to the front; when the
// server cannot make its window, the waiting thread is told why at once.
void OpenForm(UiState& ui, std::unique_ptr<Form> form) {
  const int screen = DefaultScreen(ui.dpy);
  form->rect.x = (DisplayWidth(ui.dpy, screen) - form->rect.w) / 2;
  form->rect.y = (DisplayHeight(ui.dpy, screen) - form->rect.h) / 2;
  form->win =
      XCreateSimpleWindow(ui.dpy, RootWindow(ui.dpy, screen), form->rect.x, form->rect.y,
                          unsigned(form->rect.w), unsigned(form->rect.h), 0, kBlack, kFaceColour);
  NameAndFixWindow(ui, form->win, form->caption, form->rect);
  XSelectInput(ui.dpy, form->win,
               ExposureMask | ButtonPressMask | KeyPressMask | StructureNotifyMask);
  XMapRaised(ui.dpy, form->win);
  FormResult failed;
  failed.failure = WindowFailure(ui.dpy, form->caption);
  if (!failed.failure.empty()) {
    XDestroyWindow(ui.dpy, form->win);
    form->answer->set_value(failed);
    return;
  }
  const Window win = form->win;
  ui.forms[win] = std::move(form);
}

// Ends a form with the given command: answers the waiting thread and closes.
void EndForm(UiState& ui, Form& form, int command) {
  FormResult result;
  result.command = command;
  for (const Control& c : form.controls) {
    if (c.kind == ControlKind::Option && c.checked &&
        (result.checked == 0 || c.id < result.checked))
      result.checked = c.id;
    if (c.kind == ControlKind::Edit) result.text = c.text;
  }
  const Window win = form.win;
  // The window is gone on the server before the waiting thread goes on.
  XDestroyWindow(ui.dpy, win);
  XSync(ui.dpy, False);
  const std::shared_ptr<std::promise<FormResult>> answer = form.answer;
  ui.forms.erase(win);
  answer->set_value(result);
}

// Checks one option of the form's group and clears the others.
void CheckOption(Form& form, int id) {
  for (Control& c : form.controls)
    if (c.kind == ControlKind::Option) c.checked = c.id == id;
}

// Moves the check by step places along the options in their visual order.
void MoveCheck(Form& form, int step) {
  std::vector<int> ids;
  int at = -1;
  for (const Control& c : form.controls) {
    if (c.kind != ControlKind::Option) continue;
    if (c.checked) at = int(ids.size());
    ids.push_back(c.id);
  }
  if (ids.empty()) return;
  const int n = int(ids.size());
  const int next = at < 0 ? 0 : ((at + step) % n + n) % n;
  CheckOption(form, ids[size_t(next)]);
}

// Handles a key of a form: Return, Escape, arrows, mnemonics, edit keys.
void FormKey(UiState& ui, Form& form, XKeyEvent& key) {
  char chars[8] = {};
  KeySym sym = 0;
  const int n = XLookupString(&key, chars, sizeof chars - 1, &sym, nullptr);
  if (sym == XK_Return || sym == XK_KP_Enter) {
    if (form.default_button != 0) EndForm(ui, form, form.default_button);
    return;
  }
  if (sym == XK_Escape) {
    if (form.cancel_button != 0) EndForm(ui, form, form.cancel_button);
    return;
  }
  if (sym == XK_Up || sym == XK_Left || sym == XK_Down || sym == XK_Right) {
    MoveCheck(form, sym == XK_Up || sym == XK_Left ? -1 : 1);
    DrawForm(ui, form);
    return;
  }
  Control* edit = nullptr;
  for (Control& c : form.controls)
    if (c.kind == ControlKind::Edit) edit = &c;
  if (edit != nullptr && !(key.state & Mod1Mask)) {
    if (sym == XK_BackSpace) {
      if (form.edit_selected)
        edit->text.clear();
      else if (!edit->text.empty())
        edit->text.pop_back();
    } else if (n == 1 && chars[0] >= 32 && chars[0] < 127) {
      if (form.edit_selected) edit->text.clear();
      edit->text += chars[0];
    } else {
      return;
    }
    form.edit_selected = false;
    DrawForm(ui, form);
    return;
  }
  // A letter presses the button whose mnemonic it is (Alt optional).
  if (n == 1) {
    const char letter = char(std::tolower(static_cast<unsigned char>(chars[0])));
    for (const Control& c : form.controls) {
      int marked = -1;
      const std::string shown = StripMnemonic(c.text, marked);
      if (c.kind == ControlKind::Button && marked >= 0 &&
          std::tolower(static_cast<unsigned char>(shown[size_t(marked)])) == letter) {
        EndForm(ui, form, c.id);
        return;
      }
    }
  }
}

// Handles a mouse click on a form: an option is checked, a button pressed.
void FormClick(UiState& ui, Form& form, int x, int y) {
  for (const Control& c : form.controls) {
    if (x < c.r.x || y < c.r.y || x >= c.r.x + c.r.w || y >= c.r.y + c.r.h) continue;
    if (c.kind == ControlKind::Option) {
      CheckOption(form, c.id);
      DrawForm(ui, form);
      return;
    }
    if (c.kind == ControlKind::Button) {
      EndForm(ui, form, c.id);
      return;
    }
  }
}

// Copies the progress pixmap to its window.
void ShowProgress(UiState& ui) {
  ProgressState& p = ui.progress;
  if (p.win == 0) return;
  XCopyArea(ui.dpy, p.pixmap, p.win, ui.gc, 0, 0, unsigned(p.w), unsigned(p.h), 0, 0);
}

// Draws the waiting status lines into the pixmap and shows it.
void RedrawProgress(UiState& ui) {
  ProgressState& p = ui.progress;
  std::vector<ProgressState::Line> lines;
  {
    std::lock_guard<std::mutex> hold(p.lock);
    lines.swap(p.pending);
    p.redraw_posted = false;
  }
  if (p.win == 0) return;
  XSetForeground(ui.dpy, ui.gc, kBlack);
  XSetBackground(ui.dpy, ui.gc, kWhite);
  for (const ProgressState::Line& line : lines) {
    XSetFont(ui.dpy, ui.gc, ui.progress_font->fid);
    XDrawImageString(ui.dpy, p.pixmap, ui.gc, line.x, line.y + ui.progress_font->ascent,
                     line.text.c_str(), int(line.text.size()));
  }
  ShowProgress(ui);
}

// The progress font of ChooseProgressFont among those the server has, for a
// client area that wide (null when it has none of them).
XFontStruct* ProgressFontFor(Display* dpy, int client_width) {
  std::vector<XFontStruct*> fonts;
  std::vector<int> widths;
  for (const char* name : kProgressFonts) {
    XFontStruct* font = XLoadQueryFont(dpy, name);
    fonts.push_back(font);
    widths.push_back(font != nullptr ? TextWidth(font, LongestStatusLine) : 0);
  }
  const int chosen = ChooseProgressFont(widths, client_width);
  for (size_t k = 0; k < fonts.size(); ++k)
    if (fonts[k] != nullptr && int(k) != chosen) XFreeFont(dpy, fonts[k]);
  return chosen >= 0 ? fonts[size_t(chosen)] : nullptr;
}

// Opens the progress window with its client area at r, widened where even
// the smallest font leaves the longest status line too wide for it; "" or
// why the window could not be made.
std::string OpenProgress(UiState& ui, const std::string& caption, const PixelRect& r) {
  ProgressState& p = ui.progress;
  if (p.win != 0) return "";
  if (XFontStruct* font = ProgressFontFor(ui.dpy, r.w)) {
    XFreeFont(ui.dpy, ui.progress_font);
    ui.progress_font = font;
  }
  const int screen = DefaultScreen(ui.dpy);
  p.w = std::max(ProgressClientWidth(r.w, TextWidth(ui.progress_font, LongestStatusLine)), 1);
  p.h = std::max(r.h, 1);
  p.win = XCreateSimpleWindow(ui.dpy, RootWindow(ui.dpy, screen), r.x, r.y, unsigned(p.w),
                              unsigned(p.h), 0, kBlack, kWhite);
  NameAndFixWindow(ui, p.win, caption, PixelRect{r.x, r.y, p.w, p.h});
  p.pixmap = XCreatePixmap(ui.dpy, p.win, unsigned(p.w), unsigned(p.h),
                           unsigned(DefaultDepth(ui.dpy, screen)));
  XSetForeground(ui.dpy, ui.gc, kWhite);
  XFillRectangle(ui.dpy, p.pixmap, ui.gc, 0, 0, unsigned(p.w), unsigned(p.h));
  XSelectInput(ui.dpy, p.win, ExposureMask | StructureNotifyMask);
  XMapRaised(ui.dpy, p.win);
  const std::string failure = WindowFailure(ui.dpy, caption);
  if (!failure.empty()) {
    XDestroyWindow(ui.dpy, p.win);
    XFreePixmap(ui.dpy, p.pixmap);
    p.win = 0;
    p.pixmap = 0;
  }
  return failure;
}

// One X event, handed to the window it belongs to.
void Dispatch(UiState& ui, XEvent& ev) {
  if (ev.xany.window == ui.progress.win && ui.progress.win != 0) {
    if (ev.type == Expose && ev.xexpose.count == 0) ShowProgress(ui);
    return;  // its close box is not honoured: the window lives with the process
  }
  auto found = ui.forms.find(ev.xany.window);
  if (found == ui.forms.end()) return;
  Form& form = *found->second;
  switch (ev.type) {
    case Expose:
      if (ev.xexpose.count == 0) DrawForm(ui, form);
      break;
    case MapNotify:
      XSetInputFocus(ui.dpy, form.win, RevertToParent, CurrentTime);
      break;
    case ButtonPress:
      if (ev.xbutton.button == Button1) FormClick(ui, form, ev.xbutton.x, ev.xbutton.y);
      break;
    case KeyPress:
      FormKey(ui, form, ev.xkey);
      break;
    case ClientMessage:
      if (Atom(ev.xclient.data.l[0]) == ui.wm_delete) EndForm(ui, form, form.cancel_button);
      break;
    default:
      break;
  }
}

// The interface thread: X events and handed-over tasks until the process ends.
void UiLoop(UiState* ui) {
  for (;;) {
    while (XPending(ui->dpy) > 0) {
      XEvent ev;
      XNextEvent(ui->dpy, &ev);
      Dispatch(*ui, ev);
    }
    std::deque<std::function<void()>> tasks;
    {
      std::lock_guard<std::mutex> hold(ui->lock);
      tasks.swap(ui->tasks);
    }
    for (std::function<void()>& task : tasks) task();
    XFlush(ui->dpy);
    if (XPending(ui->dpy) > 0) continue;
    pollfd fds[2] = {{ConnectionNumber(ui->dpy), POLLIN, 0}, {ui->wake[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN)) {
      char drain[64];
      while (::read(ui->wake[0], drain, sizeof drain) > 0) {
      }
    }
  }
}

// The font names of a list, separated by commas, for a message.
template <size_t N>
std::string FontNames(const char* const (&names)[N]) {
  std::string out;
  for (const char* name : names) out += (out.empty() ? "" : ", ") + std::string(name);
  return out;
}

// Queues a task for the interface thread and wakes it.
void Post(std::function<void()> task) {
  UiState& ui = Ui();
  {
    std::lock_guard<std::mutex> hold(ui.lock);
    ui.tasks.push_back(std::move(task));
  }
  const char one = 1;
  ssize_t ignored = ::write(ui.wake[1], &one, 1);
  (void)ignored;
}

// Runs a form on the interface thread and waits for its result.
FormResult RunForm(std::unique_ptr<Form> form) {
  auto answer = std::make_shared<std::promise<FormResult>>();
  std::future<FormResult> result = answer->get_future();
  form->answer = answer;
  Form* raw = form.release();
  Post([raw] { OpenForm(*g_ui, std::unique_ptr<Form>(raw)); });
  FormResult r = result.get();
  if (!r.failure.empty()) throw WindowedDialogError{r.failure};
  return r;
}

// Lays out a message box: the text's lines above a row of buttons.
std::unique_ptr<Form> MessageForm(const std::string& text, const std::string& caption,
                                  const std::vector<std::pair<int, std::string>>& buttons) {
  auto form = std::make_unique<Form>();
  form->caption = caption.empty() ? kDefaultCaption : caption;
  XFontStruct* font = Ui().dialog_font;
  const int line_h = font->ascent + font->descent + 2;
  const std::vector<std::string> lines = SplitLines(text);
  int text_w = 0;
  for (const std::string& line : lines) text_w = std::max(text_w, TextWidth(font, line));
  const int row_w = int(buttons.size()) * kButtonW + (int(buttons.size()) - 1) * 8;
  form->rect.w = std::max({text_w + 2 * kMargin, row_w + 2 * kMargin, 200});
  const int text_h = int(lines.size()) * line_h;
  form->rect.h = kMargin + text_h + kMargin + kButtonH + kMargin;
  form->controls.push_back(
      Control{ControlKind::Label, PixelRect{kMargin, kMargin, text_w, text_h}, text});
  int x = (form->rect.w - row_w) / 2;
  for (const auto& [id, label] : buttons) {
    form->controls.push_back(Control{ControlKind::Button,
                                     PixelRect{x, kMargin + text_h + kMargin, kButtonW, kButtonH},
                                     label, id});
    x += kButtonW + 8;
  }
  return form;
}

// Command ids of the message and input boxes.
const int kOk = 1, kCancel = 2, kYes = 6, kNo = 7;

// Information box: the text and an OK button (Return, Escape, close: OK).
void WindowedInfoBox(const std::string& text) {
  std::unique_ptr<Form> form = MessageForm(text, "", {{kOk, "OK"}});
  form->default_button = kOk;
  form->cancel_button = kOk;
  RunForm(std::move(form));
}

// Question box: Yes and No; only Yes (button, Return or Y) answers true.
bool WindowedQuestionBox(const std::string& text, const std::string& title) {
  std::unique_ptr<Form> form = MessageForm(text, title, {{kYes, "&Yes"}, {kNo, "&No"}});
  form->default_button = kYes;
  form->cancel_button = kNo;
  return RunForm(std::move(form)).command == kYes;
}

// Input box: prompt, OK and Cancel beside it, the edit field below.
std::string WindowedInputBox(const std::string& prompt, const std::string& title,
                             const std::string& default_answer) {
  auto form = std::make_unique<Form>();
  form->caption = title.empty() ? kDefaultCaption : title;
  XFontStruct* font = Ui().dialog_font;
  const int line_h = font->ascent + font->descent + 2;
  const std::vector<std::string> lines = SplitLines(prompt);
  int text_w = 0;
  for (const std::string& line : lines) text_w = std::max(text_w, TextWidth(font, line));
  text_w = std::max(text_w, 260);
  const int text_h = std::max(int(lines.size()) * line_h, 2 * kButtonH + 8);
  form->rect.w = kMargin + text_w + kMargin + kButtonW + kMargin;
  form->rect.h = kMargin + text_h + kMargin + kButtonH + kMargin;
  const int bx = kMargin + text_w + kMargin;
  form->controls.push_back(
      Control{ControlKind::Label, PixelRect{kMargin, kMargin, text_w, text_h}, prompt});
  form->controls.push_back(
      Control{ControlKind::Button, PixelRect{bx, kMargin, kButtonW, kButtonH}, "OK", kOk});
  form->controls.push_back(Control{ControlKind::Button,
                                   PixelRect{bx, kMargin + kButtonH + 8, kButtonW, kButtonH},
                                   "Cancel", kCancel});
  form->controls.push_back(
      Control{ControlKind::Edit,
              PixelRect{kMargin, kMargin + text_h + kMargin, form->rect.w - 2 * kMargin, kButtonH},
              default_answer});
  form->default_button = kOk;
  form->cancel_button = kCancel;
  const FormResult r = RunForm(std::move(form));
  return r.command == kOk ? r.text : "";
}

// Option dialog: the checked option's id when OK ends it, 0 when closed.
int WindowedOptionDialog(const std::string& title, const std::vector<DialogOption>& options) {
  auto form = std::make_unique<Form>();
  form->caption = title;
  form->rect = OptionDialogRect(options, 0);
  form->controls.push_back(
      Control{ControlKind::Frame, DialogUnitsToPixels(5, 2, 80, 295), "Test Functions", 101});
  form->controls.push_back(
      Control{ControlKind::Frame, DialogUnitsToPixels(95, 2, 80, 255), "GSO Test Functions", 102});
  // Left column first, then the right one, so that the arrows follow the eye.
  for (int pass = 0; pass < 2; ++pass) {
    for (const DialogOption& o : options) {
      const PixelRect r = OptionDialogRect(options, o.id);
      const bool right = r.x >= DialogUnitsToPixels(120, 0, 0, 0).x;
      if (right != (pass == 1)) continue;
      form->controls.push_back(Control{ControlKind::Option, r, o.label, o.id, o.checked});
    }
  }
  form->controls.push_back(Control{ControlKind::Button, OptionDialogRect(options, 1), "&OK", 1});
  form->default_button = 1;
  const FormResult r = RunForm(std::move(form));
  return r.command == 1 ? r.checked : 0;
}

// Opens the progress window and waits until it exists.
void WindowedProgressOpen(const std::string& caption, int32_t x, int32_t y, int32_t w, int32_t h) {
  auto done = std::make_shared<std::promise<std::string>>();
  std::future<std::string> opened = done->get_future();
  Post([=] { done->set_value(OpenProgress(*g_ui, caption, PixelRect{x, y, w, h})); });
  const std::string failure = opened.get();
  if (!failure.empty()) throw WindowedDialogError{failure};
}

// Buffers a status line for the next redraw.
void WindowedProgressText(int32_t x, int32_t y, const std::string& text) {
  ProgressState& p = Ui().progress;
  std::lock_guard<std::mutex> hold(p.lock);
  p.pending.push_back(ProgressState::Line{x, y, text});
}

// Asks the interface thread to draw the buffered lines (one request at a time).
void WindowedProgressRedraw() {
  {
    ProgressState& p = Ui().progress;
    std::lock_guard<std::mutex> hold(p.lock);
    if (p.redraw_posted) return;
    p.redraw_posted = true;
  }
  Post([] { RedrawProgress(*g_ui); });
}

// The screen's size in pixels, read on the interface thread.
void WindowedDesktopSize(int32_t& width, int32_t& height) {
  auto size = std::make_shared<std::promise<std::pair<int, int>>>();
  std::future<std::pair<int, int>> got = size->get_future();
  Post([size] {
    const int screen = DefaultScreen(g_ui->dpy);
    size->set_value({DisplayWidth(g_ui->dpy, screen), DisplayHeight(g_ui->dpy, screen)});
  });
  const std::pair<int, int> wh = got.get();
  width = wh.first;
  height = wh.second;
}

// True for a label "f" followed by digits only (the right column).
bool RightColumnLabel(const std::string& label) {
  if (label.size() < 2 || label[0] != 'f') return false;
  return std::all_of(label.begin() + 1, label.end(),
                     [](char ch) { return ch >= '0' && ch <= '9'; });
}

}  // namespace

// The first font that fits; else the narrowest, so that the window needs
// widening as little as the fonts allow.
int ChooseProgressFont(const std::vector<int>& line_widths, int client_width) {
  int narrowest = -1;
  for (size_t k = 0; k < line_widths.size(); ++k) {
    const int w = line_widths[k];
    if (w <= 0) continue;
    if (kStatusLeft + w <= client_width) return int(k);
    if (narrowest < 0 || w < line_widths[size_t(narrowest)]) narrowest = int(k);
  }
  return narrowest;
}

// Wide enough for the longest status line right of the lines' left edge.
int ProgressClientWidth(int client_width, int line_width) {
  return std::max(client_width, kStatusLeft + line_width);
}

// Measured on the interface thread, which owns the font.
int ProgressTextWidth(const std::string& text) {
  auto width = std::make_shared<std::promise<int>>();
  std::future<int> got = width->get_future();
  Post([width, text] { width->set_value(TextWidth(g_ui->progress_font, text)); });
  return got.get();
}

// The one connection of the windowed back-end.
Display* OpenWindowedDisplay() { return XOpenDisplay(nullptr); }

// Fonts, graphics context and window-manager atoms on the connection, then
// the interface thread; the state lives until the process ends.
bool StartWindowedDialogs(Display* dpy, std::string& why) {
  why.clear();
  if (dpy == nullptr) {
    why = "there is no connection to the X display";
    return false;
  }
  if (g_ui != nullptr) {
    why = "the windowed dialogs were started already";
    XCloseDisplay(dpy);
    return false;
  }
  auto ui = std::make_unique<UiState>();
  ui->dpy = dpy;
  XSetErrorHandler(NoteXError);
  ui->dialog_font = LoadFont(dpy, kDialogFonts);
  ui->progress_font = LoadFont(dpy, kProgressFonts);
  if (ui->dialog_font == nullptr) {
    why = "the X server has no font for the dialogs (tried " + FontNames(kDialogFonts) + ")";
  } else if (ui->progress_font == nullptr) {
    why = "the X server has no font for the progress window (tried " +
          FontNames(kProgressFonts) + ")";
  } else if (::pipe2(ui->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    why = std::string("the interface thread's wake-up pipe cannot be made (") +
          std::strerror(errno) + ")";
  }
  if (why.empty()) {
    ui->gc = XCreateGC(dpy, DefaultRootWindow(dpy), 0, nullptr);
    ui->wm_protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ui->wm_delete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    // Everything above is done before the thread exists: from then on only
    // the interface thread makes X calls, so Xlib needs no locking.
    try {
      std::thread(UiLoop, ui.get()).detach();
      g_ui = ui.release();
      return true;
    } catch (const std::system_error& e) {
      why = std::string("the interface thread cannot be started (") + e.what() + ")";
    }
  }
  for (int fd : ui->wake)
    if (fd >= 0) ::close(fd);
  XCloseDisplay(dpy);  // frees the fonts and the graphics context with it
  return false;
}

// The table of windowed dialog routines, each recording its dialog after
// the answer when there is a transcript.
DialogLayer WindowedDialogLayer(std::ostream* transcript) {
  DialogLayer layer;
  // A box's text, and a notice, also go to standard error, as without
  // windows: what the run told its user stays on the terminal it was
  // started from (a failure above all).
  const auto info_box = [](const std::string& text) {
    std::cerr << TerminalText(text) << '\n' << std::flush;
    WindowedInfoBox(text);
  };
  layer.info_box = info_box;
  layer.notice = [](const std::string& text) {
    std::cerr << TerminalText(text) << '\n' << std::flush;
  };
  layer.question_box = WindowedQuestionBox;
  layer.input_box = WindowedInputBox;
  layer.option_dialog = WindowedOptionDialog;
  if (transcript != nullptr) {
    auto record = [transcript](const std::string& line) {
      *transcript << line << '\n' << std::flush;
    };
    layer.info_box = [record, info_box](const std::string& text) {
      info_box(text);
      record(TranscriptLine("INFO", "", text, "", "OK", kTranscriptSource));
    };
    layer.question_box = [record](const std::string& text, const std::string& title) {
      const bool yes = WindowedQuestionBox(text, title);
      record(TranscriptLine("QUESTION", title, text, "NO", yes ? "YES" : "NO", kTranscriptSource));
      return yes;
    };
    layer.input_box = [record](const std::string& prompt, const std::string& title,
                               const std::string& default_answer) {
      const std::string answer = WindowedInputBox(prompt, title, default_answer);
      record(TranscriptLine("INPUT", title, prompt, default_answer, answer, kTranscriptSource));
      return answer;
    };
    layer.option_dialog = [record](const std::string& title,
                                   const std::vector<DialogOption>& options) {
      const int id = WindowedOptionDialog(title, options);
      record(TranscriptLine("OPTION", title, "", OptionNameOf(options, CheckedOptionId(options)),
                            OptionNameOf(options, id), kTranscriptSource));
      return id;
    };
  }
  layer.progress_open = WindowedProgressOpen;
  layer.progress_text = WindowedProgressText;
  layer.progress_redraw = WindowedProgressRedraw;
  layer.desktop_size = WindowedDesktopSize;
  return layer;
}

// Rounds dialog units times 3/2 and 13/8 to whole pixels.
PixelRect DialogUnitsToPixels(int x, int y, int w, int h) {
  auto hx = [](int v) { return int(std::lround(v * 1.5)); };
  auto vy = [](int v) { return int(std::lround(v * 1.625)); };
  return PixelRect{hx(x), vy(y), hx(w), vy(h)};
}

// The option dialog's layout: 276 by 300 units, option rows 10 units apart
// from y 14, the left column at x 10 (60 wide), the right at x 120 (40
// wide), OK at (200, 135), 50 by 14.
PixelRect OptionDialogRect(const std::vector<DialogOption>& options, int id) {
  if (id == 0) return DialogUnitsToPixels(0, 0, 276, 300);
  if (id == 1) return DialogUnitsToPixels(200, 135, 50, 14);
  std::vector<const DialogOption*> sorted;
  for (const DialogOption& o : options) sorted.push_back(&o);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const DialogOption* a, const DialogOption* b) { return a->id < b->id; });
  int left = 0, right = 0;
  for (const DialogOption* o : sorted) {
    const bool in_right = RightColumnLabel(o->label);
    int& row = in_right ? right : left;
    if (o->id == id) {
      return in_right ? DialogUnitsToPixels(120, 14 + 10 * row, 40, 10)
                      : DialogUnitsToPixels(10, 14 + 10 * row, 60, 10);
    }
    ++row;
  }
  return PixelRect{0, 0, 0, 0};
}
