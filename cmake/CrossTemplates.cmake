# The template viewers of the other systems, each built once by a build of
# this source tree of its own (cmake/toolchain-*.cmake, RAVELIN_TEMPLATE_ONLY)
# and put beside ravelin in lib/ravelin/, where `ravelin build --target`
# finds them. A cross compiler that is missing leaves its template out, with
# a message naming the Debian packages. The Windows build makes the
# machine-level tests too, run under wine by the tests. The arm64 Linux
# template is a second small build (cmake/SmallBuild.cmake) for
# aarch64-linux-musl, or, without musl for arm64, a static glibc build.
include(ExternalProject)
set(RAVELIN_LIB_DIR ${CMAKE_BINARY_DIR}/lib/ravelin)
file(MAKE_DIRECTORY ${RAVELIN_LIB_DIR})
set(RAVELIN_CROSS_TARGETS "" CACHE INTERNAL "the targets whose templates are built")

# ravelin_cross_template(TARGET TOOLCHAIN COMPILER TEMPLATE BUILT TESTS PACKAGES...):
# TEMPLATE is the file in lib/ravelin, BUILT the template viewer's file name
# in the target's build, TESTS ON to build the machine-level tests there.
function(ravelin_cross_template target toolchain compiler template built tests)
  find_program(RAVELIN_CC_${target} ${compiler})
  if(NOT RAVELIN_CC_${target})
    list(JOIN ARGN " " packages)
    message(STATUS "Template ${template} left out: no ${compiler} (Debian: apt-get install ${packages})")
    return()
  endif()
  set(dir ${CMAKE_BINARY_DIR}/cross/${target})
  if(DEFINED BUILD_TESTING AND NOT BUILD_TESTING)
    set(tests OFF)
  endif()
  ExternalProject_Add(template-${target}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${dir}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain}
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DRAVELIN_TEMPLATE_ONLY=ON
      -DRAVELIN_WERROR=${RAVELIN_WERROR}
      -DBUILD_TESTING=${tests}
    # The build step itself puts the template in place, as its byproduct:
    # a copy in the install step would come after the digests' step had
    # seen the file unchanged, so their table would stay the old one.
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${dir}
          COMMAND ${CMAKE_COMMAND} -E copy_if_different ${dir}/template/${built} ${RAVELIN_LIB_DIR}/${template}
    INSTALL_COMMAND ${CMAKE_COMMAND} -E true
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${RAVELIN_LIB_DIR}/${template}
    USES_TERMINAL_BUILD OFF)
  install(PROGRAMS ${RAVELIN_LIB_DIR}/${template} DESTINATION lib/ravelin)
  set(RAVELIN_CROSS_TARGETS ${RAVELIN_CROSS_TARGETS} ${target} CACHE INTERNAL "")
  set(RAVELIN_TEMPLATE_${target} ${template} CACHE INTERNAL "")
endfunction()

# ravelin_small_template(TARGET TRIPLE TEMPLATE PACKAGES): TEMPLATE, built
# by the small build (clang, musl for the musl TRIPLE) in a build of its own
# that makes only the template viewer. Done only when this machine's programs
# are small too and musl for TRIPLE is there; otherwise a message names the
# PACKAGES and the caller builds the template its own way.
set(RAVELIN_SMALL_CROSS_TARGETS "" CACHE INTERNAL "the targets whose templates the small build makes")
function(ravelin_small_template target triple template packages)
  if(NOT RAVELIN_SMALL)
    return()
  endif()
  ravelin_small_musl(${triple} musl_args missing)
  if(missing)
    message(STATUS "Template ${template}: not the small build, no musl for ${triple} (Debian: ${packages}); "
                   "built by its own toolchain instead")
    return()
  endif()
  set(dir ${CMAKE_BINARY_DIR}/cross/${target}-small)
  ravelin_small_project(template-${target} ${dir} "${musl_args}"
    CMAKE_ARGS -DRAVELIN_TEMPLATE_ONLY=ON -DBUILD_TESTING=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${dir}
          COMMAND ${CMAKE_COMMAND} -E copy_if_different ${dir}/template/viewer_template ${RAVELIN_LIB_DIR}/${template}
    INSTALL_COMMAND ${CMAKE_COMMAND} -E true
    BUILD_BYPRODUCTS ${RAVELIN_LIB_DIR}/${template}
    USES_TERMINAL_BUILD OFF)
  install(PROGRAMS ${RAVELIN_LIB_DIR}/${template} DESTINATION lib/ravelin)
  message(STATUS "Template ${template}: the small build for ${triple}")
  set(RAVELIN_CROSS_TARGETS ${RAVELIN_CROSS_TARGETS} ${target} CACHE INTERNAL "")
  set(RAVELIN_SMALL_CROSS_TARGETS ${RAVELIN_SMALL_CROSS_TARGETS} ${target} CACHE INTERNAL "")
  set(RAVELIN_TEMPLATE_${target} ${template} CACHE INTERNAL "")
endfunction()

# The sanitizer and fuzz builds check this machine's code only.
if(NOT RAVELIN_SANITIZE AND NOT RAVELIN_FUZZ)
  set(RAVELIN_CROSS_TARGETS "" CACHE INTERNAL "")
  set(RAVELIN_SMALL_CROSS_TARGETS "" CACHE INTERNAL "")
  ravelin_cross_template(windows toolchain-windows.cmake x86_64-w64-mingw32-g++-posix
    viewer-windows.exe viewer_template.exe ON g++-mingw-w64-x86-64-posix)
  if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "aarch64|arm64")
    ravelin_small_template(linux-arm64 aarch64-linux-musl viewer-linux-arm64
      "dpkg --add-architecture arm64 && apt-get update && apt-get install musl-dev:arm64 linux-libc-dev-arm64-cross")
    if(NOT "linux-arm64" IN_LIST RAVELIN_SMALL_CROSS_TARGETS)
      ravelin_cross_template(linux-arm64 toolchain-linux-arm64.cmake aarch64-linux-gnu-g++
        viewer-linux-arm64 viewer_template OFF g++-aarch64-linux-gnu)
    endif()
  endif()
endif()

# ravelin_target_program(TARGET OUTPUT SOURCE): OUTPUT, the program of the
# readable SOURCE for TARGET, made by `ravelin build --target` (for tests).
function(ravelin_target_program target output source)
  get_filename_component(dir ${output} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  set(template ${RAVELIN_LIB_DIR}/${RAVELIN_TEMPLATE_${target}})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ravelin build --target ${target} ${source} -o ${output}
    DEPENDS ravelin template-${target} ${template} ${source}
    COMMENT "ravelin build --target ${target} ${output}"
    VERBATIM)
endfunction()
