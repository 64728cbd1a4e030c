/*
 * Writes a small archive game and its scripted input to disk for a caller to play. The script
 * makes its images, font, grid, sounds and open files while it loads; from then on onmainloop
 * counts frames and uses the count as its schedule, with periods such as 30, 45, 50 and 200, so
 * that tables change at different moments and now and then together (both sounds start on frame
 * 90). What it reads back goes to the log through say, where a table in another state shows as a
 * differing line.
 */
#include "support/every_table_game.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/image_member.h"
#include "storage/pack_writer.h"
#include "support/audio_fixtures.h"

namespace zub::testing {
namespace {

// A game that keeps every kind of table in motion: loaded and created
// images drawn into, a bitmap font whose image changes, a grid, sounds and a
// music by slot on the mixer's channels, a settings file held open, a data
// file appended to, the resource text, a table keyed by tables, a
// coroutine, a gmatch iterator and math.random.
constexpr const char* kEveryTable = R"(
local frame = 0
local function say(...)
  local parts = {...}
  for i = 1, select('#', ...) do parts[i] = tostring(parts[i]) end
  addconsole(table.concat(parts, ' '))
end
loadimage(0, 'tiles')
createimage(1, 24, 8)
rendertarget(1)
clear(255, 0, 255)
for x = 0, 23 do point(x, 0, 0, 0, 0) end
for x = 0, 23, 8 do point(x, 0, 255, 0, 255) end
fillrect(2, 2, 6, 8, 255, 255, 255) fillrect(10, 2, 14, 8, 200, 0, 0) fillrect(18, 2, 22, 8, 0, 0, 200)
rendertarget()
createimage(2, 32, 32)
colormask(2, 255, 0, 255)
loadgfxfont(0, 1, 'ABC', 1)
creategrid(0, 0, 40, 30, 8, 8)
fillgrid(0, 1)
loadsound(3, 'beep')
loadsound(4, 'blip')
loadmusic(1, 'tune')
openconfig('progress')
local trail = openfile('trail', 'a')
openres('lines.txt', true)
local keyed = {}
for i = 1, 12 do keyed[{}] = i end
local walker = coroutine.wrap(function()
  local n = 0
  while true do n = n + 1 coroutine.yield(n * n) end
end)
local words = string.gmatch('one two three four five six seven eight nine ten', '%a+')
math.randomseed(42)

function onmainloop()
  frame = frame + 1
  rendertarget(2)
  fillcircle(16, 16, frame % 16, (frame * 7) % 256, 40, 200)
  rendertarget()
  clear(frame % 64, 0, 0)
  drawgrid(0, 0, 0, 240, 200)
  gridworldx(0, frame % 80)
  gridcell(0, frame % 40, (frame * 3) % 30, frame % 4)
  drawimage(2, 100, 100)
  imagecolor(0, frame % 8, 0, frame % 256, 0, 0)
  drawgfxtext(0, 10, 210, 'ABCAB', (frame * 5) % 256, 100, 100)
  print(10, 230, 'F' .. frame .. ' ' .. getnumiterations() .. ' ' .. math.random(100), 255, (frame * 11) % 256, 0)
  if frame % 30 == 0 then say('PLAY', playsound(3)) end
  if frame % 45 == 0 then playsound(4, false) soundvolume(4, frame % 64) end
  if frame == 20 then playmusic(1, true) end
  if frame % 100 == 50 then musicvolume(1, 32 + frame % 32) end
  if frame == 600 then stopmusic(1) end
  if frame == 650 then playmusic(1, true) end
  writeconfignumber('run', 'frame', frame)
  if frame % 10 == 0 then writefile(trail, 'f' .. frame .. ';') end
  if frame % 25 == 0 then say('POS', posfile(trail), getresline(frame / 25 % getresline())) end
  if frame % 50 == 0 then
    local order = {}
    for _, v in pairs(keyed) do order[#order + 1] = v end
    say('ORDER', table.concat(order, ','), walker(), words() or '-', collectgarbage('count'), math.random())
    keyed[{}] = frame
  end
  if frame % 200 == 0 then rendertarget(1) point(3, 4, 0, 255, 0) rendertarget() end
  if frame == 700 then closeconfig() openconfig('progress') say('READ', readconfignumber('run', 'frame')) end
  say('F', frame, clock(), numkeypress(keyfire1()), mousex(), mousey(), tostring({}), soundvolume(4), musicvolume(1))
end

function onbuttondown(key) say('DOWN', key, frame) end
function onstylusdown(x, y) say('PEN', x, y, frame) end
)";

}  // namespace

// The directory returned holds the archive alone; the input file lies beside it in `work`, so a
// caller has to pass that path on separately. Both go when `work` is destroyed, which therefore
// has to outlive the run.
std::string EveryTableGame(const TempDir& work) {
  namespace fs = std::filesystem;
  fs::create_directories(work.File("every"));
  auto tiles = Surface::Create(32, 8);
  // No two pixels share a colour: x fills the top five bits, y * 64 lands in the green bits and
  // the 8-pixel tile number times 5 in the blue ones. Pixel (9, 3) is 18432 + 192 + 5 = 18629. The
  // largest sum, at (31, 7), is 63951, so it still fits 16 bits.
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 32; ++x) tiles->Row(y)[x] = static_cast<Color565>(x * 2048 + y * 64 + (x / 8) * 5);
  const std::vector<uint8_t> image = EncodeImageMember(*tiles);
  // The script loads these by name, so renaming one needs the same change in kEveryTable: 'tiles',
  // 'beep', 'blip' and 'tune' stand there without an extension, 'lines.txt' with it. The two waves
  // differ in rate and sample width.
  std::vector<PackMember> members = {Member("main.zub", kEveryTable),
                                     {"tiles.img", image},
                                     {"beep.wav", SineWave(22050, 16, 1, 900, 0.25)},
                                     {"blip.wav", SineWave(11025, 8, 1, 400, 0.6)},
                                     {"tune.mod", BusyModule(4, 7)},
                                     Member("lines.txt", "alpha\nbeta\ngamma\ndelta\n")};
  std::string error;
  const auto bytes = BuildArchive(members, &error);
  EXPECT_TRUE(bytes) << error;
  work.Write("every/zub.dat", *bytes);
  // One event a line, in rising order of the leading number. Key 13 comes up while the pen is
  // still down, so the two overlap from 402 to 410. The script tests its frame count for 650 and
  // 700 too, to restart the music and to reopen the settings.
  work.Write("every-events.txt",
             "30 key_down 32\n34 key_up 32\n200 pen_down 50 60\n203 pen_move 55 66\n206 pen_up 55 66\n"
             "399 key_down 32\n400 key_up 32\n401 key_down 13\n402 pen_down 10 20\n410 key_up 13\n"
             "412 pen_up 10 20\n650 focus_lost\n652 focus_gained\n700 key_down 32\n760 key_up 32\n");
  return work.File("every");
}

}  // namespace zub::testing
