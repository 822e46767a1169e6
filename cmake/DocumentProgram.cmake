# add_document_program(NAME SOURCE [CP437] [INSTALL] [COLOURS bar text style])
# Makes bin/NAME with `ravelin build`: the template viewer carrying the
# document of SOURCE, in the readable form (or the record's own bytes with
# CP437). INSTALL puts the program in the install's bin directory.
function(add_document_program name source)
  if(RAVELIN_SMALL_INNER)
    return() # the small build makes only ravelin and the template
  endif()
  cmake_parse_arguments(ARG "CP437;INSTALL" "" "COLOURS" ${ARGN})
  if(NOT ARG_COLOURS)
    set(ARG_COLOURS 0x9B 0x1A 0x1E)
  endif()
  list(JOIN ARG_COLOURS "," colours)
  set(form)
  if(ARG_CP437)
    set(form --cp437)
  endif()
  get_filename_component(source ${source} ABSOLUTE)
  set(program ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name})
  add_custom_command(
    OUTPUT ${program}
    COMMAND ravelin build ${form} --colours ${colours} ${source} -o ${program}
    DEPENDS ravelin $<TARGET_FILE:ravelin> ${source}
    COMMENT "ravelin build ${name}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${program})
  if(ARG_INSTALL)
    install(PROGRAMS ${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()
