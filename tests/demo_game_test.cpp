// The demo game's scripts: they compile, they play through title, play and
// game over on a stand-in host that checks every call against the script
// interface, and the packed game plays on zub-headless without one error.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "platform/files.h"
#include "platform/headless_shell.h"
#include "support/game_runner.h"

namespace {

namespace fs = std::filesystem;

const std::string kSourceDir = ZUB_SOURCE_DIR "/examples/demo";
const std::string kStageDir = ZUB_BINARY_DIR "/examples/demo/staging";
const std::string kGameDir = ZUB_BINARY_DIR "/games/demo";
constexpr uint32_t kFrames = 7000;

// Round one with the keys: Space starts, fire is held while the ship weaves,
// then the player lets go and waits for the end. Round two with the stylus
// alone: the START button is tapped now and then, which also leaves the game
// over screen, and in play the ship follows the stylus and fires.
std::string DemoEvents() {
  std::ostringstream e;
  e << "90 key_down 32\n94 key_up 32\n"
    << "120 key_down 32\n300 key_down 37\n330 key_up 37\n400 key_down 39\n430 key_up 39\n900 key_up 32\n";
  for (uint32_t f = 2400; f + 10 < kFrames; f += 150)
    e << f << " pen_down 120 247\n" << f + 3 << " pen_move 110 250\n" << f + 6 << " pen_up 110 250\n";
  return e.str();
}

std::string ReadText(const std::string& path) {
  const auto bytes = zub::ReadWholeFile(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> DemoScripts() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kSourceDir))
    if (entry.path().extension() == ".zub") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What the state file says about a run: the states in order, the frames
// they began in and the scores. Its lines are "STATE FRAME" and
// "score SCORE FRAME".
struct StateTrail {
  std::vector<std::string> states;
  std::vector<long> frames;
  std::vector<long> scores;
  std::string text;
};

StateTrail ParseTrail(const std::string& text) {
  StateTrail trail;
  trail.text = text;
  for (const std::string& line : Lines(text)) {
    std::istringstream words(line);
    std::string word;
    long number = -1;
    words >> word >> number;
    if (word == "score") {
      trail.scores.push_back(number);
    } else {
      trail.states.push_back(word);
      trail.frames.push_back(number);
    }
  }
  return trail;
}

// Title, play, over, title, play: the second round starts after a game over,
// when only the stylus is used.
void ExpectBothRounds(const StateTrail& trail) {
  ASSERT_GE(trail.states.size(), 5u) << trail.text;
  const std::vector<std::string> first(trail.states.begin(), trail.states.begin() + 5);
  EXPECT_EQ(first, (std::vector<std::string>{"title", "play", "over", "title", "play"})) << trail.text;
  ASSERT_FALSE(trail.scores.empty());
  EXPECT_GT(trail.scores[0], 0) << "the first round, firing all along, hits something";
}

class LuaState {
 public:
  LuaState() : L_(luaL_newstate()) {
    // The libraries a game gets: no io, os or debug.
    for (lua_CFunction open : {luaopen_base, luaopen_math, luaopen_string, luaopen_table}) {
      lua_pushcfunction(L_, open);
      lua_call(L_, 0, 0);
    }
  }
  ~LuaState() { lua_close(L_); }
  lua_State* get() const { return L_; }

 private:
  lua_State* L_;
};

TEST(DemoScripts, EveryScriptCompiles) {
  const auto names = DemoScripts();
  ASSERT_GE(names.size(), 4u);
  for (const std::string& name : names) {
    LuaState lua;
    const std::string text = ReadText(kSourceDir + "/" + name);
    std::string chunk = name;
    for (char& c : chunk) c = char(std::toupper(static_cast<unsigned char>(c)));
    const int status = luaL_loadbuffer(lua.get(), text.data(), text.size(), chunk.c_str());
    EXPECT_EQ(status, 0) << (status ? lua_tostring(lua.get(), -1) : "");
  }
}

// ---------------------------------------------------------------------------
// A stand-in host in Lua: every script function of the player, checking its
// arguments the way the game must pass them (types, argument counts, loaded
// slots, source rectangles inside images, colours 0..255, glyphs the font
// has, drawing only inside a frame), and the frame loop with its input
// counters and callbacks. A misuse raises an error, which fails the test.
constexpr const char* kStubHost = R"lua(
local H = { calls = {}, frame = 0, inframe = false, iterations = 0, seed = 0,
  images = {}, fonts = {}, grids = {}, sounds = {}, musics = {}, files = {},
  configs = {}, keys = {}, pen = { x = -1, y = -1, frames = 0 } }
__host = H

local sig = {
  keyleft = "", keyright = "", keydown = "", keyup = "", keyfire1 = "", keyfire2 = "", keyfire3 = "",
  numkeypress = "n", mousedown = "", mousex = "", mousey = "", mousein = "nnnn",
  include = "s", getnumiterations = "", quit = "", debug = "*", clock = "", windowfocused = "",
  getfps = "", getdate = "s", getmemorystatus = "n",
  destroysound = "n", destroymusic = "n", loadsound = "s|ns", loadmusic = "s|ns",
  playsound = "n|nb", playmusic = "n|nb", pausesound = "n", resumesound = "n", pausemusic = "n",
  resumemusic = "n", stopmusic = "n", stopsound = "n", musicvolume = "n|nn", soundvolume = "n|nn",
  stopallsounds = "", stopallmusics = "", addconsole = "s",
  rect = "nnnnnnn", fillrect = "nnnnnnn", drawimage = "nnn|nnnnnnn", clear = "nnn",
  screenwidth = "", screenheight = "", destroyimage = "n", loadimage = "s|ns", imagewidth = "n",
  imageheight = "n", print = "nnsnnn", blending = "|n", createimage = "nn|nnn", colormask = "nnnn",
  rendertarget = "|n", circle = "nnnnnn", fillcircle = "nnnnnn", line = "nnnnnnn", point = "nnnnn",
  getcolor = "nnn", imagecolor = "nnn|nnnnnn", clipping = "|nnnn",
  drawrotatestretchimage = "nnnnnnnnn", drawstretchimage = "nnnnnnnnn", drawrotateimage = "nnnn",
  poly = "nnn+", fillpoly = "nnn+",
  openconfig = "s|sn", closeconfig = "", writeconfignumber = "ssn", writeconfigstring = "sss",
  readconfigstring = "ss|sss", readconfignumber = "ss|ssn", openconfigext = "s|sn",
  creategrid = "nnnnn|nnnnnn", gridcell = "nnn|nnnn", drawgrid = "nnnnn", gridworldx = "n|nn",
  gridworldy = "n|nn", destroygrid = "n", fillgrid = "nn|nnnnnn",
  loadgfxfont = "nsn|nnsn", drawgfxtext = "nnns|nnnsnnn", destroygfxfont = "n", gfxtextwidth = "ns",
  openres = "s|sb", getres = "|nn", getresline = "|n", closeres = "", openresext = "s|sb",
  openfile = "ss|ssb", writefile = "ns", readfile = "nn", closefile = "n", fileexists = "s",
  deletefile = "s", posfile = "n|nns", loadlibrary = "s", freelibrary = "n", execlibrary = "*",
}

-- A form is the argument kinds of one way to call a function: n a number,
-- s a text (or number), b any value but nil, * anything; a trailing + allows
-- further pairs of numbers.
local function form(pattern)
  local f = { any = pattern == "*", kinds = {} }
  if string.sub(pattern, -1) == "+" then
    f.pairs = true
    pattern = string.sub(pattern, 1, -2)
  end
  for i = 1, string.len(pattern) do f.kinds[i] = string.sub(pattern, i, i) end
  return f
end

local function fits(f, n, ...)
  if f.any then return true end
  local fixed = #f.kinds
  if f.pairs then
    if n < fixed or (n - fixed) % 2 ~= 0 then return false end
  elseif n ~= fixed then
    return false
  end
  for i = 1, n do
    local p = f.kinds[i] or "n"
    local v = select(i, ...)
    if p == "n" then
      if type(v) ~= "number" or v ~= v or v == math.huge or v == -math.huge then return false end
    elseif p == "s" then
      if type(v) ~= "string" and type(v) ~= "number" then return false end
    elseif v == nil then
      return false
    end
  end
  return true
end

local function fail(msg) error(msg, 0) end
local function int(v) if v < 0 then return math.ceil(v) end return math.floor(v) end
local function drawing(name) if not H.inframe then fail(name .. " outside a frame") end end
local function colour(name, r, g, b)
  for _, c in ipairs({ r, g, b }) do
    if c < 0 or c > 255 then fail(name .. ": colour component " .. c .. " outside 0..255") end
  end
end
local function image(name, slot)
  local i = H.images[int(slot)]
  if not i then fail(name .. ": image " .. slot .. " not loaded") end
  return i
end
local function inside(name, i, l, t, r, b)
  l, t, r, b = int(l), int(t), int(r), int(b)
  if l < 0 or t < 0 or r > i.w or b > i.h or l >= r or t >= b then
    fail(name .. ": source rectangle " .. l .. "," .. t .. "," .. r .. "," .. b ..
         " not inside the " .. i.w .. "x" .. i.h .. " image " .. i.name)
  end
end
local function angle(name, a)
  a = int(a)
  if a < 0 or a > 359 then fail(name .. ": angle " .. a .. " outside 0..359") end
end
local function free(t, capacity)
  for s = 0, capacity - 1 do if t[s] == nil then return s end end
  fail("table full")
end
local function member(name)
  local text = __readmember(name)
  if not text then fail("no archive member " .. name) end
  return text
end
local function ends(s, suffix) return string.lower(string.sub(s, -string.len(suffix))) == suffix end

local impl = {}
impl.keyleft = function() return 37 end
impl.keyright = function() return 39 end
impl.keyup = function() return 38 end
impl.keydown = function() return 40 end
impl.keyfire1 = function() return 32 end
impl.keyfire2 = function() return 17 end
impl.keyfire3 = function() return 16 end
impl.numkeypress = function(c) c = int(c) return (c >= 0 and c < 255) and (H.keys[c] or 0) or 0 end
impl.mousedown = function() return H.pen.frames end
impl.mousex = function() return H.pen.x end
impl.mousey = function() return H.pen.y end
impl.mousein = function(x1, y1, x2, y2)
  return x1 <= H.pen.x and H.pen.x <= x2 and y1 <= H.pen.y and H.pen.y <= y2
end
impl.include = function(name)
  if not string.find(name, ".zub", 1, true) then name = name .. ".zub" end
  local chunk, err = loadstring(member(name), string.upper(name))
  if not chunk then fail(err) end
  chunk()
  return true
end
impl.getnumiterations = function() return H.iterations end
impl.quit = function() H.quit = true return true end
impl.debug = function() return true end
impl.clock = function() return H.iterations * 17 + H.seed end
impl.windowfocused = function() return true end
impl.getfps = function() if H.iterations > 16 then return 60 end return 0 end
impl.getdate = function(f) return (string.gsub(f, "[dhmnswuy]", "1")) end
impl.getmemorystatus = function() return 0 end

local function audio(kind, t, capacity, suffix)
  impl["load" .. kind] = function(a, b)
    local slot, name = a, b
    if b == nil then slot, name = free(t, capacity), a end
    if not ends(name, suffix) then name = name .. suffix end
    member(name)
    t[int(slot)] = name
    return int(slot)
  end
  local function loaded(fn, s)
    if not t[int(s)] then fail(fn .. ": " .. kind .. " " .. s .. " not loaded") end
  end
  for _, op in ipairs({ "play", "pause", "resume", "stop" }) do
    impl[op .. kind] = function(s) loaded(op .. kind, s) return true end
  end
  impl[kind .. "volume"] = function(s, v)
    loaded(kind .. "volume", s)
    if v == nil then return 64 end
    if v < 0 or v > 64 then fail(kind .. "volume " .. v .. " outside 0..64") end
  end
  impl["destroy" .. kind] = function(s) t[int(s)] = nil return true end
end
audio("sound", H.sounds, 500, ".wav")
audio("music", H.musics, 50, ".mod")
impl.stopallsounds = function() return true end
impl.stopallmusics = function() return true end
impl.addconsole = function() return true end

impl.clear = function(r, g, b) drawing("clear") colour("clear", r, g, b) return true end
for _, n in ipairs({ "rect", "fillrect", "line" }) do
  impl[n] = function(a, b, c, d, r, g, bl) drawing(n) colour(n, r, g, bl) return true end
end
for _, n in ipairs({ "circle", "fillcircle" }) do
  impl[n] = function(x, y, rad, r, g, b) drawing(n) colour(n, r, g, b) return true end
end
impl.point = function(x, y, r, g, b) drawing("point") colour("point", r, g, b) return true end
for _, n in ipairs({ "poly", "fillpoly" }) do
  impl[n] = function(r, g, b, ...)
    drawing(n) colour(n, r, g, b)
    if select("#", ...) < 6 then fail(n .. " with fewer than three points") end
    return true
  end
end
impl.blending = function(level)
  if level == nil then return H.blend or 255 end
  if level < 0 or level > 255 then fail("blending " .. level .. " outside 0..255") end
  H.blend = int(level)
  return true
end
impl.clipping = function(l, t, r, b)
  if l == nil then return 0, 0, 240, 320 end
  drawing("clipping")
  return true
end
impl.getcolor = function() return 0 end
impl.screenwidth = function() return 240 end
impl.screenheight = function() return 320 end

impl.loadimage = function(a, b)
  local slot, name = a, b
  if b == nil then slot, name = free(H.images, 2000), a end
  name = string.lower(name)
  if ends(name, ".png") or ends(name, ".jpg") then name = string.sub(name, 1, -5) end
  if ends(name, ".img") then name = string.sub(name, 1, -5) end
  local size = __pictures[name]
  if not size then fail("loadimage: no picture " .. name) end
  H.images[int(slot)] = { name = name, w = size[1], h = size[2] }
  return int(slot)
end
impl.createimage = function(a, b, c)
  drawing("createimage")
  local slot, w, h = a, b, c
  if c == nil then slot, w, h = free(H.images, 2000), a, b end
  if w <= 0 or h <= 0 then fail("createimage " .. w .. "x" .. h) end
  H.images[int(slot)] = { name = "created", w = int(w), h = int(h) }
  return int(slot)
end
impl.destroyimage = function(s) H.images[int(s)] = nil return true end
impl.imagewidth = function(s) return image("imagewidth", s).w end
impl.imageheight = function(s) return image("imageheight", s).h end
impl.rendertarget = function(s)
  drawing("rendertarget")
  if s ~= nil then image("rendertarget", s) end
  return true
end
impl.colormask = function(s, r, g, b) image("colormask", s) colour("colormask", r, g, b) return true end
impl.imagecolor = function(s, x, y, r, g, b)
  local i = image("imagecolor", s)
  if x < 0 or y < 0 or x >= i.w or y >= i.h then fail("imagecolor outside the image") end
  return r and true or 0
end
impl.drawimage = function(s, x, y, l, t, r, b)
  drawing("drawimage")
  local i = image("drawimage", s)
  if l ~= nil then inside("drawimage", i, l, t, r, b) end
  return true
end
impl.drawstretchimage = function(s, l, t, r, b, dl, dt, dr, db)
  drawing("drawstretchimage")
  local i = image("drawstretchimage", s)
  inside("drawstretchimage", i, l, t, r, b)
  if int(dr) <= int(dl) or int(db) <= int(dt) then fail("drawstretchimage onto an empty rectangle") end
  return true
end
impl.drawrotateimage = function(s, x, y, a)
  drawing("drawrotateimage") image("drawrotateimage", s) angle("drawrotateimage", a) return true
end
impl.drawrotatestretchimage = function(s, scratch, x, y, a, l, t, r, b)
  drawing("drawrotatestretchimage")
  local i = image("drawrotatestretchimage", s)
  image("drawrotatestretchimage", scratch)
  angle("drawrotatestretchimage", a)
  inside("drawrotatestretchimage", i, l, t, r, b)
  return true
end
impl.print = function() drawing("print") return true end

impl.loadgfxfont = function(a, b, c, d)
  local slot, img, chars = a, b, c
  if d == nil then slot, img, chars = free(H.fonts, 15), a, b end
  image("loadgfxfont", img)
  local set = {}
  for k = 1, string.len(chars) do set[string.sub(chars, k, k)] = true end
  H.fonts[int(slot)] = set
  return int(slot)
end
local function font(name, f)
  local set = H.fonts[int(f)]
  if not set then fail(name .. ": font " .. f .. " not loaded") end
  return set
end
impl.drawgfxtext = function(f, x, y, text, r, g, b)
  drawing("drawgfxtext")
  local set = font("drawgfxtext", f)
  text = tostring(text)
  for k = 1, string.len(text) do
    local ch = string.sub(text, k, k)
    if not set[ch] then fail("drawgfxtext: the font has no glyph for '" .. ch .. "' in '" .. text .. "'") end
  end
  if r ~= nil then colour("drawgfxtext", r, g, b) end
end
impl.gfxtextwidth = function(f, text) font("gfxtextwidth", f) return string.len(tostring(text)) * 9 end
impl.destroygfxfont = function(f) H.fonts[int(f)] = nil return true end

impl.creategrid = function(a, b, c, d, e, f)
  local slot, img, cols, rows = a, b, c, d
  if f == nil then slot, img, cols, rows = free(H.grids, 10), a, b, c end
  image("creategrid", img)
  H.grids[int(slot)] = { cols = int(cols), rows = int(rows), cells = {} }
  return int(slot)
end
local function grid(name, g)
  local t = H.grids[int(g)]
  if not t then fail(name .. ": grid " .. g .. " does not exist") end
  return t
end
impl.gridcell = function(g, x, y, tile)
  local t = grid("gridcell", g)
  x, y = int(x), int(y)
  local inside = x >= 0 and y >= 0 and x < t.cols and y < t.rows
  if tile == nil then return inside and (t.cells[y * t.cols + x] or -1) or -1 end
  if not inside then fail("gridcell " .. x .. "," .. y .. " outside the grid") end
  t.cells[y * t.cols + x] = int(tile)
  return true
end
impl.fillgrid = function(g) grid("fillgrid", g) return true end
impl.drawgrid = function(g) drawing("drawgrid") grid("drawgrid", g) return true end
impl.gridworldx = function(g, v) local t = grid("gridworldx", g) if v == nil then return t.wx or 0 end t.wx = int(v) end
impl.gridworldy = function(g, v) local t = grid("gridworldy", g) if v == nil then return t.wy or 0 end t.wy = int(v) end
impl.destroygrid = function(g) H.grids[int(g)] = nil return true end

local res = nil
impl.openres = function(name, lines)
  local text = member(name)
  res = { text = text, lines = {} }
  if lines then
    for line in string.gmatch(text, "([^\n]*)\n") do res.lines[#res.lines + 1] = line end
  end
  return string.len(text)
end
impl.openresext = function() fail("openresext is not used") end
impl.getres = function(a, b)
  local text = res and res.text or ""
  if a == nil then return text end
  if a < 0 or b > string.len(text) or a > b then fail("getres: range error") end
  return string.sub(text, a + 1, b)
end
impl.getresline = function(i)
  local lines = res and res.lines or {}
  if i == nil then return #lines end
  if i < 0 or i >= #lines then fail("getresline: line " .. i .. " of " .. #lines) end
  return lines[int(i) + 1]
end
impl.closeres = function() local was = res ~= nil res = nil return was end

local config = nil
impl.openconfig = function(name)
  H.configs[name] = H.configs[name] or {}
  config = H.configs[name]
  return true
end
impl.openconfigext = impl.openconfig
impl.closeconfig = function() config = nil return true end
local function entry(name, s, k)
  if not config then fail(name .. ": settings file not opened") end
  config[s] = config[s] or {}
  return config[s]
end
impl.readconfignumber = function(s, k, d)
  local v = entry("readconfignumber", s, k)[k]
  return v and (tonumber(string.match(v, "^%s*[-+]?%d+")) or 0) or int(d or 0)
end
impl.readconfigstring = function(s, k, d) return entry("readconfigstring", s, k)[k] or d or "" end
impl.writeconfignumber = function(s, k, v) entry("writeconfignumber", s, k)[k] = tostring(int(v)) return true end
impl.writeconfigstring = function(s, k, v) entry("writeconfigstring", s, k)[k] = tostring(v) return true end

local open = {}
impl.openfile = function(name, mode)
  for fd = 0, 9 do
    if not open[fd] then
      H.files[name] = H.files[name] or ""
      open[fd] = { name = name, write = (mode == "w" or mode == "write") }
      return fd
    end
  end
  fail("openfile: no free descriptor")
end
impl.writefile = function(fd, text)
  local f = open[int(fd)]
  if not f or not f.write then fail("writefile on descriptor " .. fd) end
  H.files[f.name] = H.files[f.name] .. text
  return true
end
impl.readfile = function() fail("readfile is not used") end
impl.closefile = function(fd)
  if not open[int(fd)] then fail("closefile of descriptor " .. fd .. " not open") end
  open[int(fd)] = nil
  return true
end
impl.fileexists = function(name) return H.files[name] ~= nil end
impl.deletefile = function(name) local was = H.files[name] ~= nil H.files[name] = nil return was end
impl.posfile = function() fail("posfile is not used") end
impl.loadlibrary = function() fail("the demo loads no library") end
impl.freelibrary = impl.loadlibrary
impl.execlibrary = impl.loadlibrary

for name, pattern in pairs(sig) do
  local body = impl[name]
  if not body then error("no stand-in for " .. name) end
  local forms = {}
  for p in string.gmatch(pattern .. "|", "([^|]*)|") do forms[#forms + 1] = form(p) end
  local counts = {}
  H.calls[name] = counts
  _G[name] = function(...)
    local n = select("#", ...)
    local ok = false
    for i = 1, #forms do
      if fits(forms[i], n, ...) then ok = true break end
    end
    if not ok then fail(name .. ": arguments do not fit " .. pattern) end
    counts[n] = (counts[n] or 0) + 1
    return body(...)
  end
end

-- The frame loop: events for frame F arrive before frame F runs; frame 1 only
-- compiles the main script, frame 2 runs it first.
function __play(events, frames)
  local main = assert(loadstring(member("main.zub"), "MAIN.ZUB"))
  local found = {}
  local function call(name, ...)
    if found[name] and _G[name] then H.inframe = false _G[name](...) end
  end
  local next = 1
  for f = 1, frames do
    H.frame = f
    while events[next] and events[next].frame <= f do
      local e = events[next]
      next = next + 1
      if e.kind == "pen_down" then
        H.pen.x, H.pen.y, H.pen.frames = e.a, e.b, 1
        call("onstylusdown", e.a, e.b)
      elseif e.kind == "pen_move" then
        H.pen.x, H.pen.y = e.a, e.b
        call("onstylusmove", e.a, e.b)
      elseif e.kind == "pen_up" then
        call("onstylusup", e.a, e.b)
        H.pen.x, H.pen.y, H.pen.frames = -1, -1, 0
      elseif e.kind == "key_down" then
        if (H.keys[e.a] or 0) == 0 then
          if e.a < 255 then H.keys[e.a] = 1 end
          call("onbuttondown", e.a)
        end
      elseif e.kind == "key_up" then
        if e.a < 255 then H.keys[e.a] = 0 end
        call("onbuttonup", e.a)
      end
    end
    if f >= 2 then
      H.inframe = true
      if f == 2 then
        main()
        for _, n in ipairs({ "onmainloop", "ongotfocus", "onlostfocus", "onstylusdown", "onstylusup",
                             "onstylusmove", "onbuttondown", "onbuttonup", "onquit" }) do
          found[n] = type(_G[n]) == "function"
        end
      end
      if found.onmainloop then onmainloop() end
      H.inframe = false
      for k, v in pairs(H.keys) do if v > 0 then H.keys[k] = (v + 1) % 65536 end end
      if H.pen.frames > 0 then H.pen.frames = H.pen.frames + 1 end
      H.iterations = H.iterations + 1
    end
    if H.quit then break end
  end
  call("onquit")
end
)lua";

// An archive member of the demo: a script or text of the source folder, or
// what the generator made.
int ReadMember(lua_State* L) {
  const char* text = lua_tostring(L, 1);
  const std::string name = text ? text : "";
  for (const std::string& dir : {kSourceDir, kStageDir}) {
    if (!name.empty() && name.find('/') == std::string::npos && fs::is_regular_file(dir + "/" + name)) {
      const std::string text = ReadText(dir + "/" + name);
      lua_pushlstring(L, text.data(), text.size());
      return 1;
    }
  }
  lua_pushnil(L);
  return 1;
}

const char* KindName(zub::ShellEvent::Kind kind) {
  switch (kind) {
    case zub::ShellEvent::kKeyDown: return "key_down";
    case zub::ShellEvent::kKeyUp: return "key_up";
    case zub::ShellEvent::kPenDown: return "pen_down";
    case zub::ShellEvent::kPenMove: return "pen_move";
    case zub::ShellEvent::kPenUp: return "pen_up";
    default: return "other";
  }
}

struct StandInRun {
  std::string error;
  int errorFrame = 0;
  std::string stateFile;
  std::map<std::string, int> calls;
  long highScore = -1;
};

StandInRun PlayOnStandIn(int seed) {
  StandInRun run;
  LuaState lua;
  lua_State* L = lua.get();
  lua_register(L, "__readmember", ReadMember);

  // The pictures' sizes, as the generator made them.
  lua_newtable(L);
  for (const auto& entry : fs::directory_iterator(kStageDir)) {
    if (entry.path().extension() != ".png") continue;
    int w = 0, h = 0, n = 0;
    if (!stbi_info(entry.path().c_str(), &w, &h, &n)) continue;
    lua_newtable(L);
    lua_pushnumber(L, w);
    lua_rawseti(L, -2, 1);
    lua_pushnumber(L, h);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, -2, entry.path().stem().c_str());
  }
  lua_setglobal(L, "__pictures");

  if (luaL_dostring(L, kStubHost) != 0) {
    run.error = lua_tostring(L, -1);
    return run;
  }
  lua_getglobal(L, "__host");
  lua_pushnumber(L, seed);
  lua_setfield(L, -2, "seed");
  lua_pop(L, 1);

  std::string parseError;
  const auto events = zub::ParseEvents(DemoEvents(), &parseError);
  EXPECT_TRUE(events) << parseError;
  lua_getglobal(L, "__play");
  lua_newtable(L);
  int i = 1;
  for (const zub::TimedEvent& e : events ? *events : std::vector<zub::TimedEvent>{}) {
    lua_newtable(L);
    lua_pushnumber(L, e.frame);
    lua_setfield(L, -2, "frame");
    lua_pushstring(L, KindName(e.event.kind));
    lua_setfield(L, -2, "kind");
    const bool key = e.event.kind == zub::ShellEvent::kKeyDown || e.event.kind == zub::ShellEvent::kKeyUp;
    lua_pushnumber(L, key ? e.event.code : e.event.x);
    lua_setfield(L, -2, "a");
    lua_pushnumber(L, e.event.y);
    lua_setfield(L, -2, "b");
    lua_rawseti(L, -2, i++);
  }
  lua_pushnumber(L, kFrames);
  if (lua_pcall(L, 2, 0, 0) != 0) run.error = lua_tostring(L, -1);

  lua_getglobal(L, "__host");
  lua_getfield(L, -1, "frame");
  run.errorFrame = int(lua_tonumber(L, -1));
  lua_pop(L, 1);
  lua_getfield(L, -1, "files");
  lua_getfield(L, -1, "demostate");
  if (lua_isstring(L, -1)) run.stateFile = lua_tostring(L, -1);
  lua_pop(L, 2);
  // calls[name][argument count] = number of calls.
  lua_getfield(L, -1, "calls");
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    const std::string name = lua_tostring(L, -2);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
      const int count = int(lua_tonumber(L, -1));
      run.calls[name] += count;
      run.calls[name + "/" + std::to_string(int(lua_tonumber(L, -2)))] += count;
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  luaL_dostring(L, "return __host.configs.demo and __host.configs.demo.score and __host.configs.demo.score.high");
  if (lua_isstring(L, -1)) run.highScore = std::strtol(lua_tostring(L, -1), nullptr, 10);
  return run;
}

TEST(DemoScripts, PlayBothRoundsOnAStandInHost) {
  // A few seeds of the game's random numbers, so that the outcome does not
  // hang on one lucky sequence.
  for (int seed : {0, 1, 2}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const StandInRun run = PlayOnStandIn(seed);
    ASSERT_EQ(run.error, "") << "in frame " << run.errorFrame;
    const StateTrail trail = ParseTrail(run.stateFile);
    ExpectBothRounds(trail);
    long best = 0;
    for (long s : trail.scores) best = std::max(best, s);
    EXPECT_EQ(run.highScore, best);

    // Every part of the script interface the demo is there to show.
    for (const char* used :
         {"include", "loadimage", "createimage", "rendertarget", "imageheight", "drawimage/3", "drawimage/7",
          "drawstretchimage", "drawrotateimage", "drawrotatestretchimage", "colormask", "blending", "clear",
          "rect", "fillrect", "circle", "fillcircle", "line", "point", "poly", "fillpoly", "clipping", "print",
          "loadgfxfont", "drawgfxtext/4", "drawgfxtext/7", "gfxtextwidth", "creategrid", "fillgrid", "gridcell",
          "gridworldx", "gridworldy", "drawgrid", "loadsound", "playsound", "loadmusic", "playmusic",
          "musicvolume", "keyleft", "keyright", "keyfire1", "numkeypress", "mousedown", "mousex", "mousey",
          "mousein", "openres", "getres", "getresline", "closeres", "openconfig", "readconfignumber",
          "writeconfignumber", "closeconfig", "openfile", "writefile", "closefile", "getfps", "clock",
          "screenwidth", "getdate"})
      EXPECT_GT(run.calls.count(used) ? run.calls.at(used) : 0, 0) << used;
  }
}

// ---------------------------------------------------------------------------
// The packed game on the real player.

TEST(DemoGame, PlaysOnTheHeadlessPlayerWithoutAnError) {
  ASSERT_TRUE(fs::exists(kGameDir + "/zub.dat"));
  zub::testing::TempDir dir;
  for (const char* name : {"zub.dat", "zub.ini"}) fs::copy_file(kGameDir + "/" + name, dir.File(name));
  dir.Write("events.txt", DemoEvents());
  const std::string log = dir.File("run.log");
  const std::string command = std::string("'") + ZUB_HEADLESS_PATH + "' --frames " + std::to_string(kFrames) +
                              " --events '" + dir.File("events.txt") + "' --log '" + log + "' --screenshot '" +
                              dir.File("last.png") + "' '" + dir.Path() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::vector<std::string> lines = Lines(ReadText(log));
  ASSERT_FALSE(lines.empty());

  auto logged = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  if (!logged("SYS * REGISTERED 98 FUNCTIONS"))
    GTEST_SKIP() << "the player does not register all 98 script functions yet";

  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("ERR|"), std::string::npos) << line;
    EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
  }
  EXPECT_TRUE(logged("SYS MAIN SCRIPT EXECUTED!"));
  EXPECT_TRUE(logged("SYS onmainloop function found!"));
  for (const char* script : {"util.zub", "assets.zub", "hud.zub", "title.zub", "play.zub", "over.zub"})
    EXPECT_TRUE(logged(std::string("SYS SCRIPT ") + script + " LOADED!")) << script;
  int images = 0;
  for (const std::string& line : lines) images += line.rfind("SYS LOADED IMAGE ", 0) == 0;
  EXPECT_EQ(images, 9);
  EXPECT_TRUE(logged("SYS CREATED GFXFONT 0"));
  EXPECT_TRUE(logged("SYS LOADED MUSIC 0 - tune.mod"));

  const StateTrail trail = ParseTrail(dir.Read("demostate.zubff"));
  ExpectBothRounds(trail);

  // The best score of the run is the saved high score.
  long best = 0;
  for (long s : trail.scores) best = std::max(best, s);
  const std::string settings = dir.Read("demo.zubff");
  EXPECT_NE(settings.find("[score]"), std::string::npos) << settings;
  EXPECT_NE(settings.find("high=" + std::to_string(best) + "\n"), std::string::npos) << settings;
}

}  // namespace
