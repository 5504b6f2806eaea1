#include "platform/kelmar/ModuleLoader.h"

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#else
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <utility>
#include <vector>

namespace kelmar {

namespace {

#ifdef _WIN32

// The system's loader ignores the reserved words of the DOS header that carry the stamp: the file loads as it is.
void* openModule(const std::string& path, std::vector<uint8_t>, std::string& error)
{
    HMODULE handle = ::LoadLibraryW(std::filesystem::path(path).wstring().c_str());
    if (!handle)
        error = "cannot load " + path + " (system error " + std::to_string(::GetLastError()) + ")";
    return reinterpret_cast<void*>(handle);
}

void* moduleEntry(void* handle)
{
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle), "LibWrap"));
}

#else

// This system's loader refuses a library whose ELF identification padding is not zero, and the header stamp lives
// in that padding. The module is therefore loaded from a private in-memory copy with the stamp cleared; the file
// itself keeps its stamp. The copy stays open for the life of the process, as the loaded module does.
std::string loadableCopy(const std::string& path, std::vector<uint8_t> bytes, std::string& error)
{
    std::fill(bytes.begin() + kStampOffset, bytes.begin() + kStampOffset + 6, 0);
    std::string name = path.substr(path.find_last_of('/') + 1);
    int fd = ::memfd_create(name.c_str(), MFD_CLOEXEC);
    if (fd < 0) {
        error = "cannot make a loadable copy of " + path;
        return {};
    }
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            error = "cannot make a loadable copy of " + path;
            return {};
        }
        done += static_cast<size_t>(n);
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

void* openModule(const std::string& path, std::vector<uint8_t> bytes, std::string& error)
{
    std::string copy = loadableCopy(path, std::move(bytes), error);
    if (copy.empty())
        return nullptr;
    void* handle = ::dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        error = why ? why : "cannot load " + path;
    }
    return handle;
}

void* moduleEntry(void* handle)
{
    return ::dlsym(handle, "LibWrap");
}

#endif

} // namespace

std::optional<LoadedModule> loadModule(Runtime& runtime, const std::string& path, std::optional<uint16_t> libId,
                                       std::string& error)
{
    // One read serves the identity and the loadable copy.
    std::vector<uint8_t> bytes;
    if (!readModuleFile(path, bytes, error))
        return std::nullopt;
    auto identity = moduleIdentityOf(bytes, path, error);
    if (!identity)
        return std::nullopt;
    if (identity->badRecordSize) {
        error = path + ": the section " + recordSectionOf(*identity) + " is not " + std::to_string(kModuleRecordSize) +
                " bytes";
        return std::nullopt;
    }
    LoadedModule module;
    module.identity = *identity;
    module.older = !identity->record;

    Record r;
    r.kind = Record::Kind::Load;
    r.text = path.substr(path.find_last_of("/\\") + 1);
    r.a = identity->libId;
    r.b = identity->version;
    r.c = identity->kind;
    r.d = identity->record ? identity->record->interfaceVersion : 0;
    r.time = runtime.elapsedMs();
    runtime.journal().append(r);

    // The module's undefined runtime functions resolve against what the process has loaded already. A module is
    // never unloaded: its threads and the journal's texts may outlive any scenario step.
    void* handle = openModule(path, std::move(bytes), error);
    if (!handle)
        return std::nullopt;
    void* entry = moduleEntry(handle);
    if (!entry) {
        error = path + " exports no LibWrap";
        return std::nullopt;
    }

    HCTX context = runtime.openContext(path);
    try {
        if (module.older)
            module.libWrap = reinterpret_cast<int (*)(HCTX)>(entry)(context);
        else
            module.libWrap = reinterpret_cast<int (*)(HCTX, uint16_t)>(entry)(context, libId.value_or(identity->libId));
    } catch (const TaskStop&) {
        module.libWrap = 0;
    }
    runtime.closeContext(context);

    Record result;
    result.kind = Record::Kind::LibWrap;
    result.a = static_cast<uint32_t>(module.libWrap);
    result.time = runtime.elapsedMs();
    runtime.journal().append(result);
    return module;
}

} // namespace kelmar
