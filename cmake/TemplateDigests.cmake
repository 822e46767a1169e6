# The SHA-256 of each template this build makes for another system, written
# into ravelin (ravelin/template_digests.h), which refuses a template that
# differs: ravelin is built after the templates.
set(digest_pairs "")
set(digest_files "")
set(digest_steps "")
foreach(target ${RAVELIN_CROSS_TARGETS})
  set(file ${RAVELIN_LIB_DIR}/${RAVELIN_TEMPLATE_${target}})
  string(APPEND digest_pairs "${target}=${file}|")
  list(APPEND digest_files ${file})
  list(APPEND digest_steps template-${target})
endforeach()
if(RAVELIN_WEB)
  string(APPEND digest_pairs "web=${RAVELIN_WEB_TEMPLATE}|")
  list(APPEND digest_files ${RAVELIN_WEB_TEMPLATE})
  list(APPEND digest_steps web_template)
endif()
add_custom_command(
  OUTPUT ${RAVELIN_TEMPLATE_DIGESTS}
  COMMAND ${CMAKE_COMMAND} -DOUT=${RAVELIN_TEMPLATE_DIGESTS} "-DPAIRS=${digest_pairs}"
          -P ${PROJECT_SOURCE_DIR}/cmake/template_digests.cmake
  DEPENDS ${digest_files} ${PROJECT_SOURCE_DIR}/cmake/template_digests.cmake
  COMMENT "the digests of the templates"
  VERBATIM)
add_custom_target(template_digests DEPENDS ${RAVELIN_TEMPLATE_DIGESTS})
if(digest_steps)
  add_dependencies(template_digests ${digest_steps})
endif()
add_dependencies(ravelin template_digests)
