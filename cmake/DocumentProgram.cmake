# add_document_program(NAME SOURCE [COLOURS bar text style])
# Builds bin/NAME: the viewer carrying SOURCE, a text in the record's own
# form (the bytes of the text as the record holds them), as its record.
function(add_document_program name source)
  cmake_parse_arguments(ARG "" "" "COLOURS" ${ARGN})
  if(NOT ARG_COLOURS)
    set(ARG_COLOURS 0x9B 0x1A 0x1E)
  endif()
  set(record_cpp ${CMAKE_CURRENT_BINARY_DIR}/${name}_record.cpp)
  add_custom_command(
    OUTPUT ${record_cpp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUTPUT=${record_cpp}
            "-DCOLOURS=${ARG_COLOURS}" -P ${PROJECT_SOURCE_DIR}/cmake/embed_document.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/embed_document.cmake
    COMMENT "Filling the document record of ${name}"
    VERBATIM)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/platform/terminal/main.cpp ${record_cpp})
  target_link_libraries(${name} PRIVATE ravelin_terminal)
  target_link_options(${name} PRIVATE -static -s)
endfunction()
