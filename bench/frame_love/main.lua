-- The whole-frame benchmark's scene for LÖVE 11, drawn into a 240 x 320
-- canvas as bench/frame_game draws it: the same tile grid, sprites, text and
-- sounds, moved by the frame number alone.
--
-- params.lua (written by the driver) sets MODE: "time" draws WARM frames,
-- then times FRAMES frames by love.timer and prints "LOVE_MS_PER_FRAME ms";
-- "paced" runs at one frame per 16 ms (the zub game's rate), prints
-- "MARK n" at the frames of MARKS and quits at QUIT_AT. SHOT_AT and
-- SHOT_PATH save the canvas of that frame as a PNG.
require("params")

local SW, SH = 240, 320
local TILE, COLS, ROWS = 16, 15, 64

-- Magenta is the see-through colour of the art; here it becomes alpha 0.
local function keyed(data)
  data:mapPixel(function(_, _, r, g, b, a)
    if r == 1 and g == 0 and b == 1 then return 0, 0, 0, 0 end
    return r, g, b, a
  end)
  return data
end

local function loadImage(name)
  local image = love.graphics.newImage(keyed(love.image.newImageData(name .. ".png")))
  image:setFilter("nearest", "nearest")
  return image
end

-- The font picture has a row of marker runs on top, one per glyph, and the
-- glyphs from row 2 down; an image font wants the glyphs side by side with
-- separator columns.
local function loadFont()
  local source = love.image.newImageData("font.png")
  local runs, start = {}, nil
  for x = 0, source:getWidth() - 1 do
    local r, g, b = source:getPixel(x, 0)
    local marker = not (r == 1 and g == 0 and b == 1)
    if marker and not start then start = x end
    if not marker and start then
      runs[#runs + 1] = { start, x }
      start = nil
    end
  end
  local height = source:getHeight() - 2
  local width = 1
  for _, run in ipairs(runs) do width = width + run[2] - run[1] + 1 end
  local data = love.image.newImageData(width, height)
  data:mapPixel(function() return 1, 1, 0, 1 end)
  local x = 1
  for _, run in ipairs(runs) do
    for sx = run[1], run[2] - 1 do
      for y = 0, height - 1 do
        local r, g, b = source:getPixel(sx, y + 2)
        if r == 1 and g == 0 and b == 1 then
          data:setPixel(x, y, 0, 0, 0, 0)
        else
          data:setPixel(x, y, r, g, b, 1)
        end
      end
      x = x + 1
    end
    x = x + 1
  end
  local font = love.graphics.newImageFont(data, love.filesystem.read("fontchars.txt"), 1)
  font:setFilter("nearest", "nearest")
  return font
end

local img, quads, font, snd, batch, canvas, sprites
local LINES = {}

function love.load()
  img = {}
  for _, name in ipairs({ "ship", "saucer", "spinner", "rock", "boom", "tiles" }) do
    img[name] = loadImage(name)
  end
  quads = { saucer = {}, boom = {}, tiles = {} }
  for i = 0, 3 do quads.saucer[i] = love.graphics.newQuad(i * 16, 0, 16, 16, img.saucer:getDimensions()) end
  for i = 0, 5 do quads.boom[i] = love.graphics.newQuad(i * 24, 0, 24, 24, img.boom:getDimensions()) end
  for i = 0, 7 do quads.tiles[i] = love.graphics.newQuad(i * 16, 0, 16, 16, img.tiles:getDimensions()) end
  font = loadFont()
  snd = {}
  for i, name in ipairs({ "shoot", "boom", "hurt", "start" }) do
    snd[i] = love.audio.newSource(name .. ".wav", "static")
  end
  local music = love.audio.newSource("tune.mod", "stream")
  music:setLooping(true)
  music:play()

  cells = {}
  for y = 0, ROWS - 1 do
    cells[y] = {}
    for x = 0, COLS - 1 do cells[y][x] = (x * 7 + y * 13 + (x * y) % 5) % 8 end
  end
  batch = love.graphics.newSpriteBatch(img.tiles, COLS * (SH / TILE + 1))

  local kinds = {}
  for _ = 1, 60 do kinds[#kinds + 1] = "plain" end
  for _ = 1, 100 do kinds[#kinds + 1] = "blended" end
  for _ = 1, 10 do kinds[#kinds + 1] = "rotated" end
  for _ = 1, 10 do kinds[#kinds + 1] = "stretched" end
  sprites = {}
  for i, kind in ipairs(kinds) do
    sprites[i] = {
      kind = kind,
      x0 = (i * 37) % (SW + 32), y0 = (i * 53) % (SH + 32),
      vx = i % 5 - 2, vy = 1 + i % 3,
      frame = i % 4,
    }
  end

  canvas = love.graphics.newCanvas(SW, SH)
  canvas:setFilter("nearest", "nearest")
end

local function drawGrid(f)
  local top = (f * 2) % (ROWS * TILE - SH)
  local row, offset = math.floor(top / TILE), top % TILE
  batch:clear()
  for y = 0, SH / TILE do
    local cellRow = cells[row + y]
    if cellRow then
      for x = 0, COLS - 1 do batch:add(quads.tiles[cellRow[x]], x * TILE, y * TILE - offset) end
    end
  end
  love.graphics.draw(batch)
end

local function drawSprite(s, x, y, f)
  if s.kind == "plain" then
    if s.frame % 2 == 0 then
      love.graphics.draw(img.ship, x, y)
    else
      love.graphics.draw(img.saucer, quads.saucer[(math.floor(f / 8) + s.frame) % 4], x, y)
    end
  elseif s.kind == "blended" then
    if s.frame % 2 == 0 then
      love.graphics.draw(img.rock, x, y)
    else
      love.graphics.draw(img.boom, quads.boom[s.frame], x, y)
    end
  elseif s.kind == "rotated" then
    -- zub turns counter-clockwise on a screen whose y runs down.
    love.graphics.draw(img.spinner, x + 8, y + 8, -math.rad((f * 3 + s.frame * 36) % 360), 1, 1, 8, 8)
  else
    local h = 16 + (f + s.frame * 7) % 16
    love.graphics.draw(img.rock, x, y, 0, h * 2 / 32, h * 2 / 32)
  end
end

local function drawScene(f)
  love.graphics.setCanvas(canvas)
  love.graphics.clear(0, 0, 0, 1)
  love.graphics.setColor(1, 1, 1, 1)
  drawGrid(f)
  local alpha = 1
  for i = 1, #sprites do
    local s = sprites[i]
    local want = s.kind == "blended" and 128 / 255 or 1
    if want ~= alpha then
      love.graphics.setColor(1, 1, 1, want)
      alpha = want
    end
    local x = (s.x0 + s.vx * f) % (SW + 32) - 16
    local y = (s.y0 + s.vy * f) % (SH + 32) - 16
    drawSprite(s, x, y, f)
  end
  love.graphics.setColor(1, 1, 1, 1)
  love.graphics.setFont(font)
  for i = 1, 10 do
    LINES[i] = string.format("SCORE %06d LIVES %d", (f * 10 + i * 111) % 1000000, i % 10)
    love.graphics.print(LINES[i], 4, 20 + i * 26)
  end
  love.graphics.setCanvas()
  if math.floor(f * 8 / 60) ~= math.floor((f - 1) * 8 / 60) then
    snd[f % 4 + 1]:clone():play()
  end
  if SHOT_AT == f then
    local file = io.open(SHOT_PATH, "wb")
    file:write(canvas:newImageData():encode("png"):getString())
    file:close()
  end
end

-- LÖVE's own loop without its 1 ms sleep a frame, which would count as frame
-- time here; "paced" sleeps to each frame's deadline instead.
function love.run()
  love.load()
  love.timer.step()
  local f, start = 0, nil
  local period, deadline = 0.016, love.timer.getTime()
  return function()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then return 0 end
    end
    if MODE == "time" and f == WARM then start = love.timer.getTime() end
    if MODE == "time" and f == WARM + FRAMES then
      print(string.format("LOVE_MS_PER_FRAME %.4f", (love.timer.getTime() - start) * 1000 / FRAMES))
      io.stdout:flush()
      return 0
    end
    if MARKS and MARKS[f] then
      print("MARK " .. f)
      io.stdout:flush()
    end
    if QUIT_AT and f >= QUIT_AT then return 0 end
    drawScene(f)
    love.graphics.origin()
    love.graphics.clear(0, 0, 0, 1)
    love.graphics.draw(canvas, 0, 0)
    love.graphics.present()
    f = f + 1
    if MODE == "paced" then
      deadline = deadline + period
      local now = love.timer.getTime()
      if deadline > now then love.timer.sleep(deadline - now) else deadline = now end
    end
  end
end
