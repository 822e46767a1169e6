# The small build's toolchain: clang for the target RAVELIN_TARGET (a musl
# triple, x86_64-linux-musl by default), musl's C library linked statically,
# libc++'s header-only templates for the C++ library, and no compiled C++
# runtime: runtime/small_runtime.cpp gives operator new and delete. Nothing
# from the host's glibc or libstdc++ is seen or linked.
#
# Inputs (cache or command line): RAVELIN_TARGET, RAVELIN_CLANG (the clang++
# to use), RAVELIN_LIBCXX_INCLUDE (libc++'s include/c++/v1 for that clang),
# RAVELIN_MUSL_INCLUDE and RAVELIN_MUSL_LIB (Debian: /usr/include/TRIPLE and
# /usr/lib/TRIPLE), RAVELIN_KERNEL_INCLUDE (a folder with the kernel's linux/,
# asm/ and asm-generic/ headers). cmake/SmallBuild.cmake finds them all.

set(CMAKE_SYSTEM_NAME Linux)
# The compiler checks' own small projects read this file too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RAVELIN_TARGET RAVELIN_CLANG RAVELIN_LIBCXX_INCLUDE
     RAVELIN_MUSL_INCLUDE RAVELIN_MUSL_LIB RAVELIN_KERNEL_INCLUDE RAVELIN_LLVM_AR RAVELIN_LLVM_RANLIB
     RAVELIN_LLVM_OBJCOPY)
if(NOT RAVELIN_TARGET)
  set(RAVELIN_TARGET x86_64-linux-musl)
endif()
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR "${RAVELIN_TARGET}")

# arm64: the machine outliner (repeated instruction runs become shared
# calls, which -Oz alone does not ask of the link-time build), the tiny code model
# (an address is one ADR, not ADRP and ADD: the whole program, its zeroed
# data included, is well within the model's 1 MiB, and the linker refuses
# it otherwise) and no frame pointer (as on x86-64): together they keep the
# arm64 program no larger than the x86-64 one (docs/benchmarks.md).
set(small_target_flags "")
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(small_target_flags "-moutline -mcmodel=tiny -fomit-frame-pointer")
endif()

set(CMAKE_CXX_COMPILER "${RAVELIN_CLANG}")
set(CMAKE_CXX_COMPILER_TARGET "${RAVELIN_TARGET}")
# The C++ headers come from libc++, configured here for musl; the out-of-line
# parts of libc++ (its extern templates) are instantiated in each program
# instead, since no libc++ library is linked.
# Set, not only initialised, so that a change here reaches an existing build
# (SmallBuild.cmake configures it again when this file changes).
set(CMAKE_CXX_FLAGS
  "-nostdlibinc -isystem ${RAVELIN_LIBCXX_INCLUDE} -isystem ${RAVELIN_MUSL_INCLUDE} -isystem ${RAVELIN_KERNEL_INCLUDE} \
-D_LIBCPP_HAS_MUSL_LIBC -D_LIBCPP_DISABLE_EXTERN_TEMPLATE \
-fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-unwind-tables -fno-asynchronous-unwind-tables \
-fno-stack-protector -fno-ident -Wno-unused-command-line-argument ${small_target_flags}" CACHE STRING "flags of the small build" FORCE)
# Smallest code, across the whole program (CMake's own -O3 is kept out).
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -flto -DNDEBUG" CACHE STRING "flags of the small build" FORCE)

# Linking: lld, musl's start files around the objects, musl's libc.a last.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -static -nostdlib")
set(CMAKE_CXX_STANDARD_LIBRARIES "${RAVELIN_MUSL_LIB}/libc.a")
set(CMAKE_CXX_LINK_EXECUTABLE
  "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> ${RAVELIN_MUSL_LIB}/crt1.o ${RAVELIN_MUSL_LIB}/crti.o <OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${RAVELIN_MUSL_LIB}/crtn.o")
set(CMAKE_AR "${RAVELIN_LLVM_AR}" CACHE FILEPATH "archiver that reads LTO objects")
set(CMAKE_RANLIB "${RAVELIN_LLVM_RANLIB}" CACHE FILEPATH "index for LTO archives")

# Nothing of the host is found by find_package or find_library.
set(CMAKE_FIND_ROOT_PATH "${RAVELIN_MUSL_LIB}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
