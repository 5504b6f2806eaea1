// The entry every task module shares: its identity record, the trace that tells the runtime it was loaded, LibWrap
// (which checks the identity against the runtime and registers the task), compiled once into each module with
// that module's values. QOR_OLDER_ENTRY builds the older form: LibWrap(context), which binds the runtime by name
// and registers without a task name, with the record kept in the module's data instead of a section of its own.
#include "modules/common/LibInfo.h"

#include <cstdio>

#if !defined(QOR_LIB_ID) || !defined(QOR_LIB_VERSION) || !defined(QOR_LIB_KIND) || !defined(QOR_INTERFACE_VERSION)
#error "a task module is built with qor_add_task_module, which gives its identity"
#endif

#define QOR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int registerTask(HCTX context);

} // namespace

#ifdef QOR_OLDER_ENTRY

#include <dlfcn.h>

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
__attribute__((section(".qor.libsec"), used))
LibInfo qorLibInfo = {QOR_LIB_ID, 0, QOR_LIB_VERSION, QOR_LIB_KIND, QOR_INTERFACE_VERSION};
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

// Runs when the library is loaded. The build links this file last, so every other static constructor of the
// module has run before.
__attribute__((constructor)) void traceModuleLoaded()
{
    Trace('S', "USERSTUB: Module loaded, LibID=", QOR_RECORD.LibID);
}

} // namespace

#ifdef QOR_OLDER_ENTRY

namespace {

// The runtime shows (and records) the box when it can be bound; a module that could not bind it has only standard
// error left.
void messageBox(void* runtime, const char* text)
{
    auto show = runtime ? reinterpret_cast<void (*)(const char*, const char*)>(::dlsym(runtime, "MessageBoxShow"))
                        : nullptr;
    if (show)
        show(text, "WinKELMAR");
    else
        std::fprintf(stderr, "WinKELMAR: %s\n", text);
}

} // namespace

QOR_EXPORT int LibWrap(HCTX context)
{
    void* runtime = ::dlopen(KELMAR_LIBRARY_NAME, RTLD_NOLOAD | RTLD_LAZY);
    if (!runtime) {
        messageBox(nullptr, "Unable to bind with WinKELMAR");
        return 0;
    }
    auto coreVersion = reinterpret_cast<uint32_t (*)()>(::dlsym(runtime, "_CoreVersion"));
    if (!coreVersion) {
        messageBox(runtime, "Unable to get WinKELMAR version");
        ::dlclose(runtime);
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
    ::dlclose(runtime);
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
