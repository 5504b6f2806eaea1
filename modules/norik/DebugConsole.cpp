/*
 * Runs debugging commands against one signal. debugCommand takes a signal and a 16-bit code; codes
 * from DBG_ENABLE_FOR_ upward carry a switch number and go to setSwitch, while lower ones select a
 * help text, a state dump or the repair of reason codes. Dumps pass through debugTrace, which
 * prints a header and then calls the section for the code; sections with kind-specific fields tell
 * discrete from analog by signalKind() before downcasting. Output goes to TracePrintf, and the
 * code here assigns to the signal or its mainClass just in setSwitch and resetReasons.
 */
#include "DebugConsole.h"

#include "NORIK_Init.h"
#include "TAnalogSignal.h"
#include "TDevice.h"
#include "TDiscretSignal.h"
#include "mainClass.h"

#include <cstdarg>
#include <cstdio>

namespace norik {

namespace {

// One help line: its text, and the number it prints (kNoValue: none).
struct HelpLine {
    // Used as a printf format with a single %d when the line has a number. With kNoValue it is
    // printed literally, so a percent sign in such text must not be doubled.
    const char* format;
    int value;
};
// The sentinels share the value field with real numbers, so a constant equal to -1 or -2 could not
// be shown by a help line.
constexpr int kNoValue = -1;
// printHelp replaces this with the code it was called with.
constexpr int kOwnCode = -2; // the command that asked for the help

// The numbers come from the constants and follow any change to them, but the names are typed into
// the text and have to be kept in step by hand. Each entry except the kNoValue one needs exactly
// one %d.
const HelpLine kDebugHelp[] = {
    {"\nDBG_CMD_RESET_COUNTERS      %d   // Сброс счетчиков Дискретов\n", DBG_CMD_RESET_COUNTERS},
    {"DBG_CMD_RESET_COUNTERS1     %d  // Сброс счетчиков Дискретов\n", DBG_CMD_RESET_COUNTERS1},
    {"\nDBG_CMD_HELP                 %d   // Печать всех справок\n", DBG_CMD_HELP},
    {"DBG_CMD_DEBUG_HELP           %d   // Cправка по отладке\n", kOwnCode},
    {"DBG_CMD_COMMANDS_HELP        %d   // Cправка по командам\n", DBG_CMD_COMMANDS_HELP},
    {"DBG_CMD_REASONS_HELP         %d   // Справка по типам причин Ремонта, Блокировки, Ручного ведения, кода "
     "Обобщ. сигнала, кода поля 'Звук', кода поля 'Команда'/Назначение сигнала.\n",
     DBG_CMD_REASONS_HELP},
    {"\nDBG_CMD_TRACE_VARS           %d  // Внутр. перменные класса\n", DBG_CMD_TRACE_VARS},
    {"DBG_CMD_TRACE_CFG_PARAMS     %d  // Параметры Конфигурации сигнала\n", DBG_CMD_TRACE_CFG_PARAMS},
    {"DBG_CMD_TRACE_DBG_MODES      %d  // Состояние режимов Отладки\n", DBG_CMD_TRACE_DBG_MODES},
    {"DBG_CMD_TRACE_BAD_EQUIPS      %d  // Список дискретов с \"плохих\" модулей.\n", DBG_CMD_TRACE_BAD_EQUIPS},
    {"DBG_CMD_TRACE_EQUIPMENTS      %d  // Список всех дискретов диагностики Оборудования\n", DBG_CMD_TRACE_EQUIPMENTS},
    {"\nDBG_RESET_ALL_DBG_MODE       %d  // Сброс всех режимов отладки\n", DBG_RESET_ALL_DBG_MODE},
    {"DBG_ENABLE_FOR_              %d  //ВКЛ. режим отладки №...\n", DBG_ENABLE_FOR_},
    {"DBG_DISABLE_FOR_             %d  //ОТКЛ. режим отладки №...\n", DBG_DISABLE_FOR_},
    {"DBG_CMD_RESET_BRH              %d  //'Сброс' Типа причины блоковки, причины ремонта, причины \"Ручного "
     "ведения\" в случае недопустимых значений.\n",
     DBG_CMD_RESET_BRH},
    {"\n= значение, которое необх. прибавить к 'DBG_ENABLE_FOR_' или 'DBG_DISABLE_FOR_', чтобы ВКЛ или ОТКЛ "
     "необх. режим отладки =\n",
     kNoValue},
    {"\nDBG_FOR__BLOC_TYPE           %d\n", DBG_FOR_BLOC_TYPE},
    {"DBG_FOR__MRK2_END            %d\n", DBG_FOR_MRK2_END},
    {"DBG_FOR__SINGLE_ISTATE       %d  =  обработка вх. сост. Дискрета(SP)\n", DBG_FOR_SINGLE_ISTATE},
};

// Here the command numbers are part of the text, not taken from constants. Renumbering a command
// leaves this table unchanged unless it is edited too.
const HelpLine kCommandsHelp[] = {
    {"\nЗначения команд, для дискрета #12\n", kNoValue},
    {"\nCMD_OFF         0    //Команда отключить\n", kNoValue},
    {"CMD_ON          1    //Команда включить\n", kNoValue},
    {"CMD_TEST        2    //Команда тест\n", kNoValue},
    {"CMD_REPAIR      3    //Команда вывести в ремонт\n", kNoValue},
    {"CMD_KVIT        4    //Команда квитировать\n", kNoValue},
    {"CMD_BLOCK       5    //Команда блокировать\n", kNoValue},
    {"CMD_UNBLOCK     6    //Команда разблокировать\n", kNoValue},
    {"CMD_UNREPAIR    7    //Команда вывести из ремонта\n", kNoValue},
    {"CMD_ALWAYS_TU   8    //Команда разрешить ТУ всегда (никогда не блокировать ТУ, т.е. не смотреть на "
     "Блокировки)\n",
     kNoValue},
    {"CMD_TU_BY_CONDITION  9   //Команда перевести Блокировку ТУ в режим = \"по-блокировкам\".\n", kNoValue},
    {"CMD_TO_HANDLE_0     12   //Команда перевести в режим \"Ручное ведение\" cо значением = 0.\n", kNoValue},
    {"CMD_TO_HANDLE_1     13   //Команда перевести в режим \"Ручное ведение\" cо значением = 1.\n", kNoValue},
    {"CMD_FROM_HANDLE     14   //Команда вывести из режима \"Ручное ведение\".\n", kNoValue},
    {"\nCUSTOM_ON_CMD       100   //Пользовательская команда на канал \"Включить\"\n", kNoValue},
    {"CUSTOM_OFF_CMD      200   //Пользовательская команда на канал \"Отключить\"\n", kNoValue},
    {"CUSTOM_TEST_CMD     300   //Пользовательская команда на канал \"Тест\"\n", kNoValue},
};

// Mixes both styles: most codes are typed into the text, while the entries with a value print a
// constant through %d. Check which style a line uses before changing a code.
const HelpLine kReasonsHelp[] = {
    {"\n= Типы причины блокировки =\n", kNoValue},
    {"BLOCK_TYPE_NONE             0    // Нет блокировки\n", kNoValue},
    {"BLOCK_TYPE_EXPRESSION_BAN   1    // По выражению запрета ТУ = оба\n", kNoValue},
    {"BLOCK_TYPE_ARM_CMD          2    // Получена команда из АРМ-а\n", kNoValue},
    {"BLOCK_TYPE_REPAIR           3    // В ремонте\n", kNoValue},
    {"BLOCK_TYPE_REPAIR_BY_MEK    4    // В ремонте (МЭК-101/104)\n", kNoValue},
    {"BLOCK_TYPE_IGNORE_BLOCK     5    // Игнорирование блокировки - \"Блокировка ТУ отключена\".\n", kNoValue},
    {"\nBLOCK_TYPE_EXPR_ON_BAN      6    // По выражению запрета ТУ = ВКЛ\n", kNoValue},
    {"BLOCK_TYPE_EXPR_OFF_BAN     7    // По выражению запрета ТУ = ОТКЛ\n", kNoValue},
    {"\n= Типы причины ремонта =\n", kNoValue},
    {"REPAIR_REASON_NONE          0    // Не в ремонте.\n", kNoValue},
    {"REPAIR_REASON_ARM           0x1  // Ремонт по команде из АРМа.\n", kNoValue},
    {"REPAIR_REASON_MEK           0x2  // Ремонт по значению входящего сигнала (МЭК-101/104).\n", kNoValue},
    {"\n= Типы причины состояния \"ручное ведение\" =\n", kNoValue},
    {"HANDLE_REASON_NONE          0    // Не в режиме \"Ручное ведение\".\n", kNoValue},
    {"HANDLE_REASON_CFG           0x1  // По Конфигурации.\n", kNoValue},
    {"HANDLE_REASON_ARM           0x2  // \"Ручное ведение\" по команде из АРМа.\n", kNoValue},
    {"\n= Коды типа обобщенного сигнала =\n", kNoValue},
    {"GENERALIZED_TYPE_TUON          1    //Выражение запрета управления (ВКЛ)\n", kNoValue},
    {"GENERALIZED_TYPE_TUOFF         2    //Выражение запрета управления (ОТКЛ)\n", kNoValue},
    {"GENERALIZED_TYPE_SIGNAL        3    //Обобщённый сигнал\n", kNoValue},
    {"GENERALIZED_TYPE_EQUIPMENT     4    //Неисправность оборудования\n", kNoValue},
    {"\n= Коды аварийной сигнализации (поле \"Звук\") =\n", kNoValue},
    {"SOUND_NEVER           0   //Не взводить тревогу\n", kNoValue},
    {"SOUND_IF_SWITCH_1     1   //Взводить тревогу, если было переключение из 0 в 1\n", kNoValue},
    {"SOUND_IF_SWITCH_0     2   //Взводить тревогу, если было переключение из 1 в 0\n", kNoValue},
    {"SOUND_IF_ANY_SWITCH   3   //Взводить тревогу, если было любое переключение\n", kNoValue},
    {"\n= Коды поля 'Команда' =\n", kNoValue},
    {"TEST_LED        1    //Тест ламп\n", kNoValue},
    {"SOUND_KVIT      3    //Квитировать звук\n", kNoValue},
    {"EQUIPMENT_DIAG      %d    //Неисправность оборудования\n", EQUIPMENT_DIAG},
    {"IGNORE_BLOCK            %d       // Вывести в ремонт опер. блок.\n", IGNORE_BLOCK},
    {"IGNORE_BLOCK_N_LOCAL    %d       // Вывести в ремонт опер. блок - Местный.\n", IGNORE_BLOCK_N_LOCAL},
    {"LOCAL_OR_DISTANCE       %d       // Режим работы = Местный/Дистанция.\n", LOCAL_OR_DISTANCE},
    {"GSP_STATUS       %d       // Связь с GPS.\n", GSP_STATUS},
    {"LOCAL_EQUIPMENT_DIAG      %d    //Локальная неисправность оборудования\n", LOCAL_EQUIPMENT_DIAG},
};

// N is deduced from the array, so a table can grow without a separate count. This works for real
// arrays only; a pointer to the first line would not match.
template <std::size_t N> void printHelp(const HelpLine (&lines)[N], uint16_t code)
{
    for (const HelpLine& line : lines) {
        // Text without a number goes through "%s" so that nothing in it is taken for a conversion
        // that has no argument.
        if (line.value == kNoValue)
            TracePrintf("%s", line.format);
        else
            TracePrintf(line.format, line.value == kOwnCode ? static_cast<int>(code) : line.value);
    }
}

// The two title lines appear for whichever code is passed. The tests below are independent rather
// than exclusive: DBG_CMD_HELP satisfies the last two and prints the commands table followed by
// the reasons table.
void help(uint16_t code)
{
    TracePrintf("\nNORIK\n<< HELP >>:\n");
    TracePrintf("%s, ver= %X\n", kNorikBuildStamp, kNorikVersion);
    if (code == DBG_CMD_DEBUG_HELP)
        printHelp(kDebugHelp, code);
    if (code == DBG_CMD_HELP || code == DBG_CMD_COMMANDS_HELP)
        printHelp(kCommandsHelp, code);
    if (code == DBG_CMD_HELP || code == DBG_CMD_REASONS_HELP)
        printHelp(kReasonsHelp, code);
}

// An unlisted type gives an empty string, never null, so the result can go straight to %s. The
// results are string literals, so the caller has nothing to free.
const char* commandTypeName(uint32_t type)
{
    switch (type) {
    case 0:
        return "default";
    case 1:
        return "БРП";
    case 2:
        return "РТУ_АИСТ";
    case 3:
        return "IEC103";
    case 4:
        return "IEC101-104";
    case 5:
        return "IEC101-104 SATEC";
    case 6:
        return "РПН61850";
    default:
        return "";
    }
}

// Taking a long lets flags, enums and integers of different widths share one format: each argument
// is converted to match %ld, which a direct variadic call would not do.
void traceValue(const char* name, long value)
{
    TracePrintf("%s = %ld\n", name, value);
}

// Prints the fields common to both kinds first, then branches on signalKind() for the rest. The
// labels are plain strings, not derived from the members, so renaming a member does not update the
// output.
void traceVars(TSignal& s)
{
    TracePrintf("TraceVars\n\n");
    traceValue("isblockTUOn", s.isblockTUOn);
    traceValue("isblockTUOff", s.isblockTUOff);
    traceValue("isCmdOnTUBlock", s.isCmdOnTUBlock);
    traceValue("isCmdOffTUBlock", s.isCmdOffTUBlock);
    traceValue("lastBlockType", s.lastBlockType);
    traceValue("NumberSignal", s.NumberSignal);
    traceValue("ReserveID", static_cast<long>(s.ReserveID));
    traceValue("isReservCompAdd", s.isReservCompAdd);
    traceValue("MemoryID", static_cast<long>(s.MemoryID));
    // Going through int32_t keeps the printed number within the signed 32-bit range; an unsigned
    // 0xFFFFFFFF, for example, shows as -1.
    traceValue("endTime", static_cast<int32_t>(s.endTime));
    traceValue("isCmdDo", s.isCmdDo);
    traceValue("isEndValue_Passed", s.isEndValue_Passed);
    traceValue("isCustomCmdDo", s.isCustomCmdDo);
    traceValue("curCustomCmd", s.curCustomCmd);
    traceValue("isLastState", s.isLastState);
    traceValue("isCmdOnBegin", s.isCmdOnBegin);
    traceValue("isCmdOffBegin", s.isCmdOffBegin);
    // The temporary returned by calendarText lives until the end of the full statement, so its
    // c_str() stays valid during the call. Keeping that pointer for a later statement would leave
    // it dangling.
    TracePrintf("LastDiscretChangeTime = %s\n", calendarText(s.LastDiscretChangeTime).c_str());
    TracePrintf("lastAlarmTime = %s\n", calendarText(s.lastAlarmTime).c_str());
    traceValue("isAlarmedBefore", s.isAlarmedBefore);
    traceValue("isUndef", s.isUndef);
    traceValue("isAlarmed", s.isAlarmed);
    traceValue("isNotKvit", s.isNotKvit);
    traceValue("isRepair", s.isRepair);
    traceValue("isBlock", s.isBlock);
    traceValue("isBlockIgnored", s.isBlockIgnored);
    traceValue("blockType", s.blockType);
    traceValue("repairReason", s.repairReason);
    // A signal may have no device; 0 is printed then, and the polling line below is left out
    // because it has to call the device.
    TracePrintf("dev = %d\n", s.dev ? static_cast<int>(s.dev->number()) : 0);
    traceValue("isPBlocked", s.isPBlocked);
    if (s.dev)
        TracePrintf("dev->IsPoolingBlocked() = %d\n", s.dev->IsPoolingBlocked());
    traceValue("isLastHandleUndef", s.isLastHandleUndef);
    traceValue("isLastHandleStateD", s.isLastHandleStateD);
    traceValue("isLastHandleStateA", static_cast<long>(s.isLastHandleStateA));
    traceValue("handleReason", s.handleReason);
    traceValue("isGeneralizedSignal", s.isGeneralizedSignal);
    traceValue("isEquipmentDiagnSignal", s.isEquipmentDiagnSignal);
    traceValue("workMode", s.workMode);
    traceValue("Cur_GlobalNumber", s.Cur_GlobalNumber);
    traceValue("Cur_Impuls", s.Cur_Impuls);
    traceValue("Cur_Impuls_Value", s.Cur_Impuls_Value);
    traceValue("Cur_isDiscretEnd", s.Cur_isDiscretEnd);
    traceValue("Cur_Command", s.Cur_Command);
    traceValue("isBRP_Commands", s.isBRP_Commands);
    traceValue("isRTU_AIST_Commands", s.isRTU_AIST_Commands);
    // A type without a name still shows its number: 9 prints as "9 ()".
    TracePrintf("Cmd_TYPE = %d (%s)\n", static_cast<int>(s.Cmd_TYPE), commandTypeName(s.Cmd_TYPE));
    traceValue("CmdExecTime", static_cast<long>(s.CmdExecTime));
    traceValue("blockTU", s.blockTU);
    traceValue("ledTestBegin", s.ledTestBegin);
    traceValue("tLedBegin", static_cast<int32_t>(s.tLedBegin));

    // Kind 1 is what makes this downcast valid. The static_cast does no check at run time, so
    // signalKind() must agree with the object's real class.
    if (s.signalKind() == 1) {
        auto& d = static_cast<TDiscretSignal&>(s);
        traceValue("bagRowIndex", d.bagRowIndex);
        TracePrintf("isState = %d\n", d.isState);
        traceValue("tact", static_cast<long>(d.tact));
        traceValue("valueOfState_0", d.valueOfState_0);
        traceValue("valueOfState_1", d.valueOfState_1);
        traceValue("isKvit_Signal", d.isKvit_Signal);
        traceValue("dwKvitValue", d.dwKvitValue);
        traceValue("isWorkAsDP", d.isWorkAsDP);
        traceValue("TimeoutDP_00", d.TimeoutDP_00);
        traceValue("TimeoutDP_11", d.TimeoutDP_11);
        TracePrintf("lastDPUndefTime = %s\n", calendarText(d.lastDPUndefTime).c_str());
        traceValue("isLastDPUndef", d.isLastDPUndef);
        traceValue("dwRetrDPState", d.dwRetrDPState);
        // The pointer itself is reduced to 1 or 0 here, and the configuration is read only when it
        // is present.
        TracePrintf("genSignal.CFG() = %d\n", d.genSignal.config ? 1 : 0);
        if (d.genSignal.config)
            TracePrintf("genSignal.CFG()->UndefOnAnyUndef = %d\n", d.genSignal.config->UndefOnAnyUndef);
        TracePrintf("\n");
        // These counters belong to the mainClass object behind m, not to the signal. They are read
        // without a null test, so a signal with this flag must have m set.
        if (d.isEquipmentDiagnSignal) {
            TracePrintf("m->needToRefreshEquipments = %d\n", d.m->needToRefreshEquipments);
            TracePrintf("m->badEquipCount = %d\n", d.m->badEquipmentCount);
            TracePrintf("mapBadEquipments.size() = %d\n", static_cast<int>(d.m->equipment.size()));
        }
        return;
    }
    // Every kind other than 1 arrives here and is treated as analog. A third kind of signal would
    // need its own branch before this cast.
    auto& a = static_cast<TAnalogSignal&>(s);
    traceValue("isAlarmedOld", a.isAlarmedOld);
    traceValue("bagRowIndex", a.bagRowIndex);
    TracePrintf("isState = %f\n", static_cast<double>(a.isState));
    traceValue("undefValue", a.undefValue);
    traceValue("isLessDownAlarmBorder", a.isLessDownAlarmBorder);
    traceValue("isLessDownBorder", a.isLessDownBorder);
    traceValue("isOverUpBorder", a.isOverUpBorder);
    traceValue("isOverUpAlarmBorder", a.isOverUpAlarmBorder);
    traceValue("isDefaultSetpoints", a.isDefaultSetpoints);
    TracePrintf("BaseInitA.A_LAlarmBorder = %f\n", static_cast<double>(a.BaseInitA.A_LAlarmBorder));
    TracePrintf("BaseInitA.A_LWarningBorder = %f\n", static_cast<double>(a.BaseInitA.A_LWarningBorder));
    TracePrintf("BaseInitA.A_HWarningBorder = %f\n", static_cast<double>(a.BaseInitA.A_HWarningBorder));
    TracePrintf("BaseInitA.A_HAlarmBorder = %f\n", static_cast<double>(a.BaseInitA.A_HAlarmBorder));
}

// BaseInitD is reachable through TSignal itself, so the discrete branch needs no downcast, whereas
// BaseInitA and the default borders are read through TAnalogSignal.
void traceConfiguration(TSignal& s)
{
    TracePrintf("Trace CFG params\n\n");
    if (s.signalKind() == 1) {
        const TBaseInitD& d = s.BaseInitD;
        TracePrintf("BaseInitD.D_GlobalNumber = %d\n", d.D_GlobalNumber);
        TracePrintf("BaseInitD.D_DP = %d\n", d.D_DP);
        TracePrintf("BaseInitD.D_Sound = %d\n", d.D_Sound);
        TracePrintf("BaseInitD.D_Handle = %d\n", d.D_Handle);
        TracePrintf("BaseInitD.D_AlarmClass = %d\n", d.D_AlarmClass);
        TracePrintf("BaseInitD.D_Impuls = %d\n", d.D_Impuls);
        TracePrintf("BaseInitD.D_Command = %d\n", d.D_Command);
        TracePrintf("BaseInitD.D_01_State = %s\n", traceText(fieldText(d.D_01_State)).c_str());
        TracePrintf("BaseInitD.D_DiscretEnd = %d\n", d.D_DiscretEnd);
        return;
    }
    const auto& a = static_cast<TAnalogSignal&>(s);
    TracePrintf("BaseInitA.A_GlobalNumber = %d\n", a.BaseInitA.A_GlobalNumber);
    TracePrintf("BaseInitA.A_Impuls = %d\n", a.BaseInitA.A_Impuls);
    TracePrintf("BaseInitA.A_Handle = %d\n", a.BaseInitA.A_Handle);
    TracePrintf("BaseInitA.A_DiscretEnd = %d\n", a.BaseInitA.A_DiscretEnd);
    TracePrintf("BaseInitA.A_AlarmClass = %d\n", a.BaseInitA.A_AlarmClass);
    // These are the default_ borders. The ones held in BaseInitA are printed by traceVars, so
    // comparing the two sets takes both commands.
    TracePrintf("default_LAlarmBorder = %f\n", static_cast<double>(a.default_LAlarmBorder));
    TracePrintf("default_LWarningBorder = %f\n", static_cast<double>(a.default_LWarningBorder));
    TracePrintf("default_HWarningBorder = %f\n", static_cast<double>(a.default_HWarningBorder));
    TracePrintf("default_HAlarmBorder = %f\n", static_cast<double>(a.default_HAlarmBorder));
}

void traceModes(TSignal& s)
{
    timeTracePrintf("\nNORIK(%d): DBG modes:\n", s.Cur_GlobalNumber);
    TracePrintf("obj->DBG_mode_BLOCK_TYPE = %d\n", s.DBG_mode_BLOCK_TYPE);
    TracePrintf("obj->DBG_mode_MRK2_END = %d\n", s.DBG_mode_MRK2_END);
    TracePrintf("obj->DBG_mode_Single_State = %d\n", s.DBG_mode_Single_State);
    // The equipment switch is stored in mainClass, so signals sharing that object share the
    // switch. It is shown only for a signal that setSwitch would also let change it.
    if (s.isEquipmentDiagnSignal)
        TracePrintf("obj->m->DBG_mode_Equipments = %d\n", s.m->DBG_mode_Equipments);
}

// Serves two codes with one body: DBG_CMD_TRACE_EQUIPMENTS lists everything, the other code only
// what is bad. The equipment flag is tested first and takes precedence over Cur_Command; a signal
// matching neither adds nothing to the header.
void traceEquipment(TSignal& s, uint16_t code)
{
    const bool all = code == DBG_CMD_TRACE_EQUIPMENTS;
    // Dereferenced before the signal's role is known, so m must be set for any signal given these
    // codes, not just for equipment signals.
    mainClass& m = *s.m;
    if (s.isEquipmentDiagnSignal) {
        TracePrintf(all ? "Trace All Equipments\n\n" : "Trace BAD Equips\n\n");
        TracePrintf("m->needToRefreshEquipments = %d\n", m.needToRefreshEquipments);
        TracePrintf("m->badEquipCount = %d\n", m.badEquipmentCount);
        TracePrintf("mapBadEquipments.size() = %d\n", static_cast<int>(m.equipment.size()));
        TracePrintf("\n");
        TracePrintf(all ? "mapBadEquipments:\n" : "mapBadEquipments: \n");
        // Suppose entry 7 is good and entry 9 is bad. The bad-only code prints just 9, without a
        // mark, while the full listing prints both and adds "- bad." to 9.
        for (const auto& [number, entry] : m.equipment) {
            const std::string time = calendarText(entry.time);
            if (!all && entry.bad)
                TracePrintf("  %d = %s\n", static_cast<int>(number), time.c_str());
            else if (all)
                TracePrintf(entry.bad ? "  %d - bad. = %s\n" : "  %d        = %s\n", static_cast<int>(number),
                            time.c_str());
        }
        return;
    }
    // For the two summary signals only the heading and the list size are printed here. The code is
    // passed on so that the summary method knows which of the two listings was asked for.
    if (s.Cur_Command == DEVICES_SUMMARY) {
        TracePrintf(all ? "Trace All Controller Equips\n\n" : "Trace BAD Controller Equips\n\n");
        TracePrintf("m_Devices.size() = %d\n", static_cast<int>(m.m_Devices.size()));
        TracePrintf("\n");
        TracePrintf("m_Devices: \n");
        m.devicesSummary(code);
    } else if (s.Cur_Command == SWITCHES_SUMMARY) {
        TracePrintf(all ? "Trace All KA signals\n\n" : "Trace BAD KA signals\n\n");
        TracePrintf("KAList.size() = %d\n", static_cast<int>(m.KAList.size()));
        TracePrintf("\n");
        TracePrintf("KAList: \n");
        m.switchesSummary(code);
    }
}

// The header identifies the signal and the build before any section. A code without a case of its
// own ends after the header.
void debugTrace(TSignal& s, uint16_t code)
{
    TracePrintf("\nNORIK: Global %d, Type: %s(%d).\n", s.Cur_GlobalNumber, s.signalKind() == 1 ? "Discret" : "Analog",
                s.signalKind());
    TracePrintf("%s\n\n", kNorikBuildStamp);
    switch (code) {
    case DBG_CMD_TRACE_VARS:
        traceVars(s);
        break;
    case DBG_CMD_TRACE_CFG_PARAMS:
        traceConfiguration(s);
        break;
    case DBG_CMD_TRACE_DBG_MODES:
        traceModes(s);
        break;
    case DBG_CMD_TRACE_BAD_EQUIPS:
    case DBG_CMD_TRACE_EQUIPMENTS:
        traceEquipment(s, code);
        break;
    default:
        break;
    }
}

// Numbers without a case are ignored, which lets debugCommand pass on the remainder of a code
// without checking it first.
void setSwitch(TSignal& s, unsigned which, uint8_t on)
{
    switch (which) {
    case DBG_FOR_BLOC_TYPE:
        s.DBG_mode_BLOCK_TYPE = on;
        break;
    case DBG_FOR_MRK2_END:
        s.DBG_mode_MRK2_END = on;
        break;
    case DBG_FOR_SINGLE_ISTATE:
        s.DBG_mode_Single_State = on;
        break;
    // Changes the mainClass object rather than the signal, and only through an equipment
    // diagnostics signal; for others the request has no effect.
    case DBG_FOR_EQUIPMENTS:
        if (s.isEquipmentDiagnSignal)
            s.m->DBG_mode_Equipments = on;
        break;
    default:
        break;
    }
}

// Codes that hold values no operation ever sets go back to what the signal's flags say.
void resetReasons(TSignal& s)
{
    // Values up to 11 are kept. A 12 becomes BLOCK_TYPE_ARM_CMD if the signal is blocked and
    // BLOCK_TYPE_NONE if not, so the type agrees with isBlock again.
    if (s.blockType > 11)
        s.blockType = s.isBlock ? BLOCK_TYPE_ARM_CMD : BLOCK_TYPE_NONE;
    // The flag doubles as the reason: 0 means not in repair, and 1 is the code the reasons help
    // lists as repair by command from the ARM.
    if (s.repairReason > 2)
        s.repairReason = s.isRepair;
    // The limit is 3 rather than 2, so the listed bits 0x1 and 0x2 may stand together. From 4
    // upward the reason is cleared without consulting a flag.
    if (s.handleReason > 3)
        s.handleReason = HANDLE_REASON_NONE;
}

} // namespace

// Expands the caller's arguments first and only then reads the clock, so the stamp is the moment
// of printing. The prefix looks like [07:05:09.042].
void timeTracePrintf(const char* format, ...)
{
    // vsnprintf cuts longer messages to 255 characters plus the terminating zero, so a long text
    // loses its end, including a closing newline.
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    const TTime now = currentTime();
    TBinTime c{};
    ZTimeToBin(&now, &c);
    // The finished message is passed as a %s argument, so a percent sign that came in with the
    // caller's data is not interpreted a second time.
    TracePrintf("[%02d:%02d:%02d.%03d]  %s", c.hour, c.minute, c.second, c.ms, message);
}

// Switch codes are handled first and return, so a command with a case below is reachable only
// while its number is less than DBG_ENABLE_FOR_. Unknown lower codes do nothing.
void debugCommand(TSignal& signal, uint16_t code)
{
    if (code >= DBG_ENABLE_FOR_) {
        // The remainder recovers the switch number: DBG_DISABLE_FOR_ + DBG_FOR_MRK2_END leaves
        // DBG_FOR_MRK2_END. This requires switch numbers smaller than either base, enable codes
        // that stay below DBG_DISABLE_FOR_, and sums that fit in 16 bits.
        const unsigned divisor = code < DBG_DISABLE_FOR_ + 1 ? DBG_ENABLE_FOR_ : DBG_DISABLE_FOR_;
        // Only codes strictly between the two bases switch on. DBG_ENABLE_FOR_ + DBG_FOR_MRK2_END
        // gives 1, the same number added to DBG_DISABLE_FOR_ gives 0, and so do the bare bases.
        const uint8_t on = code > DBG_ENABLE_FOR_ && code < DBG_DISABLE_FOR_ ? 1 : 0;
        setSwitch(signal, code % divisor, on);
        return;
    }
    switch (code) {
    case DBG_RESET_ALL_DBG_MODE:
        // Reuses setSwitch, so its condition holds here too: the shared equipment switch is
        // cleared only when this signal is an equipment diagnostics one. A new switch has to be
        // added to this list as well as to setSwitch.
        for (const unsigned which : {DBG_FOR_BLOC_TYPE, DBG_FOR_MRK2_END, DBG_FOR_SINGLE_ISTATE, DBG_FOR_EQUIPMENTS})
            setSwitch(signal, which, 0);
        break;
    case DBG_CMD_HELP:
    case DBG_CMD_DEBUG_HELP:
    case DBG_CMD_COMMANDS_HELP:
    case DBG_CMD_REASONS_HELP:
        help(code);
        break;
    case DBG_CMD_RESET_COUNTERS:
    case DBG_CMD_RESET_COUNTERS1:
    case DBG_CMD_TRACE_VARS:
    case DBG_CMD_TRACE_CFG_PARAMS:
    case DBG_CMD_TRACE_DBG_MODES:
    case DBG_CMD_TRACE_BAD_EQUIPS:
    case DBG_CMD_TRACE_EQUIPMENTS:
        debugTrace(signal, code);
        break;
    case DBG_CMD_RESET_BRH:
        resetReasons(signal);
        break;
    default:
        break;
    }
}

} // namespace norik
