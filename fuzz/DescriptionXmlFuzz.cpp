// The description files as Pellimor loads them. The first byte picks the file; the rest is its text:
//   0 system.xml     its defines and component tables (loadDefines, loadTasksData)
//   1 devices.xml    its device types and recalculation tables (loadDevicesData)
//   2 taskmoduleQOR.xml, 3 tasks.xml   the whole component catalogue, the other base file being the sample's
// A conversion or parse error is what these loaders report for a bad file; anything else escaping is a fault.
#include "FuzzInput.h"

#include "RecordingLogSink.h"
#include "catalogue/Globals.h"
#include "catalogue/cfgEncoder.h"
#include "kernel/Cfgbuginspector.h"
#include "xml/DevicesXml.h"
#include "xml/SystemXml.h"
#include "xml/XMLErrors.h"

#include "platform/win/Notifier.h"

#include <cstdlib>

namespace {

namespace fs = std::filesystem;

// A copy of the sample task folder and a registry file that points the catalogue at it.
const fs::path& taskFolder()
{
    static const fs::path folder = [] {
        const fs::path tasks = fuzz::scratchFolder() / "TASKS";
        fs::remove_all(tasks);
        fs::copy(fs::path(PELLIMOR_SAMPLES_DIR) / "QOR" / "TASKS", tasks, fs::copy_options::recursive);
        const fs::path registry = fuzz::scratchFolder() / "registry.reg";
        fuzz::writeScratch(registry, "Windows Registry Editor Version 5.00\n\n"
                                     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\TolvaneCfg\\Root]\n"
                                     "\"TaskDir\"=\"" +
                                         tasks.string() + "\"\n");
        ::setenv("QOR_REGISTRY", registry.c_str(), 1);
        return tasks;
    }();
    return folder;
}

std::string sample(const fs::path& file)
{
    std::ifstream in(fs::path(PELLIMOR_SAMPLES_DIR) / "QOR" / "TASKS" / file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

template <class Root> std::shared_ptr<Root> bind(std::string_view text)
{
    return TXMLDocument::loadFromString(text, "fuzz.xml")->bindRoot<Root>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const std::string baseTaskModule = sample("taskmoduleQOR.xml");
    static const std::string taskList = sample("tasks.xml");
    const std::string_view text = fuzz::bytesOf(data + 1, size - 1);

    pellimor::RecordingLogSink log;
    pellimor::ScopedLogSink scopedLog(log);
    platform::win::RecordingNotifier boxes;
    platform::win::ScopedNotifier scopedBoxes(boxes);
    pellimor::Globals::initializeUnit();
    pellimor::cfgEncoder::initializeUnitData();
    try {
        switch (data[0] % 4) {
        case 0: {
            std::map<std::string, std::string, std::less<>> defines;
            pellimor::_mapContrTasks descriptions;
            pellimor::_mapSheetColumnCodes sheetCodes;
            const auto root = bind<TXMLSYS_ROOT>(text);
            pellimor::cfgEncoder::loadDefines(root, &defines);
            if (root)
                pellimor::cfgEncoder::loadTasksData(root, &descriptions, &sheetCodes);
            break;
        }
        case 1: {
            pellimor::_mapDeviceData devices;
            pellimor::_mapTransformTables tables;
            if (const auto root = bind<TXMLDevParams>(text))
                pellimor::cfgEncoder::loadDevicesData(root, &devices, &tables);
            break;
        }
        default: {
            const bool baseFile = data[0] % 4 == 2;
            fuzz::writeScratch(taskFolder() / "taskmoduleQOR.xml", baseFile ? text : baseTaskModule);
            fuzz::writeScratch(taskFolder() / "tasks.xml", baseFile ? taskList : text);
            pellimor::Globals::loadCatalogue();
            break;
        }
        }
    } catch (const EXMLParseError&) {
    } catch (const EConvertError&) {
    } catch (const EListError&) {
    }
    pellimor::cfgEncoder::finalizeUnitData();
    pellimor::Globals::finalizeUnit();
    pellimor::resetErrors(false);
    return 0;
}
