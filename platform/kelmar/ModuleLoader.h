// Loading a task module into the runtime: read its identity from the file, load it (its static constructors run,
// the module's load trace among them), and enter it through LibWrap, which registers its task or refuses.
#pragma once

#include "platform/kelmar/ModuleIdentity.h"
#include "platform/kelmar/Runtime.h"

#include <optional>
#include <string>

namespace kelmar {

struct LoadedModule {
    ModuleIdentity identity;
    bool older = false; // no module record section: the older entry LibWrap(context)
    int libWrap = 0;    // what LibWrap returned
};

// Loads `path` into `runtime` and calls LibWrap with `libId` (default: the header stamp's). Nullopt with `error` set
// when the module cannot be loaded or has no LibWrap; LibWrap's refusal is not an error (libWrap 0).
std::optional<LoadedModule> loadModule(Runtime& runtime, const std::string& path, std::optional<uint16_t> libId,
                                       std::string& error);

} // namespace kelmar
