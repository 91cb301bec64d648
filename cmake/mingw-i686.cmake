# Cross-compiles 32-bit Windows executables with mingw-w64; tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOOL_PREFIX i686-w64-mingw32)
set(RC_TARGET pe-i386)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
