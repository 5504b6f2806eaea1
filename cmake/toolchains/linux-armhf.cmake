# Linux ARM controllers (32-bit, hard float): Debian's cross compiler with its own sysroot, the target's libraries
# that the cross sysroot lacks (libcurl, zlib) from Debian's armhf packages beside this machine's own, and qemu-arm
# to run what the build makes (the post-link stamp step, the scenario runs) on those armhf packages' runtime.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(PELLIMOR_CROSS_SYSROOT /usr/arm-linux-gnueabihf)
# The armhf packages live in this machine's own tree, under their architecture's folders (/usr/lib/arm-linux-gnueabihf,
# /usr/include/arm-linux-gnueabihf), which are searched before the shared ones; pkg-config reads the armhf files.
set(CMAKE_FIND_ROOT_PATH ${PELLIMOR_CROSS_SYSROOT} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# The armhf C and C++ runtime (libc6:armhf, libstdc++6:armhf) with its loader in /lib: one set for every library a
# program loads. The cross sysroot's own loader would pick up the armhf libc of a newer release than its own.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /)
# Files, folders and their entries with 64-bit sizes, offsets and inode numbers, as this machine's file systems have
# them: without it a folder scan of a 32-bit program stops at the first entry whose cookie does not fit 32 bits.
add_compile_definitions(_FILE_OFFSET_BITS=64)
set(PELLIMOR_MODULES_ONLY ON CACHE BOOL "" FORCE)
