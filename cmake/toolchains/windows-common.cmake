# What the Windows toolchains share: the compilers of PELLIMOR_MINGW_PREFIX, their own sysroot, a modules-only build.
set(CMAKE_C_COMPILER ${PELLIMOR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELLIMOR_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PELLIMOR_MINGW_PREFIX}-windres)
set(PELLIMOR_CROSS_SYSROOT /usr/${PELLIMOR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH ${PELLIMOR_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(PELLIMOR_MODULES_ONLY ON CACHE BOOL "" FORCE)
# The C runtime's reentrant time functions (localtime_r, gmtime_r) under their POSIX names; Windows 7 and later.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS=200112L _WIN32_WINNT=0x0601)
