# What every toolchain of the project shares, included after it has named its compilers: the
# resource compiler, where the target's headers and libraries are, and Wine to run what is
# built. Needs TOOL_PREFIX and RC_TARGET.

# llvm-windres stores the class of a CONTROL statement as written (GNU windres upper-cases a
# class it does not know). It preprocesses with clang.
file(GLOB LLVM_BIN_DIRS /usr/lib/llvm-*/bin)
find_program(LLVM_WINDRES NAMES llvm-windres llvm-windres-14 llvm-windres-15 llvm-windres-16
             PATHS ${LLVM_BIN_DIRS} REQUIRED)
set(CMAKE_RC_COMPILER ${LLVM_WINDRES})
set(CMAKE_RC_FLAGS_INIT "--target=${RC_TARGET}")

set(CMAKE_FIND_ROOT_PATH /usr/${TOOL_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Wine runs the tests in the project's own prefix, also when ctest is started by hand.
find_program(WINE_PROGRAM wine REQUIRED)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL x86_64)
  set(WINE_ARCH win64)
else()
  set(WINE_ARCH win32)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/lab-wine.sh ${WINE_ARCH})
