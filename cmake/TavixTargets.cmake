# Helpers that keep the build a readable map: one call per library layer and one per test program.

# Warnings and Qt's strictness switches, shared by every target of the project.
add_library(tavix_build_flags INTERFACE)
target_compile_options(tavix_build_flags INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(tavix_build_flags INTERFACE
  QT_NO_CONTEXTLESS_CONNECT
  QT_DISABLE_DEPRECATED_UP_TO=0x060400
  QT_DISABLE_DEPRECATED_BEFORE=0x060400)
if(TAVIX_SANITIZE)
  target_compile_options(tavix_build_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(tavix_build_flags INTERFACE -fsanitize=address,undefined)
endif()

# The libraries also refuse implicit conversions from 8-bit strings, so every text states its encoding.
add_library(tavix_library_flags INTERFACE)
target_link_libraries(tavix_library_flags INTERFACE tavix_build_flags)
target_compile_definitions(tavix_library_flags INTERFACE QT_NO_CAST_FROM_ASCII)

# tavix_layer(<target> FOLDER <src folder> SOURCES ... [PUBLIC ...] [PRIVATE ...])
# A layer's headers are reachable as "<folder>/Name.h" only through the layer's own include root, so a
# source that includes a layer it does not link fails to compile: the layering is enforced, not hoped for.
function(tavix_layer target)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  set(_root "${CMAKE_BINARY_DIR}/layers/${ARG_FOLDER}")
  file(MAKE_DIRECTORY "${_root}")
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${ARG_FOLDER}" "${_root}/${ARG_FOLDER}" SYMBOLIC)
  list(TRANSFORM ARG_SOURCES PREPEND "${CMAKE_SOURCE_DIR}/src/${ARG_FOLDER}/")
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC "${_root}")
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE tavix_library_flags ${ARG_PRIVATE})
endfunction()

# Time zones a zone-sensitive test runs under: one without daylight saving and two with it, on both
# hemispheres.
set(TAVIX_TEST_ZONES "UTC" "America/New_York" "Australia/Adelaide")

# add_tavix_test(NAME <area.name> SOURCES ... LIBS ... [ZONES zone...])
# One Qt Test program; with ZONES it runs once per listed zone, otherwise under Europe/Berlin.
function(add_tavix_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS;ZONES" ${ARGN})
  string(REPLACE "." "_" _target "test_${ARG_NAME}")
  add_executable(${_target} ${ARG_SOURCES})
  target_link_libraries(${_target} PRIVATE tavix_build_flags ${ARG_LIBS})
  if(ARG_ZONES)
    foreach(_zone IN LISTS ARG_ZONES)
      add_test(NAME ${ARG_NAME}.${_zone} COMMAND ${_target})
      set_tests_properties(${ARG_NAME}.${_zone} PROPERTIES
        ENVIRONMENT "${TAVIX_TEST_ENV};TZ=${_zone}" TIMEOUT 600)
    endforeach()
  else()
    add_test(NAME ${ARG_NAME} COMMAND ${_target})
    set_tests_properties(${ARG_NAME} PROPERTIES ENVIRONMENT "${TAVIX_TEST_ENV};TZ=Europe/Berlin" TIMEOUT 600)
  endif()
endfunction()
