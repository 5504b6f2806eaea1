// qor-stamp: the post-link step of every task module. It checks the module record that the library carries in
// its section against the identity the build gives, and writes that identity into the header stamp (bytes 10-15
// of the ELF identification bytes; the reserved words of a Windows library's DOS header, with the module's name),
// where the runtime and the installer read it.
//   qor-stamp LIBRARY LIB_ID VERSION KIND INTERFACE [--older] [--name NAME]
// --older: the module keeps its record in its data (the older entry), so there is no section to check.
// --name: the name a Windows library's stamp carries (none by default).
#include "platform/kelmar/ModuleIdentity.h"
#include "platform/kelmar/RecordLayout.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    bool older = false;
    std::string name;
    bool usage = argc < 6;
    for (int i = 6; i < argc && !usage; ++i) {
        const std::string option = argv[i];
        if (option == "--older")
            older = true;
        else if (option == "--name" && i + 1 < argc)
            name = argv[++i];
        else
            usage = true;
    }
    if (usage) {
        std::fprintf(stderr, "usage: qor-stamp LIBRARY LIB_ID VERSION KIND INTERFACE [--older] [--name NAME]\n");
        return 2;
    }
    const std::string path = argv[1];
    int64_t values[4];
    for (int i = 0; i < 4; ++i) {
        auto n = kelmar::parseInteger(argv[2 + i]);
        int64_t limit = i == 3 ? 0xFFFFFFFFll : 0xFFFFll;
        if (!n || *n < 0 || *n > limit) {
            std::fprintf(stderr, "qor-stamp: \"%s\" is not a valid value\n", argv[2 + i]);
            return 2;
        }
        values[i] = *n;
    }
    auto libId = static_cast<uint16_t>(values[0]);
    auto version = static_cast<uint16_t>(values[1]);
    auto kind = static_cast<uint16_t>(values[2]);
    auto interface = static_cast<uint32_t>(values[3]);

    std::string error;
    auto identity = kelmar::readModuleIdentity(path, error);
    if (!identity) {
        std::fprintf(stderr, "qor-stamp: %s\n", error.c_str());
        return 1;
    }
    if (!older) {
        if (!identity->record) {
            std::fprintf(stderr, "qor-stamp: %s has no %u-byte section %s\n", path.c_str(),
                         static_cast<unsigned>(kelmar::kModuleRecordSize), kelmar::recordSectionOf(*identity));
            return 1;
        }
        const kelmar::ModuleRecord& r = *identity->record;
        if (r.libId != libId || r.zero != 0 || r.version != version || r.kind != kind ||
            r.interfaceVersion != interface) {
            std::fprintf(stderr,
                         "qor-stamp: the record of %s (LibID 0x%04X, version 0x%04X, kind %u, interface 0x%08X) is "
                         "not the identity the build gives\n",
                         path.c_str(), r.libId, r.version, r.kind, r.interfaceVersion);
            return 1;
        }
    }
    if (!kelmar::writeHeaderStamp(path, libId, version, kind, name, error)) {
        std::fprintf(stderr, "qor-stamp: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
