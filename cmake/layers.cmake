# The layers' static libraries. A layer's library sees the headers of its own
# folder and, through the libraries it links, those of the layers below it:
# each folder is reached through a directory of the build tree that holds a
# link to that folder alone, so an include that points up is not found and
# the build fails.

# launcher_layer(<target> <folder> SOURCES ... [LINKS ...])
function(launcher_layer target folder)
  cmake_parse_arguments(L "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${target} STATIC ${L_SOURCES})
  launcher_headers(${target} PUBLIC ${folder})
  target_link_libraries(${target} PUBLIC ${L_LINKS})
endfunction()

# Makes <folder> of the source tree includable as "<folder>/..." by <target>.
function(launcher_headers target scope folder)
  set(dir "${CMAKE_BINARY_DIR}/layers/${folder}")
  if(NOT EXISTS "${dir}/${folder}")
    file(MAKE_DIRECTORY "${dir}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${dir}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} "${dir}")
endfunction()
