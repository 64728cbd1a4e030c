# zub_game_with_assets(TARGET NAME SOURCES files... COMMENT text)
# A game of generated assets: make_demo_assets writes its art, sounds and
# music into games/NAME-source beside SOURCES (its scripts, texts and
# zub.ini), a folder the player can play as it is; zubpack packs it into
# games/NAME/zub.dat with zub.ini beside. The source folder is made anew each
# time, so a file removed from SOURCES leaves the game too (and so do the
# saves of a play of the folder). zubpack leaves zub.ini out of the archive.
function(zub_game_with_assets target)
  cmake_parse_arguments(GAME "" "NAME;COMMENT;INI" "SOURCES" ${ARGN})
  set(stage ${CMAKE_BINARY_DIR}/games/${GAME_NAME}-source)
  set(dir ${CMAKE_BINARY_DIR}/games/${GAME_NAME})
  add_custom_command(
    OUTPUT ${dir}/zub.dat ${dir}/zub.ini
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage} ${dir}
    COMMAND make_demo_assets ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy ${GAME_SOURCES} ${stage}
    COMMAND zubpack pack ${stage} -o ${dir}/zub.dat
    COMMAND ${CMAKE_COMMAND} -E copy ${GAME_INI} ${dir}/zub.ini
    DEPENDS make_demo_assets zubpack ${GAME_SOURCES}
    COMMENT "${GAME_COMMENT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${dir}/zub.dat ${dir}/zub.ini)
endfunction()
