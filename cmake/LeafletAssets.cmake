# The OpenStreetMap page's map library, Leaflet from Debian's libjs-leaflet,
# copied into the program folder's "leaflet" folder: the page loads it from
# there, never from the network.
find_path(ORVANA_LEAFLET_DIR leaflet.js
  PATHS /usr/share/javascript/leaflet
  DOC "Folder with leaflet.js and leaflet.css (Debian: libjs-leaflet)")
if(NOT ORVANA_LEAFLET_DIR OR NOT EXISTS "${ORVANA_LEAFLET_DIR}/leaflet.css")
  message(FATAL_ERROR "Leaflet not found: install libjs-leaflet (scripts/deps.sh) or set ORVANA_LEAFLET_DIR")
endif()

set(_leaflet_files)
foreach(_name leaflet.js leaflet.css)
  set(_out ${CMAKE_BINARY_DIR}/bin/leaflet/${_name})
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E copy ${ORVANA_LEAFLET_DIR}/${_name} ${_out}
    DEPENDS ${ORVANA_LEAFLET_DIR}/${_name}
    COMMENT "Copying ${_name} into the program folder"
    VERBATIM)
  list(APPEND _leaflet_files ${_out})
endforeach()
add_custom_target(leaflet_assets ALL DEPENDS ${_leaflet_files})
# Whatever needs the skin folder needs the map page's library too.
add_dependencies(skin_assets leaflet_assets)
