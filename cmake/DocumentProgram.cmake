# add_document_program(NAME SOURCE [CP437] [INSTALL] [COLOURS bar text style])
# Makes bin/NAME with `ravelin build`: the template viewer carrying the
# document of SOURCE, in the readable form (or the record's own bytes with
# CP437). INSTALL puts the program in the install's bin directory.
function(add_document_program name source)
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
    DEPENDS ravelin ${source}
    COMMENT "ravelin build ${name}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${program})
  if(ARG_INSTALL)
    install(PROGRAMS ${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()
