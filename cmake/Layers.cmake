# Each layer is a static library that links only the layers below it. A layer's headers are reached through an
# include root of its own (a folder of links in the build tree), which a target sees only by linking that
# layer: an include that points up or sideways names a file the compiler cannot find.

# gk_layer_headers(<target> <folder>...): publishes each source folder (relative to the project root, such as
# "model" or "engine/core") under the target's include root.
function(gk_layer_headers target)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  foreach(folder ${ARGN})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${root}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
endfunction()

# gk_layer(<target> BELOW <layer>...): the target is the library of the folder of the same name; it publishes
# that folder's headers and links the layers it stands on.
function(gk_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "BELOW")
  gk_layer_headers(${target} ${target})
  target_link_libraries(${target} PUBLIC ${arg_BELOW} PRIVATE gk_warnings)
endfunction()
