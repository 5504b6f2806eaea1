# Windows x86 (32-bit) machines: the MinGW-w64 cross compiler with POSIX threads. What the build makes runs only under
# 32-bit wine, on a machine that runs 32-bit programs (scripts/cross-win runs the scenarios there); so that the build
# itself needs no such machine, the post-link stamp step uses this machine's own qor-stamp (PELLIMOR_STAMP_TOOL).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(PELLIMOR_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/windows-common.cmake)
