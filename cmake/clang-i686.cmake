# 32-bit Windows executables built by clang on the mingw-w64 headers and the GNU toolchain's
# runtime (libstdc++, libgcc, winpthread): a second compiler over the same sources.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOOL_PREFIX i686-w64-mingw32)
set(RC_TARGET pe-i386)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${TOOL_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${TOOL_PREFIX})
# With the sysroot, clang searches only the mingw-w64 headers and libraries, never /usr/include.
set(CMAKE_SYSROOT /usr/${TOOL_PREFIX})

# clang does not find the GNU runtime on its own: Debian names its folder "12-posix", which is
# no version number to clang's driver. Ask the GNU compiler where it is.
execute_process(COMMAND ${TOOL_PREFIX}-g++-posix -print-libgcc-file-name
                OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(GNU_RUNTIME_DIR ${libgcc} DIRECTORY)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${GNU_RUNTIME_DIR}/include/c++
    ${GNU_RUNTIME_DIR}/include/c++/${TOOL_PREFIX} ${GNU_RUNTIME_DIR}/include/c++/backward)
# -B: the GNU crtbegin.o and crtend.o, which register the unwind tables; mingw-w64's own pair
# does not, and a thrown exception then ends the program. -pthread puts winpthread in the
# driver's library group, after libgcc_eh, which needs it. lld: GNU ld warns about every
# type-name section that clang and GCC pad differently.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-B${GNU_RUNTIME_DIR} -L${GNU_RUNTIME_DIR} -pthread -fuse-ld=lld")

include(${CMAKE_CURRENT_LIST_DIR}/windows-target.cmake)
