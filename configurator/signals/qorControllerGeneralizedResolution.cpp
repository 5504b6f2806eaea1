// Generalised signals resolved after the last sheet: every member number a generalised expression or group names is
// checked against the configuration's signals, group signals collect their members' list, the rows are made into
// generalised signals, and members that another node owns are imported into this node's catalogue and signal
// processing.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerHelpers.h"
#include "devices/DeviceHelpers.h"
#include "kernel/Cfgbuginspector.h"
#include "model/qorConfiguration.h"
#include "platform/text/Numbers.h"
#include "signals/PurposeMessages.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <sstream>
#include <string>

namespace pellimor {

namespace {

// The longest expression the runtime takes, in single-byte characters.
constexpr std::size_t kMaxExpressionLength = 65535;
// The mark of a generalised signal that uses a signal of another node.
constexpr int kOtherNodeMark = -100;

// Either half is enough: a controller that holds the signal, or a sheet row with at least one
// cell. An entry with neither stands for a number the configuration does not know.
bool isRegistered(const stSignalData& data)
{
    return data.controller || (data.row && !data.row->empty());
}

// Only these two classes can be members of an expression; both passes apply the same test.
bool isSignalClass(int signalClass)
{
    return signalClass == sigclass::kDiscrete || signalClass == sigclass::kAnalog;
}

// A number as a real in its shortest default form ("12", "12.5").
std::string realText(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// Steps a group signal's list by one member; the list is an expression the runtime must still take.
void appendGroupMember(_mapColumnPCell& group, const std::string& separator, int member)
{
    // The first member goes in without a separator: an empty list and member 101 give "101", and
    // member 205 then gives "101 | 205".
    const std::string list = group.getText("#generalized_signal_list");
    const std::string grown = (list.empty() ? list : list + separator) + std::to_string(member);
    group.setValue("#generalized_signal_list", grown);
    group.setValue(special::unitedsignalsstatus->name, std::string("true"));
    // The limit counts single-byte characters, so the Cyrillic letter of one separator has to
    // count as one.
    const std::size_t length = platform::text::toCp1251(grown).size();
    // Reported only at the step that crosses the limit. A list of 65530 characters that grows by "
    // | 12345" reaches 65538 and is reported; the next step starts above the limit and stays
    // silent. The grown list is stored either way.
    if (length > kMaxExpressionLength && platform::text::toCp1251(list).size() <= kMaxExpressionLength)
        addRowError(msg::ERROR_EXPRESSION_STRING_IS_TOO_LONG_P3,
                    {std::string(msg::kGeneralizedPrefix), static_cast<long long>(length),
                     static_cast<long long>(kMaxExpressionLength)},
                    group);
}

} // namespace

// The order matters: the second pass reads the statuses, other-node marks and group lists that the
// first one leaves, and a group must have its whole list before its record is written.
void qorController::resolveGeneralizedSignals(std::set<int>& importedNumbers)
{
    checkGeneralizedMembers();
    processGeneralizedMembers(importedNumbers);
}

// Walks the lists by member number. An expression row is checked in place, while a row marked as a
// group use only points, by its number, to the group's registered row, which then takes the marks
// and the growing list.
void qorController::checkGeneralizedMembers()
{
    const std::string sourceNumberTag = makeSourceName("#signal_globalnum");
    for (auto& [member, rows] : m_generalizedLists) {
        const stSignalData& source = m_configuration->getSignalData(member);
        if (!isRegistered(source)) {
            for (_mapColumnPCell& row : rows) {
                addRowError(msg::ERROR_GENERALIZED_SIGNAL_NOT_FOUND_P1, {member}, row);
                // The copies of an expression row share their cells, so this status also shows in
                // the lists of the other members that expression names.
                row.setValue(special::unitedsignalsstatus->name, std::string("false"));
            }
            // An emptied list makes processGeneralizedMembers pass over this number.
            rows.clear();
            continue;
        }
        const _mapColumnPCell& sourceRow = *source.row;
        for (_mapColumnPCell& row : rows) {
            const bool group = row.count(special::IsGenGroupSignal->name) != 0;
            const int groupNumber = row.getInteger("#signal_globalnum");
            _mapColumnPCell* target = &row;
            if (group) {
                const stSignalData& groupData = m_configuration->getSignalData(groupNumber);
                if (!isRegistered(groupData) || !groupData.row) {
                    addRowError(msg::ERROR_GROUP_GEN_SIGNAL_NOT_FOUND_P1, {groupNumber}, sourceRow);
                    continue;
                }
                // From here on the writes go to the registered row, so what each member adds is
                // gathered in one place.
                target = groupData.row;
            }
            _mapColumnPCell& generalized = *target;
            const int memberClass = getSignalClass(sourceRow, false);
            const int targetClass = getSignalClass(generalized, false);
            // Purpose code 9 is tested first and so wins over the analog sum. Members 101 and 205
            // of an analog group with another code give "101 + 205".
            std::string separator = " | ";
            if (group && purposeCodeOf(generalized) == 9)
                separator = " и ";
            else if (group && targetClass == sigclass::kAnalog)
                separator = " + ";

            // Any member must be discrete or analog, but only a group must also match its member's
            // class; a plain expression was already parsed under its own class when its row was
            // read.
            if (!isSignalClass(memberClass)) {
                addRowError(msg::ERROR_GLOBAL_NUM_ISNT_DISCRET, {sourceRow.getText(sourceNumberTag)}, sourceRow);
                generalized.setValue(special::unitedsignalsstatus->name, std::string("false"));
            } else if (group && targetClass != memberClass) {
                addRowError(targetClass == sigclass::kDiscrete ? msg::ERROR_GLOBAL_NUM_ISNT_DISCRET_FOR_D
                                                               : msg::ERROR_GLOBAL_NUM_ISNT_ANALOG_FOR_A,
                            {realText(sourceRow.getNumber(sourceNumberTag))}, generalized);
                generalized.setValue(special::unitedsignalsstatus->name, std::string("false"));
            }

            // An expression row's mark starts as its own node id. With mark "3", a member of node
            // 3 changes nothing and one of node 4 sets -100; a later member of node 3 differs from
            // "-100", so the mark stays. A group compares its node column instead, and nothing
            // here takes its mark back.
            const std::string node = generalized.getText(group ? "#node_id" : special::GenSignMark->name);
            if (node != sourceRow.getText("#node_id"))
                generalized.setValue(special::GenSignMark->name, kOtherNodeMark);

            if (!group)
                continue;
            // The group's registered row gets its group mark with its first accepted member, so
            // later members skip this test. The source column is tested because appendGroupMember
            // fills the plain one.
            if (!generalized.count(special::IsGenGroupSignal->name)) {
                if (generalized.count(makeSourceName("#generalized_signal_list"))) {
                    addRowError(msg::kGroupWithOwnList, generalized);
                    generalized.setValue(special::unitedsignalsstatus->name, std::string("false"));
                } else {
                    generalized.setValue(special::IsGenGroupSignal->name, std::string("true"));
                }
            }
            // A status of "false" is final: no further member is added, and appendGroupMember
            // cannot turn it back to "true". A status not yet set lets the first member in.
            if (generalized.getText(special::unitedsignalsstatus->name) != "false")
                appendGroupMember(generalized, separator, member);
        }
    }
}

// Writes the groups' expression records, hands expression rows to the controller that processes
// them, and imports a member once if at least one use of it counted.
void qorController::processGeneralizedMembers(std::set<int>& importedNumbers)
{
    const std::string otherNode = std::to_string(kOtherNodeMark);
    for (auto& [member, rows] : m_generalizedLists) {
        const stSignalData& source = m_configuration->getSignalData(member);
        if (!isRegistered(source) || rows.empty())
            continue;
        // Counts the uses that call for an import; only whether it is above zero matters.
        int used = 0;
        for (_mapColumnPCell& row : rows) {
            if (row.count(special::IsGenGroupSignal->name)) {
                const stSignalData& group = m_configuration->getSignalData(row.getInteger("#signal_globalnum"));
                if (!isRegistered(group) || !group.row)
                    continue;
                _mapColumnPCell& groupRow = *group.row;
                // The same group row is reached through each of its members, so the mark lets only
                // the first visit write the record. The list is complete by then, since the
                // checking pass has gone through all members.
                if (groupRow.getText(special::unitedsignalsisprocessed->name) != "true") {
                    groupRow.setValue(special::unitedsignalsisprocessed->name, std::string("true"));
                    if (group.controller) {
                        group.controller->appendExpressionRecord(groupRow, "#generalized_signal_list");
                        // The group's value is computed now, no longer kept by hand.
                        if (_mapColumnPCell* stored = group.controller->handleRow(groupRow)) {
                            groupRow.erase(special::Signal_IsHandleSignal->name);
                            stored->setValue(special::Is_CustomHandleSignal->name, std::string("false"));
                        }
                    }
                    // A group's value comes from its expression, so any module column on its row
                    // is an error.
                    if (groupRow.count("#magistral") || groupRow.count("#module_type") || groupRow.count("#module_num"))
                        addRowError(msg::kGroupReadFromModule, groupRow);
                }
                // Stands outside the once-only block so that each member of the group is counted,
                // not just the one that wrote the record.
                if (groupRow.getText(special::unitedsignalsstatus->name) == "true" &&
                    groupRow.getText(special::GenSignMark->name) == otherNode)
                    ++used;
                continue;
            }
            // A row that uses another node's signal is processed by this controller; otherwise the
            // controller of the row's own node does it. If that node has no controller, the row is
            // skipped and does not count as a use.
            if (row.getText(special::GenSignMark->name) == otherNode) {
                processGeneralizedSignal(row);
            } else if (qorController* owner =
                           m_configuration->getControllerById(row.getText(makeSourceName("#node_id")))) {
                owner->processGeneralizedSignal(row);
            } else {
                continue;
            }
            if (row.getText(special::unitedsignalsstatus->name) == "true")
                ++used;
        }
        // A member this controller already owns needs no import, and a stub controller imports
        // nothing.
        if (used > 0 && m_origin != kOriginStub && isSignalClass(getSignalClass(*source.row, false)) &&
            source.controller != this)
            importGeneralizedMember(member, importedNumbers);
    }
}

// Publishes the member in this controller's catalogue, and in the local KVR node's if there is
// one, then appends a discrete processing record for it. Without an owning controller and a row
// there is nothing to copy from.
void qorController::importGeneralizedMember(int number, std::set<int>& importedNumbers)
{
    const stSignalData& source = m_configuration->getSignalData(number);
    if (!source.controller || !source.row)
        return;
    const bool discrete = getSignalClass(*source.row, false) == sigclass::kDiscrete;
    // A deep copy, so the list type set and the list number erased below do not touch the owner's
    // node row.
    _mapColumnPCell catalogueRow = source.controller->nodeRow().deepCopy();
    catalogueRow.setValue(special::base_master_listtype->name, std::string(discrete ? "517" : "774"));
    catalogueRow.erase(special::Baza_Klient_Spisok_nomerov->name);

    _mapColumnPCell signal = source.row->deepCopy();
    signal.setValue("#signal_name", signal.getText("#signal_name"));
    // The catalogue number is the base number of the signal's class plus the status offset. The
    // source column keeps the workbook number, which is needed again below.
    signal.setValue("#signal_globalnum",
                    signal.getInteger(discrete ? "#signalglobalnum_base" : "#signalglobalnum_base_a") + kStatusOffset);

    const std::string sourceNumberTag = makeSourceName("#signal_globalnum");
    {
        // Each catalogue gets copies of its own, so nothing written to them in one call reaches
        // the other catalogue or the record below.
        _mapColumnPCell entry = catalogueRow.deepCopy();
        _mapColumnPCell published = signal.deepCopy();
        addToBaseClientCatalog(entry, published, 0);
    }
    if (m_localKvrNode) {
        // Collects the workbook number, not the catalogue number, and only when a local KVR node
        // takes the signal.
        importedNumbers.insert(signal.getInteger(sourceNumberTag));
        _mapColumnPCell entry = catalogueRow.deepCopy();
        _mapColumnPCell published = signal.deepCopy();
        m_localKvrNode->addToBaseClientCatalog(entry, published, 0);
    }

    _mapColumnPCell record = signal.deepCopy();
    // The purpose and device indexes belong to the signal at its owner and must not go into this
    // controller's record.
    for (const std::string& tag : {std::string("#command_type"), special::NORIK_DeviceIndex->name,
                                   special::NORIK_DeviceIndex_TU_ON->name, special::NORIK_DeviceIndex_TU_OFF->name})
        record.erase(tag);
    record.setValue(special::Discret_01_Values->name, std::string(discrete ? "expr_D" : "expr_A"));
    // The record goes back to the workbook number, the one expressions name their members by;
    // without that cell it keeps the catalogue number.
    if (const auto workbookNumber = signal.find(sourceNumberTag); workbookNumber != signal.end())
        record.setValue("#signal_globalnum", _mapColumnPCell::cellValue(workbookNumber->second));
    appendTableRecord(tables::NORIK_Discrets, record, 1, 0);
}

} // namespace pellimor
