// The entry every task module shares: its identity record, the trace that tells the runtime it was loaded, LibWrap
// (which checks the identity against the runtime and registers the task), compiled once into each module with
// that module's values. QOR_OLDER_ENTRY builds the older form: LibWrap(context), which binds the runtime by name
// and registers without a task name, with the record kept in the module's data instead of a section of its own.
#include "modules/common/LibInfo.h"

#include <cstdio>

#if !defined(QOR_LIB_ID) || !defined(QOR_LIB_VERSION) || !defined(QOR_LIB_KIND) || !defined(QOR_INTERFACE_VERSION)
#error "a task module is built with qor_add_task_module, which gives its identity"
#endif

#ifdef _WIN32
#include <windows.h>
#define QOR_EXPORT extern "C" __declspec(dllexport)
#define QOR_RECORD_SECTION ".qor.lib"
#else
#define QOR_EXPORT extern "C" __attribute__((visibility("default")))
#define QOR_RECORD_SECTION ".qor.libsec"
#endif

// The record's section holds the record alone: clang's address sanitizer would pad the variable with a red zone.
#if defined(__clang__)
#define QOR_RECORD_UNPADDED __attribute__((no_sanitize("address")))
#else
#define QOR_RECORD_UNPADDED
#endif

namespace {

int registerTask(HCTX context);

} // namespace

#ifdef QOR_OLDER_ENTRY

#ifndef _WIN32
#include <dlfcn.h>
#endif

// The runtime finds the record by the marker in front of it; the registration routine's address follows it.
struct OlderRecord {
    uint32_t marker;
    LibInfo info;
    int (*registration)(HCTX);
};

extern "C" {
__attribute__((used))
OlderRecord qorOlderRecord = {0x4C524F51u, // "QORL"
                              {QOR_LIB_ID, 0, QOR_LIB_VERSION, QOR_LIB_KIND, QOR_INTERFACE_VERSION},
                              &registerTask};
}
#define QOR_RECORD qorOlderRecord.info

#else

extern "C" {
// Its natural alignment, so that the section is exactly the record (a wider alignment pads a PE section).
__attribute__((section(QOR_RECORD_SECTION), used, aligned(4)))
QOR_RECORD_UNPADDED LibInfo qorLibInfo = {QOR_LIB_ID, 0, QOR_LIB_VERSION, QOR_LIB_KIND, QOR_INTERFACE_VERSION};
}
#define QOR_RECORD qorLibInfo

#endif

namespace {

// A failed registration is reported as a failure: the runtime must not count on a task that does not exist.
int registerTask(HCTX context)
{
    if (qorBeforeRegistration)
        qorBeforeRegistration();
#if defined(QOR_TASK_NAME) && !defined(QOR_OLDER_ENTRY)
    int registered = ExportTaskName(&qorTaskForm, context, QOR_TASK_NAME);
#else
    int registered = ExportTask(&qorTaskForm, context);
#endif
    if (!registered) {
        Trace('F', "Task registration failed, LibID=", QOR_RECORD.LibID);
        return 0;
    }
    return 1;
}

#ifndef _WIN32
// Runs when the library is loaded. The build links this file last, so every other static constructor of the
// module has run before.
__attribute__((constructor)) void traceModuleLoaded()
{
    Trace('S', "USERSTUB: Module loaded, LibID=", QOR_RECORD.LibID);
}
#endif

} // namespace

#ifdef _WIN32
// The library's entry point: the load trace when a process attaches it; the module wants no notice of threads.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        Trace('W', "Module loaded, LibID=", QOR_RECORD.LibID);
        ::DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
#endif

#ifdef QOR_OLDER_ENTRY

namespace {

// The runtime's library, when the process has it loaded already (it is never loaded here), and its functions.
#ifdef _WIN32
void* bindRuntime()
{
    return reinterpret_cast<void*>(::GetModuleHandleA(KELMAR_LIBRARY_NAME));
}
void* runtimeFunction(void* runtime, const char* name)
{
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(runtime), name));
}
void unbindRuntime(void*) {}
#else
void* bindRuntime()
{
    return ::dlopen(KELMAR_LIBRARY_NAME, RTLD_NOLOAD | RTLD_LAZY);
}
void* runtimeFunction(void* runtime, const char* name)
{
    return ::dlsym(runtime, name);
}
void unbindRuntime(void* runtime)
{
    ::dlclose(runtime);
}
#endif

// The runtime shows (and records) the box when it can be bound; a module that could not bind it has only standard
// error left.
void messageBox(void* runtime, const char* text)
{
    auto show = runtime
                    ? reinterpret_cast<void (*)(const char*, const char*)>(runtimeFunction(runtime, "MessageBoxShow"))
                    : nullptr;
    if (show)
        show(text, "WinKELMAR");
    else
        std::fprintf(stderr, "WinKELMAR: %s\n", text);
}

} // namespace

QOR_EXPORT int LibWrap(HCTX context)
{
    void* runtime = bindRuntime();
    if (!runtime) {
        messageBox(nullptr, "Unable to bind with WinKELMAR");
        return 0;
    }
    auto coreVersion = reinterpret_cast<uint32_t (*)()>(runtimeFunction(runtime, "_CoreVersion"));
    if (!coreVersion) {
        messageBox(runtime, "Unable to get WinKELMAR version");
        unbindRuntime(runtime);
        return 0;
    }
    int result = 0;
    if (coreVersion() == QOR_RECORD.LibVersion) {
        result = registerTask(context);
    } else {
        Trace('E', "Library Version mismatch LibID=", QOR_RECORD.LibID);
        Trace('E', "Library Version mismatch LibVersion=", QOR_RECORD.LibVersion);
        Trace('E', "WinKelmar version =", coreVersion());
        messageBox(runtime, "WinKELMAR version mismatch ");
    }
    unbindRuntime(runtime);
    return result;
}

#else

QOR_EXPORT int LibWrap(HCTX context, uint16_t libraryId)
{
    if (libraryId == QOR_RECORD.LibID && QOR_RECORD.LibVersion == CoreVersion())
        return registerTask(context);
    Trace('F', "Library Version mismatch LibID=", QOR_RECORD.LibID);
    Trace('F', "Library Version mismatch LibVersion=", QOR_RECORD.LibVersion);
    Trace('F', "WinKelmar version =", CoreVersion());
    return 0;
}

#endif
