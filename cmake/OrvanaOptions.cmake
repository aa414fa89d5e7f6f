# Warnings and sanitizers shared by every target of the project.
add_library(orvana_options INTERFACE)
target_compile_options(orvana_options INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> $<$<CXX_COMPILER_ID:Clang>:-Wshadow>)
if(ORVANA_WERROR)
  target_compile_options(orvana_options INTERFACE -Werror)
endif()
if(ORVANA_SANITIZE)
  target_compile_options(orvana_options INTERFACE -fsanitize=${ORVANA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(orvana_options INTERFACE -fsanitize=${ORVANA_SANITIZE})
endif()

# The program's version, for --version, the web view's user agent and the
# package: one place, the project's VERSION.
configure_file(${CMAKE_SOURCE_DIR}/cmake/orvana_version.h.in ${CMAKE_BINARY_DIR}/generated/orvana_version.h @ONLY)
target_include_directories(orvana_options INTERFACE ${CMAKE_BINARY_DIR}/generated)

# Third-party headers (wxWidgets, GTK) are not ours to keep warning-free.
function(orvana_system_includes target)
  get_target_property(_inc ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(_inc)
    set_target_properties(${target} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_inc}")
  endif()
endfunction()
