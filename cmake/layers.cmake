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
# A nested folder ("update/archive") is reached alone, without its parent.
function(launcher_headers target scope folder)
  string(REPLACE "/" "_" key "${folder}")
  set(dir "${CMAKE_BINARY_DIR}/layers/${key}")
  if(NOT EXISTS "${dir}/${folder}")
    get_filename_component(parent "${dir}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${dir}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} "${dir}")
endfunction()
