// The purpose of a discrete signal ('Назначение сигнала'): keywords in the free text of the row's purpose cell
// choose the purpose code that the signal-processing row carries, and some purposes bring further signals with
// them (the block and capture discretes of a retranslation direction, the key reader's counters and lock row, the
// GPS link signal) or change the controller (its equipment-fault row, its local KVR node).
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerHelpers.h"
#include "controller/ControllerTagSets.h"
#include "kernel/Cfgbuginspector.h"
#include "lines/intfGPS.h"
#include "model/RowTags.h"
#include "model/qorConfiguration.h"
#include "signals/PurposeMessages.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace pellimor {

namespace {

// The purpose codes that the runtime knows.
enum PurposeCode : int {
    kLampTest = 1,
    kBlock = 2,
    kSoundAck = 3,
    kEquipmentFault = 4,
    kRemoveOperational = 5,
    kRemoveOperationalLocal = 6,
    kLocalRemote = 7,
    kGpsLink = 8,
    kLocalEquipmentFault = 9,
    kKeyReader = 10,
    kEquipmentControlFault = 11,
    kBreakerFault = 12,
    kLinkState = 13,
    kCaptureSubstation = 15,
    kCapture = 16,
};

constexpr std::string_view kBlockKeyword = "блок по ";
constexpr std::string_view kCaptureKeyword = "захват ту ";
constexpr std::string_view kCaptureWholeSubstation = "захват ту пс";
// The slot of a row's number block that the block and capture discretes take (base − 21).
constexpr int kBlockOffset = -21;
// The user-action signal of the configuration, which the key lock reports to.
constexpr std::string_view kUserActionSignal = "99900";

bool containsAll(std::string_view text, std::initializer_list<std::string_view> words)
{
    return std::all_of(words.begin(), words.end(),
                       [text](std::string_view word) { return text.find(word) != std::string_view::npos; });
}

bool contains(std::string_view text, std::string_view word)
{
    return text.find(word) != std::string_view::npos;
}

// The code of the first purpose whose keywords the lower-cased text holds; 0 when none does. The order decides:
// a text may hold the keywords of several purposes.
int purposeCode(std::string_view text)
{
    if (contains(text, "тест лампочек"))
        return kLampTest;
    if (containsAll(text, {"неисправн", "оборуд", "контрол"}))
        return kEquipmentControlFault;
    if (contains(text, "квитировать звук"))
        return kSoundAck;
    if (contains(text, kBlockKeyword))
        return kBlock;
    if (contains(text, kCaptureKeyword))
        return text == kCaptureWholeSubstation ? kCaptureSubstation : kCapture;
    if (containsAll(text, {"локал", "неисправн", "оборуд"}))
        return kLocalEquipmentFault;
    if (containsAll(text, {"неисправн", "оборуд"}))
        return kEquipmentFault;
    if (containsAll(text, {"неисправн", "ка"}))
        return kBreakerFault;
    if (containsAll(text, {"снятие", "опер"}))
        return contains(text, "местн") ? kRemoveOperationalLocal : kRemoveOperational;
    if (containsAll(text, {"местн", "дист"}))
        return kLocalRemote;
    if (containsAll(text, {"связь", "gps"}))
        return kGpsLink;
    if (contains(text, "*связь") || contains(text, "*состояние связи"))
        return kLinkState;
    if (containsAll(text, {"доступ", "ключ"}))
        return kKeyReader;
    return 0;
}

// The text after a keyword that the purpose text begins with (the keyword's length in characters is cut).
std::string identifierAfter(const std::string& text, std::string_view keyword)
{
    const std::u32string wide = platform::text::toUtf32(text);
    const std::size_t cut = platform::text::toUtf32(keyword).size();
    return wide.size() <= cut ? std::string() : platform::text::fromUtf32(std::u32string_view(wide).substr(cut));
}

} // namespace

void qorController::processDiscretPurpose(_mapColumnPCell& row)
{
    if (!row.count("#command_type") || row.isNumber("#command_type", false))
        return;
    const std::string text = platform::text::toLower(row.getText("#command_type"));
    const int code = purposeCode(text);
    switch (code) {
    case 0:
        addRowError(msg::ERROR_UNKNOWN_DISCRET_COMMAND_P1, {row.getText("#command_type")}, row);
        row.erase("#command_type");
        return;
    case kSoundAck:
        if (getControllerType(*this, true) != "КЛН_ВС") {
            addRowError(msg::kSoundAckOnlyOnStation, row);
            row.erase("#command_type");
            return;
        }
        break;
    default:
        break;
    }
    row.setValue("#command_type", code);

    switch (code) {
    case kBlock:
        addBlockDiscret(row, identifierAfter(text, kBlockKeyword));
        break;
    case kCapture:
    case kCaptureSubstation:
        addCaptureDiscret(row, identifierAfter(text, kCaptureKeyword), code == kCaptureSubstation);
        break;
    case kEquipmentFault:
        m_equipmentFaultRow = row.deepCopy();
        break;
    case kLocalRemote:
        createLocalKvrNode(row);
        break;
    case kGpsLink:
        if (auto* gps = dynamic_cast<intfGPS*>(m_gpsLine))
            gps->setLinkSignal(row.getInteger("#signalglobalnum_base"));
        else
            addRowError(msg::ERROR_GPS_DEVICE_NOT_FOUND_P1, {row.getText("#node_id")}, row);
        break;
    case kKeyReader:
        addKeyReader(row);
        break;
    default:
        break;
    }
}

void qorController::addBlockDiscret(_mapColumnPCell& row, const std::string& identifier)
{
    if (!m_configuration->addRetranslationBlockSignal(*this, row, identifier))
        return;
    _mapColumnPCell block = row.deepCopy();
    block.setValue("#inversion", std::string("true"));
    block.setValue("#signal_globalnum", row.getInteger("#signalglobalnum_base") + kBlockOffset);
    if (const auto source = block.find(makeSourceName("#command_type")); source != block.end())
        block.setValue("#signal_name", _mapColumnPCell::cellValue(source->second));
    appendTableRecord(tables::DiscretProc_InDiscrConfig, block, 1, 0);
}

void qorController::addCaptureDiscret(_mapColumnPCell& row, const std::string& identifier, bool wholeSubstation)
{
    _mapColumnPCell capture = row.deepCopy();
    capture.setValue("#signal_name",
                     row.getText("#signal_name") + "\\Блокировка " + platform::text::toUpper(identifier));
    if (wholeSubstation) {
        // The capture of the whole substation is one analog of the main node's catalogue, whoever describes it.
        _mapColumnPCell catalogueRow = nodeRow().deepCopy();
        catalogueRow.setValue(special::base_master_listtype->name, std::string("774"));
        capture.setValue("#signal_type", std::string("AI"));
        capture.setValue("#signal_globalnum", std::string("40"));
        if (qorController* main = m_configuration->m_defaultController) {
            _mapColumnPCell entry = catalogueRow.deepCopy();
            main->addToBaseClientCatalog(entry, capture, 0);
        }
        row.setValue(special::Signal_HaveCommand->name, std::string("true"));
    } else {
        if (const auto priority = row.find("#short_signal_name"); priority != row.end())
            row.setValue(special::SignalFlag_TU_Priority->name, _mapColumnPCell::cellValue(priority->second));
        m_configuration->addRetranslationBlockSignal(*this, row, identifier);
        capture.setValue("#signal_globalnum", row.getInteger("#signalglobalnum_base") + kBlockOffset);
    }
    registerSignal(capture);
}

void qorController::addKeyReader(_mapColumnPCell& row)
{
    createLocalKvrNode(row);
    // The key reader's own discrete is not an input: the key-read input below stands for it.
    row.setValue(special::IgnoreSignal->name, 1);

    _mapColumnPCell key = copyRowTags(row, g_signalKeyTags);
    for (const char* tag : {"#module_type", "#magistral", "#module_num", "#module_channel"}) {
        for (const std::string& name : {std::string(tag), makeSourceName(tag)}) {
            if (const auto cell = row.find(name); cell != row.end())
                key.setValue(name, _mapColumnPCell::cellValue(cell->second));
        }
    }
    // The key is read on the row's own module: a module number no field holds has been reported with the row's
    // own device, and names no module for the key either.
    if (!key.isNumber("#module_num", false) || key.lookupInteger("#module_num")) {
        _mapColumnPCell keyInput = key.deepCopy();
        createInSignal(keyInput, g_dlockDescr);
    }

    const std::string sourceName = row.getText(makeSourceName("#signal_name"));
    if (const auto base = key.find("#signalglobalnum_base_a"); base != key.end())
        key.setValue("#signal_globalnum", _mapColumnPCell::cellValue(base->second));
    const double a = key.getNumber("#signal_globalnum");
    key.setValue("#signal_name", sourceName + "\\Считанный ключ (1-4)");
    key.setValue("#module_channel", 1);
    key.setValue(special::Counter_ByValue->name, std::string("true"));
    _mapColumnPCell first = key.deepCopy();
    appendTableRecord(tables::CounterProc_CounterCfg, first, 1, 0);

    key.setValue("#signal_globalnum", a + 1);
    key.setValue("#signal_name", sourceName + "\\Считанный ключ (5-6)");
    key.setValue("#module_channel", 2);
    _mapColumnPCell second = key.deepCopy();
    appendTableRecord(tables::CounterProc_CounterCfg, second, 1, 0);
    m_counterCountLimit = std::max(m_counterCountLimit, key.getInteger("#signal_globalnum") + 50);

    const double b = key.getNumber("#signalglobalnum_base");
    _mapColumnPCell keyLock = row.emptyCopy();
    keyLock.setValue(special::DLock_KeyCounter->name, a);
    keyLock.setValue("#signal_globalnum", b + g_dlockDescr.numberOffset);
    keyLock.setValue(special::BufferValue1->name, b);
    keyLock.setValue(special::BufferValue2->name, std::string(kUserActionSignal));

    _mapColumnPCell switching = row.deepCopy();
    switching.setValue("#signal_globalnum", b);
    switching.setValue("#signal_name", row.getText("#signal_name") + g_tsOnDescr.nameSuffix);
    registerSignal(switching);

    appendTableRecord(tables::NORIK_KPLock_Config, keyLock, 1, 0);
}

} // namespace pellimor
