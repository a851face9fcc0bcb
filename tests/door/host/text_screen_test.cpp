#include "door/host/text_screen.h"

#include <gtest/gtest.h>

namespace door {
namespace {

TEST(TextScreen, WritesWrapsAndScrollsInsideTheWindow) {
  TextScreen s;
  s.SetWindow({1, 1, 80, 23});
  s.SetAttr(0x1E);
  s.GotoXY(79, 23);
  s.Write("ab");  // b lands in column 80, the cursor wraps and the window scrolls
  EXPECT_EQ(s.At(79, 22).Char, 'a');
  EXPECT_EQ(s.At(80, 22).Char, 'b');
  EXPECT_EQ(s.At(80, 22).Attr, 0x1E);
  EXPECT_EQ(s.CursorX(), 1);
  EXPECT_EQ(s.CursorY(), 23);
  EXPECT_EQ(s.At(1, 23), (Cell{' ', 0x1E}));  // the new row is blank in the current colour
  EXPECT_EQ(s.At(1, 24), (Cell{' ', 0x07}));  // rows outside the window never move
}

TEST(TextScreen, ControlBytes) {
  TextScreen s;
  s.Write("ab\rX");
  EXPECT_EQ(s.RowText(1).substr(0, 2), "Xb");
  s.Write("\n");
  EXPECT_EQ(s.CursorX(), 2);
  EXPECT_EQ(s.CursorY(), 2);
  s.Write("\b\b\b");
  EXPECT_EQ(s.CursorX(), 1);
  s.Write("\a");
  EXPECT_EQ(s.Bells(), 1u);
  s.Write(std::string_view("\x1b\x01\x7f", 3));  // drawn as glyphs
  EXPECT_EQ(s.RowText(2).substr(0, 3), std::string("\x1b\x01\x7f", 3));
}

TEST(TextScreen, GotoOutsideTheWindowIsIgnored) {
  TextScreen s;
  s.SetWindow({1, 24, 80, 25});
  s.GotoXY(5, 2);
  EXPECT_EQ(s.AbsoluteY(), 25);
  s.GotoXY(5, 3);
  s.GotoXY(0, 1);
  s.GotoXY(81, 1);
  EXPECT_EQ(s.CursorX(), 5);
  EXPECT_EQ(s.CursorY(), 2);
}

TEST(TextScreen, ClearsWindowAndRowAndRestoresRectangles) {
  TextScreen s;
  s.Write("hello world");
  SavedRect saved = s.Save({1, 1, 80, 1});
  s.GotoXY(6, 1);
  s.SetAttr(0x70);
  s.ClearToEndOfRow();
  EXPECT_EQ(s.RowText(1).substr(0, 11), "hello      ");
  EXPECT_EQ(s.At(6, 1).Attr, 0x70);
  s.Restore(saved);
  EXPECT_EQ(s.RowText(1).substr(0, 11), "hello world");
  s.SetWindow({1, 1, 80, 23});
  s.ClearWindow();
  EXPECT_EQ(s.At(1, 1), (Cell{' ', 0x70}));
  EXPECT_EQ(s.At(1, 24), (Cell{' ', 0x07}));
}

}  // namespace
}  // namespace door
