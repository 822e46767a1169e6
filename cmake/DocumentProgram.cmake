# add_document_program(NAME SOURCE [CP437] [INSTALL] [COLOURS bar text style])
# Makes bin/NAME with `ravelin build`: the template viewer carrying the
# document of SOURCE, in the readable form (or the record's own bytes with
# CP437). INSTALL puts the program in the install's bin directory. When the
# web target is built (cmake/Web.cmake), the same document is also written
# as a page, web/NAME.html.
function(add_document_program name source)
  if(RAVELIN_SMALL_INNER)
    return() # the small build makes only ravelin and the template
  endif()
  cmake_parse_arguments(ARG "CP437;INSTALL" "" "COLOURS" ${ARGN})
  # Without COLOURS, ravelin's own default colours.
  set(colours)
  if(ARG_COLOURS)
    list(JOIN ARG_COLOURS "," joined)
    set(colours --colours ${joined})
  endif()
  set(form)
  if(ARG_CP437)
    set(form --cp437)
  endif()
  get_filename_component(source ${source} ABSOLUTE)
  set(program ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name})
  add_custom_command(
    OUTPUT ${program}
    COMMAND ravelin build ${form} ${colours} ${source} -o ${program}
    DEPENDS ravelin $<TARGET_FILE:ravelin> ${source}
    COMMENT "ravelin build ${name}"
    VERBATIM)
  set(outputs ${program})
  if(RAVELIN_WEB)
    set(page ${CMAKE_BINARY_DIR}/web/${name}.html)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/web
      COMMAND ravelin build --target web ${form} ${colours} ${source} -o ${page}
      DEPENDS ravelin web_template ${RAVELIN_WEB_TEMPLATE} ${source}
      COMMENT "ravelin build --target web ${name}"
      VERBATIM)
    list(APPEND outputs ${page})
  endif()
  add_custom_target(${name} ALL DEPENDS ${outputs})
  if(ARG_INSTALL)
    install(PROGRAMS ${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()
