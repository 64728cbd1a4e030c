# The web player as part of the desktop build (-DZUB_WEB=ON): the cross build
# (cmake/web.cmake) in web/, the demo's page in site/demo, made by this
# build's zubpack from the packed demo, and the tests that compare the web
# build with this one and play the page in a real browser.
include(ExternalProject)

set(ZUB_WEB_BUILD_TYPE Release CACHE STRING "Build type of the web player")
set(ZUB_WEB_LIBS "" CACHE PATH "Prefix of the web libraries (empty: a cache folder)")
set(ZUB_WEB_DIR ${CMAKE_BINARY_DIR}/web)
set(ZUB_WEB_PLAYER_FILES ${ZUB_WEB_DIR}/player/index.html ${ZUB_WEB_DIR}/player/sw.js ${ZUB_WEB_DIR}/player/zub.js
                          ${ZUB_WEB_DIR}/player/zub.wasm)
ExternalProject_Add(web_player
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${ZUB_WEB_DIR}
  CMAKE_GENERATOR ${CMAKE_GENERATOR}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/emscripten-toolchain.cmake
             -DCMAKE_BUILD_TYPE=${ZUB_WEB_BUILD_TYPE} -DZUB_WEB_LIBS=${ZUB_WEB_LIBS}
  BUILD_ALWAYS ON  # its own build decides what is out of date
  INSTALL_COMMAND ""
  USES_TERMINAL_CONFIGURE ON
  USES_TERMINAL_BUILD ON
  BUILD_BYPRODUCTS ${ZUB_WEB_PLAYER_FILES} ${ZUB_WEB_DIR}/zub-headless.js ${ZUB_WEB_DIR}/zub-headless.wasm)

set(ZUB_DEMO_SITE ${CMAKE_BINARY_DIR}/site/demo)
add_custom_command(OUTPUT ${ZUB_DEMO_SITE}/game.json
  COMMAND zubpack web ${CMAKE_BINARY_DIR}/games/demo -o ${ZUB_DEMO_SITE} --player ${ZUB_WEB_DIR}/player
          --title "Star Tiles"
  DEPENDS zubpack zub-headless demo_game web_player ${ZUB_WEB_PLAYER_FILES} ${CMAKE_BINARY_DIR}/games/demo/zub.dat
  COMMENT "The demo's page in ${ZUB_DEMO_SITE}"
  VERBATIM)
add_custom_target(demo_page ALL DEPENDS ${ZUB_DEMO_SITE}/game.json)

install(FILES ${ZUB_WEB_PLAYER_FILES} DESTINATION share/zub/web)

if(ZUB_TESTS)
  find_program(ZUB_NODE NAMES node nodejs REQUIRED)
  find_program(ZUB_CHROMIUM NAMES chromium chromium-browser)
  # The runner as WebAssembly on Node.js against this build's runner.
  add_test(NAME web_runner COMMAND ${ZUB_NODE} --test ${CMAKE_SOURCE_DIR}/tests/web/runner.test.mjs)
  set_tests_properties(web_runner PROPERTIES LABELS web TIMEOUT 600 ENVIRONMENT
    "ZUB_HEADLESS=$<TARGET_FILE:zub-headless>;ZUB_PACK=$<TARGET_FILE:zubpack>;ZUB_WEB_HEADLESS=${ZUB_WEB_DIR}/zub-headless.js;ZUB_DEMO_GAME=${CMAKE_BINARY_DIR}/games/demo")
  # The pages in headless Chromium, driven by puppeteer-core (which
  # scripts/install-deps.sh --web installs into tests/web/node_modules; the
  # tests are skipped without it): the demo's page and small games' on a
  # desktop, and on a phone.
  foreach(name page phone)
    add_test(NAME web_${name} COMMAND ${ZUB_NODE} ${CMAKE_SOURCE_DIR}/tests/web/${name}.test.mjs)
    set_tests_properties(web_${name} PROPERTIES LABELS web TIMEOUT 600 SKIP_RETURN_CODE 77 ENVIRONMENT
      "ZUB_HEADLESS=$<TARGET_FILE:zub-headless>;ZUB_PACK=$<TARGET_FILE:zubpack>;ZUB_WEB_PLAYER=${ZUB_WEB_DIR}/player;ZUB_DEMO_GAME=${CMAKE_BINARY_DIR}/games/demo;ZUB_DEMO_SITE=${ZUB_DEMO_SITE};ZUB_CHROMIUM=${ZUB_CHROMIUM};ZUB_WEB_ARTIFACTS=${CMAKE_BINARY_DIR}/web-test-artifacts")
  endforeach()
endif()
