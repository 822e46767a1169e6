# The small build: the template viewer is built by clang against musl, statically, at -Oz with LTO, without exceptions, RTTI or a
# compiled C++ library (cmake/musl-toolchain.cmake), in a build of their own
# in BUILD/small; everything else (ravelin, which links md4c, the tests, the
# benchmarks) is built by the host's compiler as usual.
#
# RAVELIN_SMALL (on by default, off for the sanitizer and fuzz builds) picks
# it; off, the programs are linked statically against the host's C library
# as before (about 900 KB each). RAVELIN_TARGET names the musl triple;
# cmake/CrossTemplates.cmake makes the arm64 template with a second small
# build (ravelin_small_project) for aarch64-linux-musl.
# When the toolchain is missing, configuring stops and names the Debian
# packages (bash .ci/setup installs them).

option(RAVELIN_SMALL "Build the programs and ravelin with clang against musl (small static files)" ON)
set(RAVELIN_TARGET "x86_64-linux-musl" CACHE STRING "the musl target triple of the small build")
# The checked builds, and the builds of the other systems' templates (their
# own toolchains) and of the web page, are not small builds.
if(RAVELIN_SANITIZE OR RAVELIN_FUZZ OR RAVELIN_TEMPLATE_ONLY OR EMSCRIPTEN)
  set(RAVELIN_SMALL OFF)
endif()

# Inside the small build: every program gets the small runtime and a map
# file, BUILD/small/maps/NAME.map, that says where its bytes go.
# The section headers go once linked (about 1 KB): a program runs from its
# program headers alone, and ravelin finds the record by its marker.
function(ravelin_small_program target)
  if(RAVELIN_SMALL_INNER)
    target_link_libraries(${target} PRIVATE ravelin_runtime)
    target_link_options(${target} PRIVATE -Wl,--icf=safe -Wl,--build-id=none
                        "-Wl,-Map=${CMAKE_BINARY_DIR}/maps/${target}.map")
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND ${RAVELIN_LLVM_OBJCOPY} --strip-sections $<TARGET_FILE:${target}>)
  endif()
endfunction()

# The work over every cell of a frame (the screen writes, the renderer's
# comparisons), the status line and the video BIOS's scrolls, done at every
# key, are optimized for speed as well as size (-Os); the rest for size alone
# (-Oz). The line drawing, the line index, the find's scan and the key
# decoder were at -Os too; at -Oz they take less room for no change measured
# from outside (docs/benchmarks.md). The renderer at -Os costs about 1 KB.
# The terminal host stays at -Oz: it makes a few calls a frame, none a cell.
# The folder that compiles one of these files names it, beside its target:
# platform/ (video_bios.cpp, terminal/renderer.cpp), screen/ (screen.cpp) and
# viewer/ (status_line.cpp). On arm64 the size comes first (its program is
# to be no larger than the x86-64 one): -Oz throughout, and RAVELIN_SIZE_FIRST
# leaves out the renderer's work that only saves time.
function(ravelin_per_frame_sources)
  if(RAVELIN_SMALL_INNER AND NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -Os)
  elseif(RAVELIN_SMALL_INNER)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_DEFINITIONS RAVELIN_SIZE_FIRST)
  endif()
endfunction()

if(RAVELIN_SMALL_INNER)
  # The toolchain file's digest is passed only so that a change of the file
  # configures this build again.
  message(VERBOSE "small build, toolchain ${RAVELIN_TOOLCHAIN_DIGEST}")
  add_library(ravelin_runtime STATIC ${PROJECT_SOURCE_DIR}/runtime/small_runtime.cpp
              ${PROJECT_SOURCE_DIR}/runtime/block_allocator.cpp)
  target_include_directories(ravelin_runtime PRIVATE ${PROJECT_SOURCE_DIR})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/maps)
  return()
endif()
# ravelin_small_musl(TRIPLE ARGS MISSING): finds musl's headers and
# libraries for the musl TRIPLE and the kernel's headers for its processor;
# sets ARGS to the inner build's -D arguments for them and MISSING to the
# Debian packages that are not there. The kernel's headers are seen through
# a folder of their own, so that no other header of a glibc is: the host's
# (linux-libc-dev) for the host's processor, a cross compiler's
# (/usr/aarch64-linux-gnu/include, linux-libc-dev-arm64-cross) for another.
function(ravelin_small_musl triple args_var missing_var)
  string(REGEX MATCH "^[^-]+" arch "${triple}")
  set(gnu ${arch}-linux-gnu)
  set(missing)
  find_path(RAVELIN_MUSL_INCLUDE_${arch} NAMES stdio.h
            PATHS /usr/include/${triple} /usr/lib/musl/include NO_DEFAULT_PATH)
  find_path(RAVELIN_MUSL_LIB_${arch} NAMES libc.a crt1.o
            PATHS /usr/lib/${triple} /usr/lib/musl/lib NO_DEFAULT_PATH)
  set(include ${RAVELIN_MUSL_INCLUDE_${arch}})
  set(lib ${RAVELIN_MUSL_LIB_${arch}})
  if(NOT include OR NOT lib OR NOT EXISTS ${lib}/crt1.o OR NOT EXISTS ${include}/bits/alltypes.h)
    list(APPEND missing musl-dev)
  endif()
  find_path(RAVELIN_KERNEL_ASM_${arch} NAMES asm/ioctls.h
            PATHS /usr/include/${gnu} /usr/${gnu}/include NO_DEFAULT_PATH)
  find_path(RAVELIN_KERNEL_LINUX_${arch} NAMES linux/lp.h asm-generic/ioctls.h
            PATHS /usr/${gnu}/include /usr/include NO_DEFAULT_PATH)
  set(asm ${RAVELIN_KERNEL_ASM_${arch}})
  set(linux ${RAVELIN_KERNEL_LINUX_${arch}})
  if(NOT asm OR NOT linux)
    list(APPEND missing linux-libc-dev)
  endif()
  set(${missing_var} ${missing} PARENT_SCOPE)
  if(missing)
    return()
  endif()
  set(kernel ${CMAKE_BINARY_DIR}/small-kernel-include/${arch})
  file(MAKE_DIRECTORY ${kernel})
  file(CREATE_LINK ${linux}/linux ${kernel}/linux SYMBOLIC)
  file(CREATE_LINK ${linux}/asm-generic ${kernel}/asm-generic SYMBOLIC)
  file(CREATE_LINK ${asm}/asm ${kernel}/asm SYMBOLIC)
  set(${args_var} -DRAVELIN_TARGET=${triple} -DRAVELIN_MUSL_INCLUDE=${include}
      -DRAVELIN_MUSL_LIB=${lib} -DRAVELIN_KERNEL_INCLUDE=${kernel} PARENT_SCOPE)
endfunction()

# ravelin_small_project(NAME DIR TRIPLE MUSL_ARGS EXTERNALPROJECT_ARGS...):
# a small build of this source tree for TRIPLE in DIR, run on every build
# (a few milliseconds when nothing changed). The toolchain file's digest is
# passed only so that a change of the file configures the build again.
function(ravelin_small_project name dir musl_args)
  set(toolchain ${PROJECT_SOURCE_DIR}/cmake/musl-toolchain.cmake)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${toolchain})
  file(MD5 ${toolchain} digest)
  ExternalProject_Add(${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${dir}
    PREFIX ${dir}-stamp
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${toolchain}
      -DRAVELIN_TOOLCHAIN_DIGEST=${digest}
      -DCMAKE_BUILD_TYPE=Release
      -DRAVELIN_SMALL_INNER=ON
      -DRAVELIN_WERROR=${RAVELIN_WERROR}
      -DRAVELIN_CLANG=${RAVELIN_CLANG}
      -DRAVELIN_LLVM_AR=${RAVELIN_LLVM_AR}
      -DRAVELIN_LLVM_RANLIB=${RAVELIN_LLVM_RANLIB}
      -DRAVELIN_LLVM_OBJCOPY=${RAVELIN_LLVM_OBJCOPY}
      -DRAVELIN_LIBCXX_INCLUDE=${RAVELIN_LIBCXX_INCLUDE}
      ${musl_args}
    BUILD_ALWAYS ON
    ${ARGN})
endfunction()

if(NOT RAVELIN_SMALL)
  return()
endif()

# Finds the toolchain: a clang, its lld and llvm-ar, the libc++ headers of
# the same LLVM (for every target), musl's headers and libraries and the
# kernel's headers for RAVELIN_TARGET.
set(small_missing)
find_program(RAVELIN_CLANG NAMES clang++ clang++-19 clang++-18 clang++-17 clang++-16 clang++-15 clang++-14)
if(RAVELIN_CLANG)
  execute_process(COMMAND ${RAVELIN_CLANG} -print-resource-dir
                  OUTPUT_VARIABLE small_resource OUTPUT_STRIP_TRAILING_WHITESPACE)
  # .../llvm-N/lib/clang/VERSION: the LLVM folder is three up.
  get_filename_component(small_llvm "${small_resource}/../../.." ABSOLUTE)
else()
  list(APPEND small_missing clang)
endif()
find_program(RAVELIN_LLD NAMES ld.lld HINTS ${small_llvm}/bin)
if(NOT RAVELIN_LLD)
  list(APPEND small_missing lld)
endif()
find_program(RAVELIN_LLVM_AR NAMES llvm-ar HINTS ${small_llvm}/bin)
find_program(RAVELIN_LLVM_RANLIB NAMES llvm-ranlib HINTS ${small_llvm}/bin)
find_program(RAVELIN_LLVM_OBJCOPY NAMES llvm-objcopy HINTS ${small_llvm}/bin)
if(NOT RAVELIN_LLVM_AR OR NOT RAVELIN_LLVM_RANLIB OR NOT RAVELIN_LLVM_OBJCOPY)
  list(APPEND small_missing llvm)
endif()
find_path(RAVELIN_LIBCXX_INCLUDE NAMES __config_site __config
          HINTS ${small_llvm}/include/c++/v1 NO_DEFAULT_PATH)
if(NOT RAVELIN_LIBCXX_INCLUDE)
  list(APPEND small_missing libc++-dev)
endif()
ravelin_small_musl(${RAVELIN_TARGET} small_musl_args small_musl_missing)
list(APPEND small_missing ${small_musl_missing})
if(small_missing)
  list(JOIN small_missing " " small_packages)
  message(FATAL_ERROR
    "The small programs need clang with lld and libc++'s headers and musl for ${RAVELIN_TARGET}; "
    "missing: ${small_packages}.\n"
    "Debian: apt-get install clang lld llvm libc++-dev musl-dev linux-libc-dev (or: bash .ci/setup).\n"
    "Configure with -DRAVELIN_SMALL=OFF for the large programs linked against the host's C library.")
endif()

# The small build of this machine's template and of the first-screen
# program ravelin carries, in BUILD/small/template (ravelin itself is built
# by the host's compiler: it links md4c).
include(ExternalProject)
set(small_dir ${CMAKE_BINARY_DIR}/small)
set(RAVELIN_SMALL_TEMPLATE ${small_dir}/template/viewer_template)
set(RAVELIN_SMALL_FIRST_SCREEN ${small_dir}/template/first_screen_template)
ravelin_small_project(ravelin_small ${small_dir} "${small_musl_args}"
  CMAKE_ARGS -DBUILD_TESTING=OFF
  INSTALL_COMMAND ${CMAKE_COMMAND} -E true
  BUILD_BYPRODUCTS ${RAVELIN_SMALL_TEMPLATE} ${RAVELIN_SMALL_FIRST_SCREEN})

# ravelin/CMakeLists.txt calls this in place of building the template.
function(ravelin_small_imports)
  add_executable(viewer_template IMPORTED GLOBAL)
  set_target_properties(viewer_template PROPERTIES IMPORTED_LOCATION ${RAVELIN_SMALL_TEMPLATE})
  add_dependencies(viewer_template ravelin_small)
  add_executable(first_screen_template IMPORTED GLOBAL)
  set_target_properties(first_screen_template PROPERTIES IMPORTED_LOCATION ${RAVELIN_SMALL_FIRST_SCREEN})
  add_dependencies(first_screen_template ravelin_small)
endfunction()
