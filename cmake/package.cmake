# What `cmake --install` puts beside the programs, and the Debian package
# CPack makes of it (`cpack -G DEB` in the build folder):
#
#   share/games/zub/demo/          the demo game (the library lists it)
#   share/applications/zub.desktop, share/metainfo/, share/mime/packages/,
#   share/icons/hicolor/           the menu entry, the file type of zub.dat
#                                  and the icons, rendered from packaging/zub.svg
#   share/bash-completion/completions/   bash completion of the three programs
#   share/man/man6/, man1/         the manual pages, made by the programs
#   share/doc/zub/                 copyright and changelog
#
# The package's history is packaging/changelog; its first entry must name
# this project's version, and the AppStream release is taken from it.
set(ZUB_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(ZUB_APP_ID org.zub.zub)

file(STRINGS ${ZUB_PACKAGING}/changelog changelog_lines)
list(GET changelog_lines 0 changelog_head)
if(NOT changelog_head MATCHES "^zub \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with \"${changelog_head}\": "
                      "its first entry must be for version ${PROJECT_VERSION}")
endif()
foreach(line ${changelog_lines})
  if(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
    string(LENGTH "${month}" length)
    if(length EQUAL 1)
      set(month "0${month}")
    endif()
    string(LENGTH "${CMAKE_MATCH_1}" length)
    set(day ${CMAKE_MATCH_1})
    if(length EQUAL 1)
      set(day "0${day}")
    endif()
    set(ZUB_RELEASE_DATE "${CMAKE_MATCH_3}-${month}-${day}")
    break()
  endif()
endforeach()
if(NOT ZUB_RELEASE_DATE)
  message(FATAL_ERROR "packaging/changelog: the first entry has no trailer line with its date")
endif()

set(ZUB_DESKTOP_DIR ${CMAKE_BINARY_DIR}/desktop)
configure_file(${ZUB_PACKAGING}/zub.metainfo.xml ${ZUB_DESKTOP_DIR}/${ZUB_APP_ID}.metainfo.xml @ONLY)

# The copyright file names what the web player builds in only where it is built.
set(ZUB_COPYRIGHT_WEB "")
set(ZUB_COPYRIGHT_WEB_LUA "")
set(ZUB_COPYRIGHT_WEB_MIME "")
set(ZUB_COPYRIGHT_WEB_FONT "")
if(ZUB_WEB)
  file(READ ${ZUB_PACKAGING}/copyright-web.in ZUB_COPYRIGHT_WEB)
  set(ZUB_COPYRIGHT_WEB_LUA ", and into the\n web player (/usr/share/zub/web/zub.wasm)")
  set(ZUB_COPYRIGHT_WEB_MIME ", and its mime\n core into the web player")
  set(ZUB_COPYRIGHT_WEB_FONT " and the web player")
endif()
configure_file(${ZUB_PACKAGING}/copyright.in ${ZUB_DESKTOP_DIR}/copyright @ONLY)

# Icons: the drawing, and PNGs of it at the hicolor theme's usual sizes.
find_program(ZUB_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ZUB_GZIP gzip REQUIRED)
set(ZUB_ICON_SIZES 16 22 24 32 48 64 128 256)
set(icons)
foreach(size ${ZUB_ICON_SIZES})
  set(png ${ZUB_DESKTOP_DIR}/icons/${size}x${size}/zub.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZUB_DESKTOP_DIR}/icons/${size}x${size}
    COMMAND ${ZUB_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${ZUB_PACKAGING}/zub.svg
    DEPENDS ${ZUB_PACKAGING}/zub.svg
    VERBATIM)
  list(APPEND icons ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${ZUB_PACKAGING}/zub.svg DESTINATION share/icons/hicolor/scalable/apps)

# Debian wants the changelog compressed, reproducibly (no name, no time).
set(changelog_gz ${ZUB_DESKTOP_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND sh -c "${ZUB_GZIP} -9nc \"$0\" > \"$1\"" ${ZUB_PACKAGING}/changelog ${changelog_gz}
  DEPENDS ${ZUB_PACKAGING}/changelog
  VERBATIM)
# The manual pages, printed by each program from the table its --help comes
# from (section 6 for the players, 1 for the archive tool).
target_compile_definitions(zub_programs PRIVATE ZUB_RELEASE_DATE="${ZUB_RELEASE_DATE}")
set(ZUB_MANUALS)
foreach(page zub:6 zub-headless:6 zubpack:1)
  string(REPLACE ":" ";" page ${page})
  list(GET page 0 program)
  list(GET page 1 section)
  set(manual ${CMAKE_BINARY_DIR}/man/man${section}/${program}.${section})
  add_custom_command(OUTPUT ${manual} ${manual}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man/man${section}
    COMMAND sh -c "\"$0\" --manual > \"$1\" && ${ZUB_GZIP} -9nc \"$1\" > \"$1.gz\"" $<TARGET_FILE:${program}> ${manual}
    DEPENDS ${program}
    VERBATIM)
  list(APPEND ZUB_MANUALS ${manual} ${manual}.gz)
  install(FILES ${manual}.gz DESTINATION share/man/man${section})
endforeach()
add_custom_target(desktop_files ALL DEPENDS ${icons} ${changelog_gz} ${ZUB_MANUALS})

# One completion file for the three programs; bash's loader looks for each
# program's name, which links to it.
set(completion_dir ${ZUB_DESKTOP_DIR}/completions)
file(MAKE_DIRECTORY ${completion_dir})
configure_file(${ZUB_PACKAGING}/zub.bash-completion ${completion_dir}/zub COPYONLY)
file(CREATE_LINK zub ${completion_dir}/zub-headless SYMBOLIC)
file(CREATE_LINK zub ${completion_dir}/zubpack SYMBOLIC)
install(FILES ${completion_dir}/zub ${completion_dir}/zub-headless ${completion_dir}/zubpack
        DESTINATION share/bash-completion/completions)

install(FILES ${ZUB_PACKAGING}/zub.desktop DESTINATION share/applications)
install(FILES ${ZUB_DESKTOP_DIR}/${ZUB_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${ZUB_PACKAGING}/zub-mime.xml DESTINATION share/mime/packages RENAME zub.xml)
install(FILES ${ZUB_DESKTOP_DIR}/copyright ${changelog_gz} DESTINATION share/doc/zub)
install(FILES ${CMAKE_BINARY_DIR}/games/demo/zub.dat ${CMAKE_BINARY_DIR}/games/demo/zub.ini
        DESTINATION share/games/zub/demo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zub)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(ZUB_PACKAGE_MAINTAINER "The zub developers <zub@zub.invalid>" CACHE STRING
    "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZUB_PACKAGE_MAINTAINER})
# The player runs another device's games, as Debian's emulators do, and
# keeps its programs in /usr/bin (the games section would want /usr/games).
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for small games made for handheld devices")
# CPack puts the summary first and indents these lines; an empty line
# becomes the paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "zub plays small two-dimensional games written in Lua 5.1 for handheld
devices with a 16-bit colour screen, a stylus and a few buttons, pixel for
pixel and message for message. A game is one archive, zub.dat, with an
optional zub.ini beside it.

The package holds the desktop player with its game library and its own
keys and game controllers, a headless runner that checks games against
recorded sessions, the archive tool that packs games and makes their web
pages, the web player, a demo game, the plug-in header and annotations of
the script functions for Lua language servers.")
include(CPack)
