// NORIK's shared vocabulary: the configuration records it reads from its task's tables, the numbering of the
// service blocks every signal owns in the runtime, and the fixed numbers and codes of the module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace norik {

// ---- Configuration tables (BAGs) of the task -------------------------------------------------------------------

enum : uint32_t {
    BAG_Discrets = 2,
    BAG_Analogs = 3,
    BAG_Express = 4,
    BAG_Alarms = 5,
    BAG_ExtraPars = 6,
    BAG_Devices = 7,
    BAG_Config = 10,
    // The task's ExData tables that prime the saved state when no parameter file holds it.
    BAG_DiscretParams = 4001,
    BAG_AnalogParams = 4002,
    BAG_AppParams = 4003,
    BAG_Versions = 4005,
};

// Records are little-endian and packed, as the configurator writes them. Texts are zero-terminated within their
// field when shorter than it; a text that fills its field has no terminator, so it is always read with fieldText.
#pragma pack(push, 1)

struct TBaseInitD {
    uint16_t D_GlobalNumber;
    uint8_t D_DP;
    uint16_t D_Sound;
    uint8_t D_Handle;
    uint16_t D_AlarmClass;
    uint16_t D_Impuls;
    uint16_t D_Command;
    char D_01_State[11];
    uint8_t D_DiscretEnd;
    uint16_t D_Device;
    uint16_t D_DeviceOn;
    uint16_t D_DeviceOff;
};

struct TBaseInitA {
    uint16_t A_GlobalNumber;
    uint8_t A_Handle;
    uint16_t A_AlarmClass;
    uint16_t A_Impuls;
    uint8_t A_DiscretEnd;
    float A_LAlarmBorder;
    float A_LWarningBorder;
    float A_HWarningBorder;
    float A_HAlarmBorder;
    uint16_t A_Device;
    uint16_t A_DeviceOn;
    uint16_t A_DeviceOff;
};

struct TExprInit {
    uint16_t signal;
    uint8_t kind;
    char text[256];
};

// One row of the configurator's "NORIK"/"Alarms" table: the alarm class (1-5), the discrete the configured
// general alarm writes, and its expression (the class signals of all nodes joined by " | ").
struct TAlarmInit {
    uint16_t ClassID;
    uint32_t AlarmDiscret;
    char AlarmString[306];
};

struct TSignalExtraParam {
    uint16_t globalNumber;
    uint16_t code;
    char value[16];
};

struct TDeviceInit {
    uint16_t number;
    uint16_t kind;
    uint16_t word4;
    uint32_t word6;
    uint16_t subtype;
    uint32_t baseDiscret;
    char text[16];
};

struct TSettingsInit2 {
    uint16_t key;
    char text[32];
};

#pragma pack(pop)

// ---- Saved records (parameter files and the parameter tables 4001/4002) ----
#pragma pack(push, 1)
// TTime inside a record: 16-bit milliseconds, then 32-bit seconds.
struct TSavedTime {
    uint16_t ms;
    uint32_t s;
};

struct TSaveDiscretParam { // version 5
    uint16_t globalNumber;
    uint32_t endTime;
    uint8_t isCmdDo;
    uint8_t isCustomCmdDo;
    uint16_t curCustomCmd;
    TSavedTime lastAlarmTime;
    TSavedTime LastDiscretChangeTime;
    uint8_t ledTestBegin;
    uint32_t tLedBegin;
    uint8_t isAlarmedBefore;
    uint8_t isLastHandleUndef;
    uint16_t isLastHandleStateD;
    uint8_t isLastState;
    uint8_t isCmdOnBegin;
    uint8_t isCmdOffBegin;
    TSavedTime workModeTime;
    uint8_t workMode;
    int32_t dwRetrDPState;
    uint8_t reserved45;
    uint8_t isUndef;
    uint8_t isAlarmed;
    uint8_t isNotKvit;
    uint8_t isRepair;
    uint8_t isBlock;
    uint8_t isBlockIgnored;
    uint16_t blockType;
    uint16_t repairReason;
    uint16_t handleReason;
};

struct TSaveDiscretState {
    uint32_t globalNumber;
    uint8_t isState;
};

struct TSaveAnalogParam { // version 4
    uint16_t globalNumber;
    TSavedTime lastAlarmTime;
    TSavedTime LastDiscretChangeTime;
    uint8_t isAlarmedBefore;
    uint8_t isLastHandleUndef;
    float isLastHandleStateA;
    uint8_t reserved20[4];
    uint8_t isUndef;
    uint8_t isAlarmed;
    uint8_t isNotKvit;
    uint8_t isRepair;
    uint8_t isBlock;
    uint8_t isBlockIgnored;
    TSavedTime workModeTime;
    uint8_t workMode;
    uint16_t blockType;
    uint16_t repairReason;
    uint16_t handleReason;
    uint8_t isLessDownBorder;
    uint8_t isOverUpBorder;
    uint8_t isOverUpAlarmBorder;
    uint8_t isLessDownAlarmBorder;
    float A_LAlarmBorder;
    float A_LWarningBorder;
    float A_HWarningBorder;
    float A_HAlarmBorder;
};

struct TSaveAnalogValue {
    uint32_t globalNumber;
    float isState;
};

struct TSaveDeviceParam {
    uint32_t keyWord;
    uint32_t keyKind;
    uint8_t pollingBlocked;
    uint16_t goneBits;
};

// The layouts of the saved data: the module's own record says which versions it writes; the one in BAG 4005 says
// which versions the tables 4001-4003 hold. Both markers must be kVersionsMarker.
struct TVersions {
    uint32_t src1;
    uint16_t ver;
    uint32_t NORIK_Ver; // 2 in the high 16 bits, the module version in the low ones
    uint16_t TSaveAppParam_ver;
    uint16_t TBagSizeParam_ver;
    uint16_t TSaveDiscretParam_ver;
    uint16_t TSaveAnalogParam_ver;
    uint16_t TSaveDeviceParam_ver;
    uint8_t reserved[20];
    uint32_t src2;
};
inline constexpr uint32_t kVersionsMarker = 0x4B49524E; // "NRIK"

// The main class's own saved state: the diagnostics mode and the fingerprints of the five general alarms.
struct TSaveAppParam {
    uint8_t diagnosticsMode;
    uint32_t diagnosticsStamp;
    uint16_t diagnosticsCounter;
    uint16_t alarmedCount[5];
    uint16_t alarmedSum[5];
    uint32_t alarmedSquares[5];
    uint8_t alarmState[5];
};
#pragma pack(pop)

static_assert(sizeof(TBaseInitD) == 30);
static_assert(sizeof(TBaseInitA) == 30);
static_assert(sizeof(TExprInit) == 259);
static_assert(sizeof(TAlarmInit) == 312);
static_assert(sizeof(TSignalExtraParam) == 20);
static_assert(sizeof(TDeviceInit) == 32);
static_assert(sizeof(TSettingsInit2) == 34);
static_assert(offsetof(TBaseInitD, D_01_State) == 12 && offsetof(TBaseInitD, D_DiscretEnd) == 23);
static_assert(offsetof(TBaseInitA, A_LAlarmBorder) == 8 && offsetof(TBaseInitA, A_Device) == 24);
static_assert(offsetof(TDeviceInit, subtype) == 10 && offsetof(TDeviceInit, baseDiscret) == 12);
static_assert(sizeof(TSavedTime) == 6);
static_assert(sizeof(TSaveDiscretParam) == 58 && offsetof(TSaveDiscretParam, tLedBegin) == 23 &&
              offsetof(TSaveDiscretParam, workModeTime) == 34 && offsetof(TSaveDiscretParam, dwRetrDPState) == 41 &&
              offsetof(TSaveDiscretParam, isUndef) == 46 && offsetof(TSaveDiscretParam, blockType) == 52 &&
              offsetof(TSaveDiscretParam, handleReason) == 56);
static_assert(sizeof(TSaveDiscretState) == 5);
static_assert(sizeof(TSaveAnalogParam) == 63 && offsetof(TSaveAnalogParam, isLastHandleStateA) == 16 &&
              offsetof(TSaveAnalogParam, isUndef) == 24 && offsetof(TSaveAnalogParam, workModeTime) == 30 &&
              offsetof(TSaveAnalogParam, blockType) == 37 && offsetof(TSaveAnalogParam, isLessDownBorder) == 43 &&
              offsetof(TSaveAnalogParam, A_LAlarmBorder) == 47);
static_assert(sizeof(TSaveAnalogValue) == 8);
static_assert(sizeof(TSaveDeviceParam) == 11);
static_assert(sizeof(TVersions) == 44 && offsetof(TVersions, NORIK_Ver) == 6 &&
              offsetof(TVersions, TSaveAppParam_ver) == 10 && offsetof(TVersions, TSaveDeviceParam_ver) == 18 &&
              offsetof(TVersions, src2) == 40);
static_assert(sizeof(TSaveAppParam) == 52 && offsetof(TSaveAppParam, diagnosticsCounter) == 5 &&
              offsetof(TSaveAppParam, alarmedCount) == 7 && offsetof(TSaveAppParam, alarmedSum) == 17 &&
              offsetof(TSaveAppParam, alarmedSquares) == 27 && offsetof(TSaveAppParam, alarmState) == 47);

// Older versions of the discrete (1-5) and analog (1-4) parameter records: the record size of a version (0: a
// version this build cannot read), and the conversion of such a record into the current layout.
std::size_t discretParamSize(uint16_t version);
std::size_t analogParamSize(uint16_t version);
TSaveDiscretParam convertDiscretParam(uint16_t version, const uint8_t* record);
TSaveAnalogParam convertAnalogParam(uint16_t version, const uint8_t* record);

// The text of a fixed-width field: up to the first zero byte, never past the field.
template <std::size_t N> std::string fieldText(const char (&field)[N])
{
    std::size_t length = 0;
    while (length < N && field[length] != '\0')
        ++length;
    return std::string(field, length);
}

// Decimal reading of configuration texts: an empty text, "-" or a text that does not begin with a digit gives 0;
// otherwise the leading digits are read and the rest is ignored. Saturates instead of overflowing.
uint32_t leadingNumber(const std::string& text);

// A configuration text (windows-1251) as it goes into a trace: in UTF-8 and cut to kTraceTextLimit bytes of the
// original, with "..." after a cut, so that one long expression cannot flood the trace.
inline constexpr std::size_t kTraceTextLimit = 200;
std::string traceText(const std::string& text);

// ---- Service blocks --------------------------------------------------------------------------------------------

// Signal n (1-based global number) owns the runtime discretes from 100000 + 50(n - 1) to + 49 and the runtime
// analogs from 50(n - 1) to + 49; the offset within a block names one role for every signal.
inline constexpr uint32_t kDiscretBlockStart = 100000;
inline constexpr uint32_t kBlockSize = 50;

constexpr uint32_t discretBlock(uint32_t globalNumber)
{
    return kDiscretBlockStart + kBlockSize * (globalNumber - 1);
}
constexpr uint32_t analogBlock(uint32_t globalNumber)
{
    return kBlockSize * (globalNumber - 1);
}

enum BlockOffset : uint32_t {
    OFS_STATUS = 1,
    OFS_STATE_CODE = 2,
    OFS_DISPLAY = 3,
    OFS_ALARM = 4,
    OFS_WORK_MODE = 5,
    OFS_TU_BLOCKED = 6,
    OFS_CMD_RESULT = 10,
    OFS_CMD_INPUT = 12,
    OFS_END_RTU = 13,
    OFS_END_IEC = 14,
    OFS_CMD_INPUT2 = 15,
    OFS_PRIORITY_MEMBER = 20,
    OFS_OUT_ON = 21,
    OFS_OUT_OFF = 22,
    OFS_OUT_TEST = 23,
    OFS_OUT2_ON = 24,
    OFS_OUT2_OFF = 25,
    OFS_END_VALUE = 26,
    OFS_CMD_PROGRESS = 27,
    OFS_BRP_OUT = 28,
    OFS_KVIT_OUT = 30,
    OFS_PAIR_A = 31,
    OFS_PAIR_B = 32,
    OFS_PAIR_SUPERVISION = 33,
    OFS_RETR_DP_STATE = 39,
    OFS_RETR_DP = 40,
    OFS_SOURCE = 41,
    OFS_SOURCE2 = 42,
    OFS_DEBUG = 49,
};

enum AnalogOffset : uint32_t {
    AOFS_VALUE = 1,
    AOFS_MANUAL = 12,
    AOFS_NEW_LALARM = 31,
    AOFS_NEW_LWARNING = 32,
    AOFS_NEW_HWARNING = 33,
    AOFS_NEW_HALARM = 34,
    AOFS_LALARM = 36,
    AOFS_LWARNING = 37,
    AOFS_HWARNING = 38,
    AOFS_HALARM = 39,
    AOFS_VALUE_FLAGS = 40,
    AOFS_SOURCE = 41,
};

// ---- Words ------------------------------------------------------------------------------------------------------

inline constexpr uint16_t kUndefined = 0x8000; // bit 15: the word is undefined
inline constexpr uint16_t kDefined = 0x4000;   // bit 14: the word holds a defined value
inline constexpr uint16_t kValueMask = 0x3FFF; // the value of a defined word

// Status word bits (discrete block offset 1, written as 0x4000 + bits).
enum StatusBit : uint16_t {
    ST_STATE = 1u << 0,
    ST_REPAIR = 1u << 1,
    ST_NOT_KVIT = 1u << 2,
    ST_ALARMED = 1u << 3,
    ST_TU_BLOCKED = 1u << 4,
    ST_MANUAL = 1u << 5,
    ST_UNDEF = 1u << 6,
    ST_BLOCK_IGNORED = 1u << 7, // telecontrol blocking switched off ("Блок ТУ снята с обслуживания")
    ST_DP_00 = 1u << 8,         // analog: below the low alarm setpoint
    ST_DP_11 = 1u << 9,         // analog: below the low warning setpoint
    ST_OVER_WARNING = 1u << 10,
    ST_OVER_ALARM = 1u << 11,
    ST_POLLING_BLOCKED = 1u << 12, // the device's polling is blocked ("Опрос заблокирован")
};

// ---- Module-wide numbers and codes ------------------------------------------------------------------------------

inline constexpr uint32_t kKvitAllDiscret = 99990;
inline constexpr uint32_t kDiagnosticsStateDiscret = 99998;
inline constexpr uint32_t kDiagnosticsRequestDiscret = 99999;
inline constexpr uint32_t kDiagnosticsCounterDiscret = 100000;

enum FatalCode : uint32_t {
    FATAL_BAG_SIZE = 1925,
    FATAL_DISCRET_RANGE = 1792,
    FATAL_ANALOG_RANGE = 1793,
    FATAL_EQUIPMENT_EXPR = 1537,
};

// Expression kinds of BAG_Express (the generalised-type codes).
enum GeneralizedType : int {
    GENERALIZED_TYPE_TUON = 1,
    GENERALIZED_TYPE_TUOFF = 2,
    GENERALIZED_TYPE_SIGNAL = 3,
    GENERALIZED_TYPE_EQUIPMENT = 4,
    GENERALIZED_TYPE_SIGNAL_PLAIN = 5,
};

enum BlockType : uint16_t {
    BLOCK_TYPE_NONE = 0,
    BLOCK_TYPE_EXPRESSION_BAN = 1,
    BLOCK_TYPE_ARM_CMD = 2,
    BLOCK_TYPE_REPAIR = 3,
    BLOCK_TYPE_REPAIR_BY_MEK = 4,
    BLOCK_TYPE_IGNORE_BLOCK = 5,
    BLOCK_TYPE_EXPR_ON_BAN = 6,
    BLOCK_TYPE_EXPR_OFF_BAN = 7,
};

enum RepairReason : uint16_t {
    REPAIR_REASON_NONE = 0,
    REPAIR_REASON_ARM = 1,
    REPAIR_REASON_MEK = 2,
};

enum HandleReason : uint16_t {
    HANDLE_REASON_NONE = 0,
    HANDLE_REASON_CFG = 1,
    HANDLE_REASON_ARM = 2,
    HANDLE_REASON_VALUE = 3,
};

// Function codes of a signal (`D_Command`).
enum FunctionCode : uint16_t {
    TEST_LED = 1,
    SOUND_KVIT = 3,
    EQUIPMENT_DIAG = 4,
    IGNORE_BLOCK = 5,
    IGNORE_BLOCK_N_LOCAL = 6,
    LOCAL_OR_DISTANCE = 7,
    GSP_STATUS = 8,
    LOCAL_EQUIPMENT_DIAG = 9,
    TIME_STATUS = 10,
    DEVICES_SUMMARY = 11,
    SWITCHES_SUMMARY = 12,
    LOCAL_EQUIPMENT_DIAG_INV = 13,
    PRIORITY_ANALOG = 15,
    PRIORITY_DISCRET = 16,
};

} // namespace norik
