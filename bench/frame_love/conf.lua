function love.conf(t)
  t.identity = "zub-frame-bench"
  t.window.title = "frame bench"
  t.window.width = 240
  t.window.height = 320
  t.window.vsync = 0
  t.modules.joystick = false
  t.modules.physics = false
  t.modules.touch = false
  t.modules.video = false
end
