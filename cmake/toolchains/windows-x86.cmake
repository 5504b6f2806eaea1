# Windows x86 (32-bit) machines: the MinGW-w64 cross compiler with POSIX threads. What the build makes cannot run on
# a machine without 32-bit support; the post-link stamp step uses this machine's own qor-stamp
# (PELLIMOR_STAMP_TOOL), and the x64 twin of this build (windows-x64.cmake) runs the scenarios under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(PELLIMOR_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/windows-common.cmake)
