// Video-memory rectangles and strings: exact cells, adapters and pages, the
// retrace wait, and accesses that run off video memory.
#include "fixture.h"

namespace vantra::test {
namespace {

class VideoRectTest : public DoorTest {
 protected:
  // Every cell of page 0 different: character and attribute from its place.
  static void FillPattern() {
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) PutCell(r, c, uint8_t('A' + (r + c) % 26), uint8_t(r * 7 + c));
  }
  static uint16_t Cell(int r, int c) { return uint16_t(CellChar(r, c) | (CellAttr(r, c) << 8)); }
  static uint16_t PatternCell(int r, int c) {
    return uint16_t(uint8_t('A' + (r + c) % 26) | (uint8_t(r * 7 + c) << 8));
  }
  // Cell at a byte offset of the whole adapter buffer (any page).
  static uint16_t RawCell(std::size_t offset) {
    return uint16_t(PeekByte(offset) | (PeekByte(offset + 1) << 8));
  }
};

TEST_F(VideoRectTest, WholeScreenSavedAndRestoredWithAttributes) {
  FillPattern();
  CellBuffer buffer;  // grows to the rectangle
  SaveVideoRect(buffer, 1, 1, 25, 80, 0, 1);
  ASSERT_EQ(buffer.size(), 2000u);
  EXPECT_EQ(buffer[0], PatternCell(1, 1));
  EXPECT_EQ(buffer[1999], PatternCell(25, 80));

  ResetVideo();
  RestoreVideoRect(buffer, 1, 1, 25, 80, 0, 1);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(Cell(r, c), PatternCell(r, c)) << r << "," << c;
}

TEST_F(VideoRectTest, InnerRectangleIsPackedRowAfterRowAndGoesBackInPlace) {
  FillPattern();
  CellBuffer buffer(500, 0xFFFF);  // larger than needed: kept at its size
  SaveVideoRect(buffer, 10, 12, 14, 34, 0, 1);
  EXPECT_EQ(buffer.size(), 500u);
  EXPECT_EQ(buffer[(12 - 10) * 23 + (20 - 12)], PatternCell(12, 20));
  EXPECT_EQ(buffer[114], PatternCell(14, 34));
  EXPECT_EQ(buffer[115], 0xFFFF);

  ResetVideo();
  RestoreVideoRect(buffer, 10, 12, 14, 34, 0, 1);
  EXPECT_EQ(Cell(10, 12), PatternCell(10, 12));
  EXPECT_EQ(Cell(14, 34), PatternCell(14, 34));
  EXPECT_EQ(Cell(10, 11), 0x0720);  // outside the rectangle: untouched
  EXPECT_EQ(Cell(14, 35), 0x0720);
  EXPECT_EQ(Cell(15, 12), 0x0720);
}

TEST_F(VideoRectTest, ShortBufferRestoresOnlyWhatItHolds) {
  CellBuffer buffer(3, 0x1E41);  // "A" yellow on blue, three cells
  RestoreVideoRect(buffer, 2, 1, 3, 80, 0, 1);
  EXPECT_EQ(Cell(2, 1), 0x1E41);
  EXPECT_EQ(Cell(2, 3), 0x1E41);
  EXPECT_EQ(Cell(2, 4), 0x0720);
  EXPECT_EQ(Cell(3, 1), 0x0720);
}

// The rectangles treat only a CRT base ending in D4 as colour (page offset
// used); the string routine treats only B4 as monochrome (no page offset).
TEST_F(VideoRectTest, AdapterTestsDifferBetweenRectanglesAndStrings) {
  struct Case {
    uint16_t crtc;
    bool rect_uses_page;
    bool string_uses_page;
  } cases[] = {{0x3D4, true, true}, {0x3B4, false, false}, {0x3C4, false, true}};
  for (const Case& k : cases) {
    ResetVideo();
    Video().crtc_base = k.crtc;
    const std::size_t page1 = Video().page_size;
    CellBuffer cell{0x4F58};  // "X" white on red
    RestoreVideoRect(cell, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(RawCell(k.rect_uses_page ? page1 : 0), 0x4F58) << std::hex << k.crtc;
    EXPECT_EQ(RawCell(k.rect_uses_page ? 0 : page1), 0x0720) << std::hex << k.crtc;

    WriteVideoString("Y", 2, 1, 0x1E, 1, 1);
    EXPECT_EQ(RawCell((k.string_uses_page ? page1 : 0) + 160), 0x1E59) << std::hex << k.crtc;
    EXPECT_EQ(RawCell((k.string_uses_page ? 0 : page1) + 160), 0x0720) << std::hex << k.crtc;
  }
}

TEST_F(VideoRectTest, StringWrapsOnAndTakesItsRowLengthFromTheBios) {
  WriteVideoString("abcd", 3, 79, 0x2F, 0, 1);
  EXPECT_EQ(Cell(3, 79), 0x2F61);
  EXPECT_EQ(Cell(3, 80), 0x2F62);
  EXPECT_EQ(Cell(4, 1), 0x2F63);
  EXPECT_EQ(Cell(4, 2), 0x2F64);

  // A 40-column BIOS mode: row 2 starts 80 bytes in, which is column 41 of
  // the 160-byte rows.
  Video().columns = 40;
  WriteVideoString("Z", 2, 1, 0x07, 0, 1);
  EXPECT_EQ(CellChar(1, 41), 'Z');
  EXPECT_EQ(CellChar(2, 1), ' ');
}

TEST_F(VideoRectTest, StatusRowWrittenWithoutTouchingCursorOrDriverOrLine) {
  StartRemoteScreen(kGraphicsAnsi);
  Door.CursorRow = 7;
  Door.CursorCol = 9;
  Video().cursor_row = 7;
  Video().cursor_col = 9;
  const int16_t attr = Door.CurrentAttr;
  WriteVideoString(std::string(80, '\xB1'), 24, 1, 0x1F, 0, 1);
  EXPECT_EQ(sp.Row(24), std::string(80, '\xB1'));
  for (int c = 1; c <= 80; ++c) ASSERT_EQ(sp.Attr(24, c), 0x1F);
  EXPECT_EQ(sp.RowTrim(25), "");
  EXPECT_EQ(Door.CursorRow, 7);
  EXPECT_EQ(Door.CursorCol, 9);
  EXPECT_EQ(sp.CursorRowShown(), 7);
  EXPECT_EQ(sp.CursorColShown(), 9);
  EXPECT_EQ(Door.CurrentAttr, attr);
  EXPECT_EQ(sp.Sent(), "");
}

TEST_F(VideoRectTest, EmptyStringWritesNothing) {
  const uint32_t before = Video().generation;
  WriteVideoString("", 1, 1, 0x4F, 0, 0);
  EXPECT_EQ(Video().generation, before);
  EXPECT_EQ(Cell(1, 1), 0x0720);
}

// The snow-free copy waits for the status port; a port that never toggles
// must slow it down, not hang it, and the cells still arrive.
TEST_F(VideoRectTest, RetraceWaitEndsWhenTheStatusPortIsStuck) {
  for (bool stuck : {false, true}) {
    ResetVideo();
    sp.SetStatusPortStuck(stuck);
    WriteVideoString("snow", 5, 1, 0x0E, 0, 0);
    EXPECT_EQ(sp.Row(5).substr(0, 4), "snow");
    CellBuffer buffer;
    SaveVideoRect(buffer, 5, 1, 5, 4, 0, 0);
    ASSERT_EQ(buffer.size(), 4u);
    RestoreVideoRect(buffer, 6, 1, 6, 4, 0, 0);
    EXPECT_EQ(sp.Row(6).substr(0, 4), "snow");
    EXPECT_EQ(sp.Attr(6, 4), 0x0E);
  }
}

// Rectangles and strings that reach past video memory lose the cells out
// there and touch nothing else (the sanitizer build checks the rest).
TEST_F(VideoRectTest, AccessesOffVideoMemoryAreDropped) {
  WriteVideoString(std::string(300, 'x'), 25, 1, 0x07, 7, 1);  // end of the last page
  EXPECT_EQ(RawCell(VideoRam::kSize - 2), 0x0778);
  WriteVideoString("neg", 0, 0, 0x07, 0, 1);                    // before the buffer
  EXPECT_EQ(Cell(1, 1), 0x0720);

  CellBuffer buffer;
  SaveVideoRect(buffer, 0, 1, 1, 80, 0, 1);  // row 0 lies before video memory
  ASSERT_EQ(buffer.size(), 160u);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[80], 0x0720);
  RestoreVideoRect(CellBuffer(2000, 0x0741), 20, 1, 44, 80, 7, 1);  // past the end

  CellBuffer untouched{1, 2};
  SaveVideoRect(untouched, 5, 5, 4, 10, 0, 1);  // bottom above top: nothing
  EXPECT_EQ(untouched, (CellBuffer{1, 2}));
}

}  // namespace
}  // namespace vantra::test
