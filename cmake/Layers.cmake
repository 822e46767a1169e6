# The layers of the build. Each library's include interface is a directory
# of its own under build/interfaces/ holding links to the folders (or single
# headers) it offers and nothing else. Code sees the headers of the
# libraries it links against, so an include that breaks the layer order does
# not compile; tests/check_layers.py names such includes in the sources.

# ravelin_expose(TARGET ITEM...) offers each ITEM (a folder or a header,
# relative to the source root) as TARGET's include interface.
function(ravelin_expose target)
  set(dir ${CMAKE_BINARY_DIR}/interfaces/${target})
  # Made anew: a link an earlier configure left where a folder now goes
  # would put the new links into the sources.
  file(REMOVE_RECURSE ${dir})
  foreach(item ${ARGN})
    get_filename_component(parent ${dir}/${item} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${item} ${dir}/${item} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${dir})
  else()
    target_include_directories(${target} PUBLIC ${dir})
  endif()
endfunction()

# ravelin_layer(NAME FOLDER USES LIB... SOURCES FILE...): the library of one
# folder of the system, offering that folder, over the layers it uses.
function(ravelin_layer name folder)
  cmake_parse_arguments(ARG "" "" "USES;SOURCES" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  ravelin_expose(${name} ${folder})
  target_link_libraries(${name} PUBLIC ${ARG_USES})
endfunction()
