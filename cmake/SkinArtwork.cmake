# The skin beside the executables (bin/skin): the three descriptions copied,
# every picture rendered from its SVG source with rsvg-convert. The colours
# live in assets/skin/style/palette.css; over.css and pressed.css reassign
# the state roles for the hover and pressed looks of the same sources.
#
# Run as a script (cmake -DSKIN_PALETTE=... [-DSKIN_STATE=...] -DSKIN_OUT=...
# -P SkinArtwork.cmake) it writes the stylesheet of one state: palette and
# state file joined, with the var() references replaced by their colours,
# because rsvg-convert reads no CSS custom properties.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.20)
  file(READ "${SKIN_PALETTE}" _text)
  if(SKIN_STATE)
    file(READ "${SKIN_STATE}" _state)
    string(APPEND _text "\n${_state}")
  endif()

  # Comments out first: they may hold anything.
  set(_clean "")
  while(TRUE)
    string(FIND "${_text}" "/*" _open)
    if(_open EQUAL -1)
      string(APPEND _clean "${_text}")
      break()
    endif()
    string(SUBSTRING "${_text}" 0 ${_open} _head)
    string(APPEND _clean "${_head}")
    string(SUBSTRING "${_text}" ${_open} -1 _text)
    string(FIND "${_text}" "*/" _close)
    if(_close EQUAL -1)
      message(FATAL_ERROR "${SKIN_PALETTE}: a comment is not closed")
    endif()
    math(EXPR _close "${_close} + 2")
    string(SUBSTRING "${_text}" ${_close} -1 _text)
  endwhile()

  # Semicolons separate CMake list items; park them while lists are in use.
  string(REPLACE ";" "%SEMI%" _work "${_clean}")

  # Custom properties of every :root block, in order: a later one (the state
  # file's) replaces an earlier one.
  string(REGEX MATCHALL ":root[ \t\r\n]*{[^}]*}" _roots "${_work}")
  string(REGEX MATCHALL "--[A-Za-z0-9_-]+[ \t\r\n]*:[^%}]*" _decls "${_roots}")
  foreach(_decl IN LISTS _decls)
    string(REGEX MATCH "^(--[A-Za-z0-9_-]+)[ \t\r\n]*:(.*)$" _ "${_decl}")
    string(STRIP "${CMAKE_MATCH_2}" _value)
    set("_var${CMAKE_MATCH_1}" "${_value}")
  endforeach()
  string(REGEX REPLACE ":root[ \t\r\n]*{[^}]*}[ \t\r\n]*" "" _work "${_work}")

  # Substitute until no reference is left; a cycle would never end, so count.
  set(_rounds 0)
  while(TRUE)
    string(REGEX MATCH "var\\([ \t]*(--[A-Za-z0-9_-]+)[ \t]*\\)" _ref "${_work}")
    if(NOT _ref)
      break()
    endif()
    set(_name "${CMAKE_MATCH_1}")
    if(NOT DEFINED "_var${_name}")
      message(FATAL_ERROR "${SKIN_PALETTE}: ${_name} is used but not defined")
    endif()
    string(REPLACE "${_ref}" "${_var${_name}}" _work "${_work}")
    math(EXPR _rounds "${_rounds} + 1")
    if(_rounds GREATER 10000)
      message(FATAL_ERROR "${SKIN_PALETTE}: the colour variables refer to each other in a circle")
    endif()
  endwhile()

  string(REPLACE "%SEMI%" ";" _work "${_work}")
  file(WRITE "${SKIN_OUT}" "/* Generated from ${SKIN_PALETTE} ${SKIN_STATE}; edit those. */\n${_work}")
  return()
endif()

find_program(RSVG_CONVERT rsvg-convert REQUIRED)

set(_skin_script ${CMAKE_CURRENT_LIST_FILE})
set(_skin_src ${CMAKE_SOURCE_DIR}/assets/skin)
set(_skin_out ${CMAKE_BINARY_DIR}/bin/skin)
set(_skin_css ${CMAKE_BINARY_DIR}/skin_style)

# One stylesheet per look.
foreach(_state normal over pressed)
  set(_args -DSKIN_PALETTE=${_skin_src}/style/palette.css -DSKIN_OUT=${_skin_css}/${_state}.css)
  set(_deps ${_skin_src}/style/palette.css ${_skin_script})
  if(NOT _state STREQUAL "normal")
    list(APPEND _args -DSKIN_STATE=${_skin_src}/style/${_state}.css)
    list(APPEND _deps ${_skin_src}/style/${_state}.css)
  endif()
  add_custom_command(OUTPUT ${_skin_css}/${_state}.css
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_skin_css}
    COMMAND ${CMAKE_COMMAND} ${_args} -P ${_skin_script}
    DEPENDS ${_deps}
    COMMENT "Resolving the skin palette (${_state})"
    VERBATIM)
endforeach()

# skin_picture(<source.svg> <state> <picture.png>), paths below assets/skin
# and bin/skin.
function(skin_picture source state picture)
  get_filename_component(_dir ${_skin_out}/${picture} DIRECTORY)
  add_custom_command(OUTPUT ${_skin_out}/${picture}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
    COMMAND ${RSVG_CONVERT} --stylesheet ${_skin_css}/${state}.css
            --output ${_skin_out}/${picture} ${_skin_src}/${source}
    DEPENDS ${_skin_src}/${source} ${_skin_css}/${state}.css
    COMMENT "Drawing skin/${picture}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY ORVANA_SKIN_FILES ${_skin_out}/${picture})
endfunction()

# Every source gives the picture of the same name in its normal look.
file(GLOB_RECURSE _sources CONFIGURE_DEPENDS RELATIVE ${_skin_src} ${_skin_src}/*.svg)
foreach(_source IN LISTS _sources)
  string(REGEX REPLACE "\\.svg$" ".png" _picture ${_source})
  skin_picture(${_source} normal ${_picture})
endforeach()

# Sources whose hover and pressed looks are pictures too: <name>_over.png and
# <name>_pressed.png beside the normal one.
set(_skin_three_looks
  frame/box_close frame/box_maximize frame/box_minimize
  main/btn_play main/btn_pause main/btn_next main/btn_re
  main/btn_list_off main/btn_list_on main/btn_map_off main/btn_map_on
  main/btn_mode_play main/btn_speed_plus main/btn_speed_minus
  main/btn_capture main/btn_expand
  main/btn_mark_in main/btn_mark_out main/btn_clip main/btn_export main/btn_cancel
  list/btn_file_open list/btn_sln_up list/btn_sln_down list/btn_sln_left list/btn_sln_right
  map/btn_keep_drive)
foreach(_name IN LISTS _skin_three_looks)
  skin_picture(${_name}.svg over ${_name}_over.png)
  skin_picture(${_name}.svg pressed ${_name}_pressed.png)
endforeach()

# Thumbs have a hover look only.
foreach(_name main/sln_thumb list/sln_vthumb list/sln_hthumb)
  skin_picture(${_name}.svg over ${_name}_over.png)
endforeach()

# The pause button's pictures are loaded by fixed names.
skin_picture(main/viewer_main_pause_off.svg over main/viewer_main_pause_on.png)

# The descriptions are copied as they are.
file(GLOB _descriptions CONFIGURE_DEPENDS RELATIVE ${_skin_src} ${_skin_src}/*.xml)
foreach(_description IN LISTS _descriptions)
  add_custom_command(OUTPUT ${_skin_out}/${_description}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_skin_src}/${_description} ${_skin_out}/${_description}
    DEPENDS ${_skin_src}/${_description}
    COMMENT "Copying skin/${_description}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY ORVANA_SKIN_FILES ${_skin_out}/${_description})
endforeach()

get_property(_skin_files GLOBAL PROPERTY ORVANA_SKIN_FILES)
add_custom_target(skin_assets ALL DEPENDS ${_skin_files})
