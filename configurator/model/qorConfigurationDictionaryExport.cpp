// The dictionaries document written out at the end of a build: the project-wide data readers of dicts.xml use (the
// global prefix, the project mode, the offsets of a signal object and every signal as an object), then the file,
// copied into the model folder.
#include "model/qorConfiguration.h"

#include "catalogue/EncoderHelpers.h"
#include "devices/DeviceHelpers.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/ModelState.h"
#include "model/Messages.h"

#include "platform/text/Text.h"
#include "platform/win/Folders.h"
#include "platform/win/Paths.h"
#include "xml/XMLStreamedFile.h"

#include <algorithm>

namespace pellimor {

namespace {

// Signal objects are 50 numbers each from 100000 on; each item names the dictionary at one offset.
constexpr std::uint32_t kObjectStart = 100000;
constexpr std::uint32_t kObjectSize = 50;
struct ObjectItem {
    std::uint32_t offset;
    std::string_view dictionary;
    std::string_view suffix;
};
constexpr ObjectItem kObjectItems[] = {
    {1, "", ""},
    {2, "BlockReason", "Тип причины блокировки"},
    {5, "WorkMode", "Режим работы"},
    {10, "CmdResult", "Результат команды"},
    {12, "Command", "Команда"},
    {15, "Command", "Команда (местн)"},
};

// A name as the runtime shows it: slashes for backslashes, and only what the ANSI code page can hold.
std::string objectName(const _mapColumnPCell& row)
{
    std::string name = row.getText("#signal_name");
    std::replace(name.begin(), name.end(), '\\', '/');
    return platform::text::fromCp1251(platform::text::toCp1251(name));
}

// A feeder's text without blanks or control characters at either end.
std::string trimmedName(const std::string& text)
{
    const auto kept = [](unsigned char c) { return c > ' '; };
    const auto first = std::find_if(text.begin(), text.end(), kept);
    const auto last = std::find_if(text.rbegin(), text.rend(), kept).base();
    return first < last ? std::string(first, last) : std::string();
}

} // namespace

void qorConfiguration::exportNorikObjects(const TXMLItemOutlet& outlet)
{
    logMessage(msg::kExportingNorikObjects);
    // The workbook's prefix wins, even an empty one.
    if (m_emailSettingsRow.contains("#add_global_prefix"))
        m_dictionaries->set_GlobalPrefix(m_emailSettingsRow.getText("#add_global_prefix"));
    else if (m_substationNumber != -1)
        m_dictionaries->set_GlobalPrefix("ПС" + std::to_string(m_substationNumber));
    if (settingsWord & kSettingMesProject)
        m_dictionaries->set_Mode(1);

    // Each item's binding goes before the outlet takes the item.
    const auto connections = m_dictionaries->get_Connections();
    for (const _mapColumnPCell& row : m_connectionRows) {
        {
            const auto conn = connections->add();
            conn->set_ID(row.getUInt32("#equipment_id"));
            conn->set_Subst(trimmedName(row.getText("#equipment_subst")));
            conn->set_DispName(trimmedName(row.getText("#equipment_disp_name")));
            conn->set_U(row.getText("#level_u"));
        }
        outlet.completed(*connections);
    }

    const auto objects = m_dictionaries->get_NORIK_Objects();
    objects->set_StartNum(kObjectStart);
    objects->set_ObjectSize(kObjectSize);
    const auto items = objects->get_ObjectItems();
    for (const ObjectItem& object : kObjectItems) {
        {
            const auto item = items->add();
            item->set_Num(object.offset);
            item->set_dictId(object.dictionary);
            item->set_suffix(object.suffix);
        }
        outlet.completed(*items);
    }

    const auto list = objects->get_ObjectsList();
    static const std::string sourceNumberTag = makeSourceName("#signal_globalnum");
    for (const auto& [number, signal] : m_signals) {
        if (!signal.row)
            continue;
        const _mapColumnPCell& row = *signal.row;
        {
            const auto glb = list->add();
            glb->set_No(row.getUInt32(sourceNumberTag));
            glb->set_ConnID(row.getUInt32("#equipment_id"));
            glb->set_SubGroup(row.getText("#module_short_name"));
            glb->set_Name(objectName(row));
            if (row.count("#signal_type")) {
                const int signalClass = getSignalClass(row, false);
                if (signalClass == sigclass::kDiscrete)
                    glb->set_alarmClass(row.getText("#alarmclass"));
                else if (signalClass == sigclass::kAnalog)
                    glb->set_alarmClass(row.getText("#analog_alarmclass"));
            }
        }
        outlet.completed(*list);
    }
    logMessage(msg::kNorikObjectsExported);
}

void qorConfiguration::saveDictionariesXml(const std::string& path)
{
    logMessage(msg::INFO_CONFIG_ARC_OBTAIN_PATH, {modelPath});
    // The signals' objects, and the dictionary objects and units kept as records, become elements only here, each
    // written to the file and let go at once: the document is never whole in memory.
    const auto file = platform::win::toPath(path);
    // The run's own copy, in its work folder, is in place at once; one that cannot be written fails the run's staged
    // files as a file of the model folder does.
    platform::win::FileStaging workCopy;
    try {
        TXMLStreamedFile streamed(m_dictionaries->ownerDocument(), file, platform::win::FileAccess::Shared, &workCopy);
        const TXMLItemOutlet outlet = TXMLItemOutlet::streamTo(streamed);
        exportNorikObjects(outlet);
        logMessage(msg::kWritingDictionaries);
        writeDictionaryObjects(outlet);
        streamed.commit();
    } catch (const EXMLSaveError&) {
        if (!workCopy.failure())
            throw;
    }
    if (!workCopy.commit()) {
        outputFiles.fail(*workCopy.failure());
        return;
    }
    logMessage(msg::kDictionariesWritten);
    if (!modelPath.empty() && platform::win::folderExists(platform::win::toPath(modelPath)))
        outputFiles.stageCopy(file, platform::win::joinPath(modelPath, "dicts.xml"));
}

} // namespace pellimor
