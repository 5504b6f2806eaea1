// The per-signal retranslation step: for every direction a signal row names, a copy of the row completed with its
// retranslation cells in one of the direction's lists (discretes, analogs, telecontrol commands, notifications) or
// as the direction's capture row, the address check of that list, and the signal's retranslation images on its own
// controller (one of each kind per row, whatever the number of directions).
#include "model/qorConfiguration.h"

#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerHelpers.h"
#include "controller/ControllerTagSets.h"
#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/ModelState.h"
#include "model/RowTags.h"
#include "retranslation/Messages.h"
#include "retranslation/RetranslationAddressCheck.h"
#include "retranslation/RetranslationErrors.h"
#include "vocabulary/SpecialTags.h"

#include "catalogue/Messages.h"
#include "platform/text/Text.h"

namespace pellimor {

namespace {

namespace t = platform::text;

const std::string kSinglePoint = "(01) Одноэлементная TC";
const std::string kDoublePoint = "(03) Двухэлементная ТС";
const std::string kSinglePointTimed = "(30) Одноэлементная TC + время 7 байт";
const std::string kDoublePointTimed = "(31) Двухэлементная ТС + время 7 байт";
const std::string kFloat = "(13) FLOAT";
const std::string kFloatTimed = "(36) FLOAT + время 7 байт";
// The length of "захват ту ", which the capture purpose starts with.
constexpr std::size_t kCapturePrefixLength = 10;

// Which images the current row already has.
struct ImageFlags {
    bool analog = false;
    bool singlePoint = false;
    bool discrete = false;
};

bool hasCell(const _mapColumnPCell& row, const stTagData& tag)
{
    return row.count(tag.name) != 0;
}

// The text of the column as the workbook wrote it, or the cell's own text when the row keeps no source text.
std::string sourceText(const _mapColumnPCell& row, const std::string& tag)
{
    const std::string source = makeSourceName(tag);
    return row.count(source) ? row.getText(source) : row.getText(tag);
}

void copyAddressCells(_mapColumnPCell& target, const _mapColumnPCell& row, const stTagData& ioaTag,
                      const stTagData& caTag)
{
    target.setValue(special::retr_IEC->name, getCellVariant(row, ioaTag.name));
    if (hasCell(row, caTag))
        target.setValue(special::retr_CA->name, getCellVariant(row, caTag.name));
}

// An image of a retranslated signal: numbered `offset` below the base number, named with the descriptor's suffix.
void registerImage(qorController& controller, _mapColumnPCell image, const _mapColumnPCell& row,
                   const std::string& baseTag, int offset, const std::string& suffix)
{
    image.setValue("#signal_globalnum", row.getNumber(baseTag) + offset);
    image.setValue("#signal_name", sourceText(row, "#signal_name") + suffix);
    controller.registerSignal(image);
}

void analogSteps(stRetranslation& d, qorController& controller, const _mapColumnPCell& row, ImageFlags& flags,
                 bool allowNonUniqueIec)
{
    _mapColumnPCell& copy = d.m_lstTI.emplace_back(row.deepCopy());
    if (!flags.analog) {
        registerImage(controller, copy.deepCopy(), copy, "#signalglobalnum_base_a", -1, "\\Ретрансляция-МЭК");
        flags.analog = true;
    }
    copyAddressCells(copy, row, d.m_tagSignIOA, d.m_tagSignCA);
    copy.setValue(special::mekslave_datatype->name, kFloat);
    copy.setValue(special::mekslave_sporadic_datatype->name, kFloatTimed);
    copy.setValue(special::Retr_Aperture->name, getCellVariant(row, d.m_tagAperture.name));

    // AIST carries analogs scaled: shown only when the direction reaches an AIST line, and an analog without a
    // usable scale is left out of every AIST line (the other lines send it unscaled).
    if (!copy.count("#scale_y0") || !copy.count("#scale_y1")) {
        addDeferredError(d, linekind::kAist, copy, msg::ERROR_RETR_AIST_NO_SCALE_P1, {d.m_strName});
        copy.setValue(special::Retr_AIST_Ingore->name, std::string());
    } else {
        const auto y0 = static_cast<float>(copy.getNumber("#scale_y0"));
        const auto y1 = static_cast<float>(copy.getNumber("#scale_y1"));
        if (!(y0 < y1)) {
            d.m_mapErrors[linekind::kAist].push_back(errStruct{copy, std::string(msg::kAistScaleOrder)});
            copy.setValue(special::Retr_AIST_Ingore->name, std::string());
        }
    }
    checkRetranslationAddresses(d, d.m_lstTI, "Сигнал [ТИ]", allowNonUniqueIec);
}

void discreteSteps(stRetranslation& d, qorController& controller, const _mapColumnPCell& row, ImageFlags& flags,
                   bool allowNonUniqueIec)
{
    _mapColumnPCell& copy = d.m_lstTS.emplace_back(row.deepCopy());
    if (row.getText(d.m_tagType.name) == "SP") {
        copy.setValue(special::mekslave_datatype->name, kSinglePoint);
        copy.setValue(special::Retr_OnlySP_Mark->name, std::string("true"));
        if (!flags.singlePoint) {
            registerImage(controller, copyRowTags(copy, g_signalKeyTags), copy, "#signalglobalnum_base", -2,
                          "\\Ретрансляция-МЭК (SP)");
            flags.singlePoint = true;
        }
    }
    if (!flags.discrete) {
        registerImage(controller, copy.deepCopy(), copy, "#signalglobalnum_base", -1, "\\Ретрансляция-МЭК");
        flags.discrete = true;
    }
    copyAddressCells(copy, row, d.m_tagSignIOA, d.m_tagSignCA);
    const bool doublePoint =
        copy.count(special::mekslave_datatype->name) && copy.getText(special::mekslave_datatype->name) == kDoublePoint;
    copy.setValue(special::mekslave_sporadic_datatype->name, doublePoint ? kDoublePointTimed : kSinglePointTimed);
    checkRetranslationAddresses(d, d.m_lstTS, "Сигнал [ТС]", allowNonUniqueIec);
}

// The capture purpose names the direction after its first ten characters.
bool isCaptureOf(const stRetranslation& d, const _mapColumnPCell& row)
{
    const std::u32string purpose = t::toUtf32(t::toLower(sourceText(row, "#command_type")));
    const std::string rest =
        purpose.size() > kCapturePrefixLength ? t::fromUtf32(purpose.substr(kCapturePrefixLength)) : std::string();
    return t::toUpper(rest) == t::toUpper(d.m_strName);
}

void applyCommandName(_mapColumnPCell& copy)
{
    if (copy.count(special::Signal_CommandTU_Name->name))
        copy.setValue("#signal_name", getCellVariant(copy, special::Signal_CommandTU_Name->name));
    if (copy.count(special::Signal_CommandTU_Num->name))
        copy.setValue("#signal_globalnum", getCellVariant(copy, special::Signal_CommandTU_Num->name));
}

void telecontrolStep(stRetranslation& d, const _mapColumnPCell& row, bool allowNonUniqueIec)
{
    if (row.count("#command_type")) {
        if (isCaptureOf(d, row)) {
            // The capture command is received at its object address: a row without one captures nothing.
            _mapColumnPCell capture = row.deepCopy();
            copyAddressCells(capture, row, d.m_tagTuIOA, d.m_tagSignCA);
            if (!hasReadableAddresses(d, capture, "ТУ", true))
                return;
            d.m_rowCaptureTU = std::move(capture);
            applyCommandName(d.m_rowCaptureTU);
        } else {
            addRowError(msg::kPurposeWithTelecontrol, row);
        }
        return;
    }
    _mapColumnPCell command = row.deepCopy();
    if (command.getText("#signal_type") != "BI")
        command.setValue("#signal_type", std::string("BI"));

    if (hasCell(row, d.m_tagOpovTU)) {
        _mapColumnPCell& note = d.m_lstOpovTU.emplace_back(row.deepCopy());
        note.setValue(special::Retr_OpovTU_Mark->name, std::string());
        copyAddressCells(note, row, d.m_tagOpovTU, d.m_tagSignCA);
        note.setValue(special::mekslave_sporadic_datatype->name, kSinglePointTimed);
        note.setValue("#signal_name", row.getText("#signal_name") + g_tuNotifyDescr.nameSuffix);
        note.setValue("#signal_globalnum", row.getInteger("#signal_globalnum") + g_tuNotifyDescr.numberOffset);
        checkRetranslationAddresses(d, d.m_lstOpovTU, "Опов.ТУ", allowNonUniqueIec);
    }
    const bool commanded = command.count("#on_module_num") || command.count(special::Is_CustomHandleSignal->name);
    if (commanded && hasCell(row, d.m_tagTuIOA)) {
        _mapColumnPCell& copy = d.m_lstTU.emplace_back(command.deepCopy());
        copyAddressCells(copy, command, d.m_tagTuIOA, d.m_tagSignCA);
        applyCommandName(copy);
        checkRetranslationAddresses(d, d.m_lstTU, "ТУ", allowNonUniqueIec);
    }
}

} // namespace

void qorConfiguration::addSignalRetranslation(qorController& controller, _mapColumnPCell& row)
{
    ImageFlags flags;
    const bool allowNonUniqueIec = (settingsWord & kSettingIecNotUnique) != 0;
    for (auto& [key, d] : m_retranslations) {
        if (hasCell(row, d.m_tagSignIOA)) {
            const std::string type = row.getText("#signal_type");
            if (type == "AI")
                analogSteps(d, controller, row, flags, allowNonUniqueIec);
            else if (type == "BI")
                discreteSteps(d, controller, row, flags, allowNonUniqueIec);
            else
                addRowError(msg::ERROR_SIGNAL_UNKNOWN_TYPE_P1, {type}, row);
            row.setValue(special::IsAnyRetrFlag->name, std::string("true"));
        }
        if (hasCell(row, d.m_tagTuIOA) || hasCell(row, d.m_tagOpovTU))
            telecontrolStep(d, row, allowNonUniqueIec);
    }
}

} // namespace pellimor
