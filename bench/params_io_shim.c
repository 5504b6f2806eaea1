/* Fault injection for the parameter-file harness, preloaded into its writer process. Only writes to files whose
 * name contains ".arx" (the parameter files and their temporary files) are touched:
 *   PARAMS_SHIM_SHORT=N   after N bytes in all, a write comes back short and every later one fails with ENOSPC
 *   PARAMS_SHIM_FSYNC=K   the K-th fsync of such a file fails with EIO */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static long long written;
static long fsyncs;

static int isParamFile(int fd)
{
    char link[64];
    char target[512];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return 0;
    target[n] = '\0';
    return strstr(target, ".arx") != NULL;
}

ssize_t write(int fd, const void* buffer, size_t count)
{
    static ssize_t (*real)(int, const void*, size_t);
    if (!real)
        real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    const char* limitText = getenv("PARAMS_SHIM_SHORT");
    if (!limitText || !isParamFile(fd))
        return real(fd, buffer, count);
    long long limit = atoll(limitText);
    if (written >= limit) {
        errno = ENOSPC;
        return -1;
    }
    if (written + (long long)count > limit)
        count = (size_t)(limit - written);
    ssize_t done = real(fd, buffer, count);
    if (done > 0)
        written += done;
    return done;
}

int fsync(int fd)
{
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    const char* failText = getenv("PARAMS_SHIM_FSYNC");
    if (failText && isParamFile(fd) && ++fsyncs == atol(failText)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}
