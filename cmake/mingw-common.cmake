# The -posix flavour: GoogleTest needs std::mutex and std::thread.
set(CMAKE_C_COMPILER ${TOOL_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOL_PREFIX}-g++-posix)
include(${CMAKE_CURRENT_LIST_DIR}/windows-target.cmake)
