// ANSI music on the wire and on the speaker.
#include "fixture.h"
#include "terminal/music_player.h"

namespace vantra::test {
namespace {

class MusicTest : public DoorTest {};

TEST_F(MusicTest, ATuneGoesOutAsAnsiMusicAndPlaysLocallyWithoutDrawing) {
  const std::string tune = "T120L16O2>C8D8E8<B-8A#8";
  for (int16_t mode : {kGraphicsAnsi, kGraphicsAvatar}) {
    sp.Reset();
    ResetDoorState();
    StartRemoteScreen(mode);
    PlayAnsiMusic(tune);
    EXPECT_EQ(sp.Sent(), "\x1b[MF" + tune + "\x0e") << mode;
    std::vector<Note> expected = ParseMusic(tune);
    ASSERT_EQ(sp.Tones().size(), expected.size()) << mode;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(sp.Tones()[i].freq_hz, expected[i].freq_hz) << i;
      EXPECT_DOUBLE_EQ(sp.Tones()[i].milliseconds, expected[i].milliseconds) << i;
    }
    EXPECT_EQ(sp.RowTrim(1), "") << "a tune is drawn nowhere";
  }
}

TEST_F(MusicTest, AUtf8CallerGetsNoMusicWhileTheSpeakerStillPlaysIt) {
  // ESC[M is Delete Line on the VT-style terminal a UTF-8 caller uses, and
  // the notes would be printed. An AVATAR caller is CP437 whatever the
  // setting, so the music still goes to one.
  const std::string tune = "T120O3CDE";
  for (int16_t mode : {kGraphicsAnsi, kGraphicsAvatar}) {
    sp.Reset();
    ResetDoorState();
    StartRemoteScreen(mode);
    Door.CallerCharset = kCharsetUtf8;
    PrintAt(3, 1, "kept", 7, 0);
    sp.ClearSent();
    PlayAnsiMusic(tune);
    EXPECT_EQ(sp.Sent(), mode == 1 ? "" : "\x1b[MF" + tune + "\x0e") << mode;
    EXPECT_EQ(sp.Tones().size(), ParseMusic(tune).size()) << mode;
    EXPECT_EQ(sp.RowTrim(3), "kept") << mode;
  }
}

TEST_F(MusicTest, PlainTextSendsAndPlaysNothing) {
  StartRemoteScreen(kGraphicsPlain);
  PlayAnsiMusic("T120O3CDE");
  EXPECT_EQ(sp.Sent(), "");
  EXPECT_TRUE(sp.Tones().empty());
}

}  // namespace
}  // namespace vantra::test
