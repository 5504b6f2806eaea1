// The engineer's debug commands that every signal takes at offset 49 of its block: help texts, dumps of the
// signal's variables and configuration, the equipment lists, the per-signal trace switches and the repair of
// reason codes that hold impossible values. Everything goes to the runtime trace.
#pragma once

#include "platform/kelmar/Kelmar.h"

#include <cstdint>

namespace norik {

class TSignal;

enum DebugCommand : uint16_t {
    DBG_CMD_RESET_COUNTERS = 69,
    DBG_CMD_RESET_COUNTERS1 = 100,
    DBG_RESET_ALL_DBG_MODE = 900,
    DBG_CMD_HELP = 910,
    DBG_CMD_DEBUG_HELP = 911,
    DBG_CMD_COMMANDS_HELP = 912,
    DBG_CMD_REASONS_HELP = 914,
    DBG_CMD_TRACE_VARS = 921,
    DBG_CMD_TRACE_CFG_PARAMS = 922,
    DBG_CMD_TRACE_DBG_MODES = 923,
    DBG_CMD_TRACE_BAD_EQUIPS = 924,
    DBG_CMD_TRACE_EQUIPMENTS = 925,
    DBG_CMD_RESET_BRH = 941,
    DBG_ENABLE_FOR_ = 1900,
    DBG_DISABLE_FOR_ = 2900,
};

// Trace switches, added to DBG_ENABLE_FOR_ or DBG_DISABLE_FOR_.
enum DebugSwitch : uint16_t {
    DBG_FOR_BLOC_TYPE = 2,
    DBG_FOR_MRK2_END = 3,
    DBG_FOR_SINGLE_ISTATE = 4,
    DBG_FOR_EQUIPMENTS = 5,
};

// A defined word at offset 49: its low 13 bits are the command; other codes are ignored.
void debugCommand(TSignal& signal, uint16_t code);

// A trace line after the current runtime time, "[hh:mm:ss.mmm]  ", formatted into at most 256 bytes.
void timeTracePrintf(const char* format, ...) KELMAR_PRINTF(1, 2);

} // namespace norik
