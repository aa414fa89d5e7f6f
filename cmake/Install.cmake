# What `cmake --install` and the Debian package put where. The program
# folder <prefix>/lib/orvana holds the executable with the folders it reads
# beside it (the executable finds them through its own resolved path, so the
# link <prefix>/bin/orvana works like a copy would); the rest goes where a
# desktop looks for it.

set(ORVANA_HOMEPAGE "https://orvana.example.org" CACHE STRING
  "The project's web address: the metadata's homepage and the base of its screenshot")
set(ORVANA_MAINTAINER "Orvana developers <orvana@example.org>" CACHE STRING
  "Name and address of the package's maintainer")

set(ORVANA_PROGRAM_DIR lib/orvana)
# Folders of BUILD/bin that the executable reads at run time; each is
# installed into the program folder as it is.
set(ORVANA_PROGRAM_FOLDERS skin)

set(_pkg_src ${CMAKE_SOURCE_DIR}/packaging)
set(_pkg_out ${CMAKE_BINARY_DIR}/packaging)
set(ORVANA_APP_ID org.orvana.Orvana)

# Dates honour SOURCE_DATE_EPOCH, so that a rebuild gives the same files.
string(TIMESTAMP ORVANA_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP ORVANA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${_pkg_src}/${ORVANA_APP_ID}.metainfo.xml.in ${_pkg_out}/${ORVANA_APP_ID}.metainfo.xml @ONLY)
configure_file(${_pkg_src}/orvana.1.in ${_pkg_out}/orvana.1 @ONLY)
configure_file(${_pkg_src}/orvana-gps.1.in ${_pkg_out}/orvana-gps.1 @ONLY)
configure_file(${_pkg_src}/orvana-export.1.in ${_pkg_out}/orvana-export.1 @ONLY)
configure_file(${_pkg_src}/changelog.in ${_pkg_out}/changelog @ONLY)

# The bin link, relative so that it holds under any DESTDIR and prefix.
file(MAKE_DIRECTORY ${_pkg_out}/bin)
file(CREATE_LINK ../${ORVANA_PROGRAM_DIR}/orvana ${_pkg_out}/bin/orvana SYMBOLIC)

find_program(GZIP_PROGRAM gzip REQUIRED)
set(_pkg_files)
# Debian wants manual pages and the changelog compressed, without a name or
# time stamp in the header (-n).
foreach(_doc orvana.1 orvana-gps.1 orvana-export.1 changelog)
  add_custom_command(OUTPUT ${_pkg_out}/${_doc}.gz
    COMMAND ${GZIP_PROGRAM} -9nf -k ${_pkg_out}/${_doc}
    DEPENDS ${_pkg_out}/${_doc}
    COMMENT "Compressing ${_doc}"
    VERBATIM)
  list(APPEND _pkg_files ${_pkg_out}/${_doc}.gz)
endforeach()

set(ORVANA_ICON_SIZES 16 24 32 48 64 128 256)
foreach(_size IN LISTS ORVANA_ICON_SIZES)
  set(_png ${_pkg_out}/icons/${_size}x${_size}/${ORVANA_APP_ID}.png)
  add_custom_command(OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_pkg_out}/icons/${_size}x${_size}
    COMMAND ${RSVG_CONVERT} --width ${_size} --height ${_size} --output ${_png} ${_pkg_src}/${ORVANA_APP_ID}.svg
    DEPENDS ${_pkg_src}/${ORVANA_APP_ID}.svg
    COMMENT "Drawing the ${_size}x${_size} application icon"
    VERBATIM)
  list(APPEND _pkg_files ${_png})
endforeach()
add_custom_target(orvana_desktop_files ALL DEPENDS ${_pkg_files})

install(TARGETS orvana RUNTIME DESTINATION ${ORVANA_PROGRAM_DIR})
# The web view and demuxer modules beside it, where the executable looks
# for them.
install(TARGETS orvana_web_view orvana_ts_demuxer_module orvana_export_module LIBRARY DESTINATION ${ORVANA_PROGRAM_DIR})
foreach(_folder IN LISTS ORVANA_PROGRAM_FOLDERS)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/${_folder} DESTINATION ${ORVANA_PROGRAM_DIR}
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
# The map page's library stays Debian's own (libjs-leaflet, a dependency of
# the package): the program folder links to it instead of carrying a copy.
install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ORVANA_PROGRAM_DIR}\")
  file(CREATE_LINK \"${ORVANA_LEAFLET_DIR}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ORVANA_PROGRAM_DIR}/leaflet\" SYMBOLIC)")
install(FILES ${_pkg_out}/bin/orvana DESTINATION bin)
install(TARGETS orvana-gps orvana-export RUNTIME DESTINATION bin)

install(FILES ${_pkg_src}/${ORVANA_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${_pkg_out}/${ORVANA_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${_pkg_src}/${ORVANA_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(_size IN LISTS ORVANA_ICON_SIZES)
  install(FILES ${_pkg_out}/icons/${_size}x${_size}/${ORVANA_APP_ID}.png
    DESTINATION share/icons/hicolor/${_size}x${_size}/apps)
endforeach()
install(FILES ${_pkg_out}/orvana.1.gz ${_pkg_out}/orvana-gps.1.gz ${_pkg_out}/orvana-export.1.gz
  DESTINATION share/man/man1)
install(FILES ${_pkg_src}/copyright ${_pkg_out}/changelog.gz DESTINATION share/doc/orvana)

# The Debian package: `cpack -G DEB` in the built build folder. Installing
# builds nothing first: packaging a built tree must not compile the tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
# Its Depends field comes from the binaries' libraries
# (dpkg-shlibdeps); libVLC's plug-ins are loaded at run time, which no
# binary shows, so they are named here, and so is the map page's library.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvana)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${ORVANA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for car dash-camera recordings with their GPS track")
# The summary is the first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Orvana plays the recordings of a car dash camera (MP4 or MPEG-2 transport
stream) with libVLC, reads the GPS telemetry the camera embeds in each file
and shows on a street map where the car was while the video runs. It lists
the recordings of a folder and saves still pictures.
.
The package also holds orvana-gps, which prints a recording's GPS records
as CSV or as a GPX track, and orvana-export, which writes clips and
evidence packages (the recordings, a clip, GPX and KML tracks, a printable
report and SHA-256 sums).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORVANA_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "vlc-plugin-base, vlc-plugin-video-output, libjs-leaflet")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)
# Only what the install rules name: no test or build folders.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
include(CPack)
