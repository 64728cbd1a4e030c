// Every table's messages in the words the handheld used, irregular as they
// are: a load's range check with one bar in the host log and destroy's with
// two, the object named differently by the two, the grids' load calling
// itself CREATEINDEX, the music volume speaking of a sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_fixture.h"

namespace zub {
namespace {

// Adds nothing to HostFixture, which supplies Run, ClearLog and the log the test compares; the
// name only groups the test. GoogleTest builds a new fixture object for each test, so a test added
// here does not inherit what the rows below leave behind.
class TableMessages : public testing::HostFixture {};

// The rows share one host and run in order, so they cannot be shuffled freely. loadsound(7) grows
// the sound table from 0 to 8, which is why soundvolume(3) logs no growth. createimage(1, 0, 0)
// fails but leaves room for two images, so createimage(0, 8, 8) is silent, and that image then
// serves the font and grid rows. creategrid(9) likewise makes room before creategrid(1).
TEST_F(TableMessages, EachTableSpeaksInItsOwnWords) {
  struct Case {
    // Run as a script of its own and also used to name the row when it fails.
    const char* lua;
    // Compared whole, so order and count matter as much as wording: an extra line fails the row,
    // and an empty list demands silence.
    std::vector<std::string> log;  // exactly what the call writes
  };
  // An index is valid from 0 to MAX - 1, so 500 is refused with MAX 500, and so is -1. A table
  // grows to the index plus one: slot 7 gives FROM 0 TO 8. Usually a message appears twice, first
  // as SYS, then as HOST with level 0 for ERR or 3 for INF. The missing surface messages of
  // loadgfxfont and creategrid appear as HOST only. The bars do not follow a single rule:
  // imagewidth has two where imageheight and imagecolor have one, so copy them exactly.
  const Case cases[] = {
      // Sounds and musics.
      {"loadsound(500, 'a')", {"SYS LOADSOUND: OUTBOUND SOUND INDEX 500 - MAX: 500",
                               "HOST 0 ERR|LOADSOUND: OUTBOUND SOUND INDEX 500 - MAX: 500"}},
      {"destroysound(500)", {"SYS DESTROYSOUND: OUTBOUND SOUNDS INDEX 500 - MAX: 500",
                             "HOST 0 ERR||DESTROYSOUND: OUTBOUND SOUNDS INDEX 500 - MAX: 500"}},
      {"loadsound(7, 'missing')", {"SYS REALLOCATE SOUNDS FROM 0 TO 8", "HOST 3 INF||REALLOCATE SOUNDS FROM 0 TO 8",
                                   "SYS CANNOT LOAD SOUND 7", "HOST 0 ERR||CANNOT LOAD SOUND 7"}},
      {"soundvolume(3, 10)", {"SYS TRYING TO SOUNDVOLUME A SOUND NOT LOADED! 3",
                              "HOST 0 ERR||TRYING TO SOUNDVOLUME A SOUND NOT LOADED! 3"}},
      {"loadmusic(50, 'a')", {"SYS LOADMUSIC: OUTBOUND MUSIC INDEX 50 - MAX: 50",
                              "HOST 0 ERR|LOADMUSIC: OUTBOUND MUSIC INDEX 50 - MAX: 50"}},
      {"destroymusic(-1)", {"SYS DESTROYMUSIC: OUTBOUND MUSIC INDEX -1 - MAX: 50",
                            "HOST 0 ERR||DESTROYMUSIC: OUTBOUND MUSIC INDEX -1 - MAX: 50"}},
      {"loadmusic(3, 'missing')", {"SYS REALLOCATE MUSICS FROM 0 TO 4", "HOST 3 INF||REALLOCATE MUSICS FROM 0 TO 4",
                                   "SYS CANNOT LOAD MUSIC 3", "HOST 0 ERR||CANNOT LOAD MUSIC 3"}},
      {"musicvolume(3)", {"SYS TRYING TO MUSICVOLUME A SOUND NOT LOADED! 3",
                          "HOST 0 ERR||TRYING TO MUSICVOLUME A SOUND NOT LOADED! 3"}},
      {"pausemusic(2)", {"SYS TRYING TO PAUSE A MUSIC NOT LOADED! 2",
                         "HOST 0 ERR||TRYING TO PAUSE A MUSIC NOT LOADED! 2"}},
      // Images.
      {"loadimage(2000, 'a')", {"SYS LOADIMAGE: OUTBOUND IMAGE INDEX 2000 - MAX: 2000",
                                "HOST 0 ERR|LOADIMAGE: OUTBOUND IMAGE INDEX 2000 - MAX: 2000"}},
      {"createimage(-1, 2, 2)", {"SYS CREATEIMAGE: OUTBOUND IMAGE INDEX -1 - MAX: 2000",
                                 "HOST 0 ERR|CREATEIMAGE: OUTBOUND IMAGE INDEX -1 - MAX: 2000"}},
      {"destroyimage(2000)", {"SYS DESTROYIMAGE: OUTBOUND IMAGE INDEX 2000 - MAX: 2000",
                              "HOST 0 ERR||DESTROYIMAGE: OUTBOUND IMAGE INDEX 2000 - MAX: 2000"}},
      {"createimage(1, 0, 0)", {"SYS REALLOCATE SURFACES FROM 0 TO 2", "HOST 3 INF||REALLOCATE SURFACES FROM 0 TO 2",
                                "SYS UNABLE TO CREATE IMAGES 2 - 1", "HOST 0 ERR||UNABLE TO CREATE IMAGES 2 - 1"}},
      {"imagewidth(4)", {"SYS IMAGEWIDTH: IMAGE INDEX NOT LOADED 4", "HOST 0 ERR||IMAGEWIDTH: IMAGE INDEX NOT LOADED 4"}},
      {"imageheight(4)", {"SYS IMAGEHEIGHT: IMAGE INDEX NOT LOADED 4", "HOST 0 ERR|IMAGEHEIGHT: IMAGE INDEX NOT LOADED 4"}},
      {"imagecolor(7, 0, 0)", {"SYS IMAGECOLOR: IMAGE INDEX NOT LOADED 7",
                               "HOST 0 ERR|IMAGECOLOR: IMAGE INDEX NOT LOADED 7"}},
      {"drawimage(3, 0, 0)", {"SYS TRYING TO DRAW AN IMAGE NOT LOADED! 3",
                              "HOST 0 ERR||TRYING TO DRAW AN IMAGE NOT LOADED! 3"}},
      {"colormask(3, 1, 2, 3)", {"SYS TRYING TO COLORMASK AN IMAGE NOT LOADED! 3",
                                 "HOST 0 ERR||TRYING TO COLORMASK AN IMAGE NOT LOADED! 3"}},
      {"rendertarget(3)", {"SYS TRYING SET RENDER TARGET 3", "HOST 0 ERR||TRYING SET RENDER TARGET 3"}},
      // Bitmap fonts, cut from image 0.
      {"createimage(0, 8, 8)", {}},
      {"loadgfxfont(15, 0, 'a', 1)", {"SYS LOADGFXFONT: OUTBOUND FONT INDEX 15 - MAX: 15",
                                      "HOST 0 ERR|LOADGFXFONT: OUTBOUND FONT INDEX 15 - MAX: 15"}},
      {"destroygfxfont(15)", {"SYS DESTROYGFXFONT: OUTBOUND FONT INDEX 15 - MAX: 15",
                              "HOST 0 ERR||DESTROYGFXFONT: OUTBOUND FONT INDEX 15 - MAX: 15"}},
      {"loadgfxfont(1, 9, 'a', 1)", {"HOST 0 ERR||LoadGfxFont surface 9 not exists!"}},
      {"gfxtextwidth(2, 'a')", {"SYS TRYING TO GETWIDTH FROM A GFXFONT NOT LOADED! 2",
                                "HOST 0 ERR||TRYING TO GETWIDTH FROM A GFXFONT NOT LOADED! 2"}},
      {"drawgfxtext(2, 0, 0, 'a')", {"SYS TRYING TO DRAW A GFXFONT NOT LOADED! 2",
                                     "HOST 0 ERR||TRYING TO DRAW A GFXFONT NOT LOADED! 2"}},
      // Grids.
      {"creategrid(10, 0, 1, 1, 8, 8)", {"SYS CREATEINDEX: OUTBOUND GRID INDEX 10 - MAX: 10",
                                         "HOST 0 ERR|CREATEINDEX: OUTBOUND GRID INDEX 10 - MAX: 10"}},
      {"destroygrid(10)", {"SYS DESTROYGRID: OUTBOUND GRIDS INDEX 10 - MAX: 10",
                           "HOST 0 ERR||DESTROYGRID: OUTBOUND GRIDS INDEX 10 - MAX: 10"}},
      {"creategrid(9, 0, 1, 1, 8, 8)", {"SYS REALLOCATE GAMEGRIDS FROM 0 TO 10",
                                        "HOST 3 INF||REALLOCATE GAMEGRIDS FROM 0 TO 10",
                                        "SYS CREATED GAMEGRID 9 - 1, 1", "HOST 3 INF||CREATED GAMEGRID 9 - 1, 1"}},
      {"creategrid(1, 9, 1, 1, 8, 8)", {"HOST 0 ERR||GameGrid surface 9 not exists!"}},
      {"gridcell(5, 0, 0)", {"SYS GAMEGRID INDEX 5 NOT EXISTS!", "HOST 0 ERR||GAMEGRID INDEX 5 NOT EXISTS!"}},
      // Plug-ins.
      {"loadlibrary(5, 'a')", {"SYS LOADLIBRARY: OUTBOUND LIBRARY INDEX 5 - MAX: 5",
                               "HOST 0 ERR|LOADLIBRARY: OUTBOUND LIBRARY INDEX 5 - MAX: 5"}},
      {"freelibrary(5)", {"SYS FREELIBRARY: OUTBOUND LIB INDEX 5 - MAX: 5",
                          "HOST 0 ERR||FREELIBRARY: OUTBOUND LIB INDEX 5 - MAX: 5"}},
      {"loadlibrary(1, 'none')", {"SYS REALLOCATE LIBS FROM 0 TO 2", "HOST 3 INF||REALLOCATE LIBS FROM 0 TO 2",
                                  "SYS CANNOT LOAD LIB 1 - none", "HOST 0 ERR||CANNOT LOAD LIB 1 - none"}},
      {"execlibrary(1, 'f')", {"SYS EXECLIBRARY: LIBRARY 1 NOT LOADED!",
                               "HOST 0 ERR||EXECLIBRARY: LIBRARY 1 NOT LOADED!"}},
  };
  for (const Case& c : cases) {
    // Drops the lines of the row before, while the host keeps its tables, so each row answers only
    // for its own call.
    ClearLog();
    // Most of these calls are refused or fail, and what they return is not looked at; the log
    // alone decides.
    Run(c.lua);
    // EXPECT lets the remaining rows run after a mismatch. As later rows build on earlier ones,
    // one broken row can bring down others, so start from the first failure. The Lua text is added
    // because every row fails at this same line.
    EXPECT_EQ(log, c.log) << c.lua;
  }
}

}  // namespace
}  // namespace zub
