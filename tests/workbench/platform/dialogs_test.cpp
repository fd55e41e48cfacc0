// The dialog layer without a back-end takes every default; an installed
// back-end receives every call.
#include <gtest/gtest.h>

#include "platform/dialogs.h"

// Calls the dialog functions first with an empty layer and then with one handler filled in,
// showing that each call goes to the installed handler or falls back to a fixed result.
TEST(DialogLayer, DefaultsWithoutBackend) {
  SetDialogLayer(DialogLayer{});
  EXPECT_FALSE(QuestionBox("Go?"));
  EXPECT_EQ(InputBox("p", "t", "42"), "42");
  EXPECT_EQ(OptionDialog("pick", {{"a", 1}}), 0);
  int32_t w = 0, h = 0;
  DesktopSize(w, h);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
}

TEST(DialogLayer, InstalledBackendReceivesCalls) {
  std::string seen;
  DialogLayer layer;
  layer.input_box = [&](const std::string& p, const std::string& t, const std::string& d) {
    seen = p + "|" + t + "|" + d;
    return std::string("7");
  };
  SetDialogLayer(layer);
  EXPECT_EQ(InputBox("Alpha?", "Change Alpha (GP)", "2"), "7");
  EXPECT_EQ(seen, "Alpha?|Change Alpha (GP)|2");
  // The handler captured a local string by reference, so it must not stay installed.
  SetDialogLayer(DialogLayer{});
}
