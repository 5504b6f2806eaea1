// The controller module's process-wide static data: the command descriptors and mail-server slots, the tag sets
// that name groups of workbook columns (node and detail groups of the Unit sheet, line levels of the Interface
// sheet, key columns of the Signals sheet, mail servers), the name suffixes of auxiliary signals and the shared
// empty list of rows. The records exist from program start with their names; initControllerTagSets fills them
// once, at the first run of the process that gets that far, and from then on every run reads them unchanged.
//
// Readers of a tag set use each element's name only, as the key of a row's cell; the column, kind and value list
// that a copy also carries play no part for them. The shared empty row is the vocabulary's g_rowEmpty.
#pragma once

#include "kernel/mapColumnPCell.h"
#include "kernel/stTagData.h"

#include <array>
#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

namespace pellimor {

// An ordered list of tag copies: appended at the end, walked in insertion order, never checked for duplicates.
using TagList = std::vector<stTagData>;

// A named command descriptor: the columns and special tags of one kind of command or command-related signal, the
// offset a handler adds to the base number it computes for a row, and the suffix it adds to the row's name.
struct stCommandData {
    explicit stCommandData(std::string descriptorName) : name(std::move(descriptorName)) {}

    std::string name;
    std::array<stTagData, 8> tags;
    std::int32_t numberOffset = 0;
    std::string nameSuffix;
};

// A named mail-server slot: the six EmailNotify codes of one SMTP server.
struct stSMTPData {
    explicit stSMTPData(std::string slotName) : name(std::move(slotName)) {}

    std::string name;
    std::array<stTagData, 6> tags;
};

// ---- command descriptors (names from start-up) ----
extern stCommandData g_tsOnDescr;
extern stCommandData g_tsOffDescr;
extern stCommandData g_completionDescr;
extern stCommandData g_completionMrk2Descr;
extern stCommandData g_tuNotifyDescr;
extern stCommandData g_lampsDescr;
extern stCommandData g_tuCommandDescr;
extern stCommandData g_tuLocalCommandDescr;
extern stCommandData g_masterCommandDescr;
extern stCommandData g_masterResultDescr;
extern stCommandData g_onDescr;
extern stCommandData g_offDescr;
extern stCommandData g_testDescr;
extern stCommandData g_choiceOnDescr;
extern stCommandData g_choiceOffDescr;
extern stCommandData g_retrMekDescr;
extern stCommandData g_retrMekSpDescr;
extern stCommandData g_moduleChannelDescr;
extern stCommandData g_kpKaOnDescr;
extern stCommandData g_kpKaOffDescr;
extern stCommandData g_kpKaLedDescr;
extern stCommandData g_kpIndOnDescr;
extern stCommandData g_kpIndOffDescr;
extern stCommandData g_kpIndBlkDescr;
extern stCommandData g_dlockDescr;

// ---- mail-server slots and the codes of servers 2 and 3 ----
extern stSMTPData g_smtpSlot1;
extern stSMTPData g_smtpSlot2;
extern stSMTPData g_smtpSlot3;
extern TagList g_smtpServer2Tags;
extern TagList g_smtpServer3Tags;

// ---- Interface sheet: physical level (interface type, channel, speed, byte size) ----
extern TagList g_interfaceLineTags;
// ---- Interface sheet: network level (transport protocol, VLAN, IP address, mask, gateway, port) ----
extern TagList g_interfaceTransportTags;
// ---- Signals sheet: the key columns a derived signal row starts with ----
extern TagList g_signalKeyTags;
// ---- names of the output-channel tags (isOutputTag) ----
extern std::set<std::string> g_outputChannelTags;
// True when a channel read under the tag must be an output channel: its name is in g_outputChannelTags (exact
// comparison; the tag's column, kind and value list play no part).
bool isOutputTag(const stTagData& tag);

// ---- Unit sheet: the node's own columns, and the four detail groups ----
extern TagList g_nodeTags;
extern TagList g_nodeDetailTags; // the four detail groups together: MTU, IPv4, interface, parameter
extern TagList g_nodeParamTags;
extern TagList g_nodeInterfaceTags;
extern TagList g_nodeIPv4Tags;
extern TagList g_nodeMtuTags;

// Name suffixes of the auxiliary signals of a discrete or analog signal, by global-number offset 0..9.
extern const std::array<std::string, 10> g_discretAuxSuffixes;
extern const std::array<std::string, 10> g_analogAuxSuffixes;

// The list of rows walked where an object has none of its own: always empty.
extern const std::list<_mapColumnPCell> g_emptyRowList;

// Fills the tag sets once per process; later calls return at once. The tag vocabulary must be built (it is from
// program start): without it the fill raises std::logic_error. A fill that raises leaves every set as it was
// (empty) and the done flag clear, so the next call fills them afresh, never twice.
void initControllerTagSets();
// True once initControllerTagSets has completed.
bool controllerTagSetsFilled();
// The exit step: empties the filled sets and slots and clears the done flag (the records and their names stay).
void controllerTagSetsExit();

} // namespace pellimor
