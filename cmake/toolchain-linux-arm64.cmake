# arm64 (aarch64) Linux with Debian's cross compiler, static glibc:
# apt-get install g++-aarch64-linux-gnu qemu-user-static
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
find_program(RAVELIN_QEMU_AARCH64 qemu-aarch64-static)
if(RAVELIN_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${RAVELIN_QEMU_AARCH64})
endif()
