# 64-bit build of the same sources: a portability check.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOOL_PREFIX x86_64-w64-mingw32)
set(RC_TARGET pe-x86-64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
