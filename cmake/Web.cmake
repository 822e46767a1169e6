# The web target: the template page viewer-web.html, the system compiled to
# WebAssembly with emscripten and put into one self-contained HTML page.
#
# In the ordinary build this finds em++ and builds the template in a build
# of its own (build/web-build) with emscripten's toolchain, into
# lib/ravelin/ where ravelin looks for it; add_document_program then writes
# each document as a page in build/web/. Without em++ the web target is
# left out. In the emscripten build itself (EMSCRIPTEN set) it builds the
# page from the system's layers and the web front end.

set(RAVELIN_TEMPLATE_DIR ${CMAKE_BINARY_DIR}/lib/ravelin)

if(EMSCRIPTEN)
  # The page's front end, ravelin_web, is the one platform/ builds here.
  add_executable(viewer_web ${PROJECT_SOURCE_DIR}/program/web_main.cpp)
  target_link_libraries(viewer_web PRIVATE ravelin_program ravelin_web)
  set_target_properties(viewer_web PROPERTIES SUFFIX .js)
  # A script and its WebAssembly, which web_page.py puts into the page as
  # base64 beside the script; the page compiles it itself (instantiateWasm)
  # as the script runs, so that the first screen follows without a wait
  # (or, in a page that carries its first screen, after the frame that
  # shows it).
  # The memory grows for a large record, which the page copies in
  # (_malloc). The page's files are its own (platform/page_files.cpp), so
  # the run-time brings no file system (FILESYSTEM=0), a fifth of its script
  # without it (docs/benchmarks.md). The waits for keys and delays suspend the code (ASYNCIFY)
  # instead of blocking the page. The page calls main itself once the
  # run-time is set up (INVOKE_RUN=0, onRuntimeInitialized): the run-time's
  # own call follows main's return, at the first wait, with an exit that
  # throws, and that throw cost the first screen about 1.5 ms.
  # The run-time library's own functions (C++ library, C library internals,
  # formatted output) never reach a wait, so they are left uninstrumented
  # (about a tenth of the code), as are the screen and video calls whose one
  # call through the host is observe(), which the page's host answers
  # without a wait (a fifth of the rest: every caller that reached a wait
  # only through them goes too); the rest of the system's code and the
  # machine keep the instrumentation, since they reach the waits through
  # the host. A function listed wrongly fails at run time: the Chromium
  # tests run every key path.
  target_link_options(viewer_web PRIVATE
    -Oz -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384
    -sASYNCIFY_REMOVE=@${PROJECT_SOURCE_DIR}/platform/web/asyncify_remove.txt
    -sENVIRONMENT=web -sINCOMING_MODULE_JS_API=[instantiateWasm,onRuntimeInitialized] -sINVOKE_RUN=0
    -sMALLOC=emmalloc -sINITIAL_MEMORY=4MB -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=256KB -sFILESYSTEM=0
    -sDYNAMIC_EXECUTION=0 -sTEXTDECODER=2)
  set_property(TARGET viewer_web APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/platform/web/asyncify_remove.txt)

  set(page ${RAVELIN_TEMPLATE_PAGE})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RAVELIN_TEMPLATE_DIR_OUT}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/web_page.py
            ${PROJECT_SOURCE_DIR}/platform/web/page.html $<TARGET_FILE:viewer_web> ${page}
    DEPENDS viewer_web ${PROJECT_SOURCE_DIR}/platform/web/page.html ${PROJECT_SOURCE_DIR}/cmake/web_page.py
    COMMENT "the template page viewer-web.html"
    VERBATIM)
  add_custom_target(web_page ALL DEPENDS ${page})
  return()
endif()

set(RAVELIN_WEB OFF)
find_program(RAVELIN_EMCONFIG em-config)
if(NOT RAVELIN_EMCONFIG)
  message(STATUS "em++ not found (Debian: apt install emscripten): the web target, "
                 "lib/ravelin/viewer-web.html and the pages in web/, is not built")
  return()
endif()
execute_process(COMMAND ${RAVELIN_EMCONFIG} EMSCRIPTEN_ROOT OUTPUT_VARIABLE root OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE failed)
set(toolchain ${root}/cmake/Modules/Platform/Emscripten.cmake)
if(failed OR NOT EXISTS ${toolchain})
  message(STATUS "emscripten's CMake toolchain not found (${toolchain}): the web target is not built")
  return()
endif()

include(ExternalProject)
set(RAVELIN_WEB ON)
set(RAVELIN_WEB_TEMPLATE ${RAVELIN_TEMPLATE_DIR}/viewer-web.html)
# emcc runs its tools with node; with a node that is not Debian's own it
# finds Debian's node modules only when told where they are.
set(web_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
ExternalProject_Add(web_template
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/web-build
  CMAKE_COMMAND ${web_env} ${CMAKE_COMMAND}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${toolchain}
    -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_CXX_FLAGS_RELEASE=-Oz -DNDEBUG -fno-rtti -fno-exceptions"
    -DBUILD_TESTING=OFF
    -DRAVELIN_TEMPLATE_PAGE=${RAVELIN_WEB_TEMPLATE}
    -DRAVELIN_TEMPLATE_DIR_OUT=${RAVELIN_TEMPLATE_DIR}
  BUILD_COMMAND ${web_env} ${CMAKE_COMMAND} --build <BINARY_DIR> --target web_page
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${RAVELIN_WEB_TEMPLATE}
  USES_TERMINAL_BUILD OFF)
install(FILES ${RAVELIN_WEB_TEMPLATE} DESTINATION lib/ravelin)
