/*
 * Brings the mail task up and then keeps it running. init copies the configuration tables into the
 * task data area, creates the folders and prepares mail writing and sending; run starts the
 * threads and enters the trigger loop. The other code reaches the settings through taskData(), so
 * init must finish before any thread starts. The order within init matters too, since later steps
 * read what earlier ones loaded. Missing servers, recipients, folders or programs are reported as
 * fatal errors.
 */
#include "modules/mailnotify/MailNotify.h"

#include "modules/mailnotify/ArcClient.h"
#include "modules/mailnotify/EventTriggers.h"
#include "modules/mailnotify/MailFile.h"
#include "modules/mailnotify/MailSender.h"
#include "modules/mailnotify/MailTaskData.h"
#include "modules/mailnotify/MailUtils.h"
#include "modules/mailnotify/RequestSchedule.h"

#include "platform/kelmar/Kelmar.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace mailnotify {

namespace {

// Set once init calls setTaskData; until then taskData() hands out an empty object.
MailTaskData* g_data = nullptr;
// Obtained from NotifyControl in init and passed on with each registered trigger.
uint8_t g_channel = 0;
// Zero means not configured; init then puts in 5000.
uint32_t g_startDelayMs = 0;
std::vector<std::string> g_recipients;

void failFolder(const std::string& folder, int error)
{
    errno = error;
    // The task cannot work without its queue: it stops with the module's fatal error rather than hanging unstarted.
    logFatal("%s, %s:  Could not create dir (%s) = %d\n", kComponent, "Init", folder.c_str(), error);
}

// makeFolder returns 0 or an error number, and any error here is fatal.
void createFolder(const char* absolute)
{
    std::string folder = controllerPath(absolute);
    if (int error = makeFolder(folder))
        failFolder(folder, error);
}

// Reads a table of the task into a copy that lives as long as the process.
uint8_t* copyRows(uint32_t bag, uint32_t rowSize, uint32_t& count)
{
    static std::deque<std::vector<uint8_t>> copies; // never released: every thread reads them until the end
    TTable table{};
    TableFromBag(&table, bag, rowSize, rowSize);
    // The rows are copied before TableFree gives the table back. An empty table yields a null
    // pointer and a count of 0, so callers must look at the count first.
    count = table.count;
    uint8_t* rows = nullptr;
    if (count) {
        const auto* begin = static_cast<const uint8_t*>(table.rows);
        // The pointer leads into the new vector's own buffer, which stays where it is when further
        // tables are added.
        rows = copies.emplace_back(begin, begin + std::size_t{rowSize} * count).data();
    }
    TableFree(&table);
    return rows;
}

// The bytes are used directly as Row objects, so Row must be plain data with exactly the layout of
// the table's records.
template <typename Row> Row* copyTable(uint32_t bag, uint32_t& count)
{
    return reinterpret_cast<Row*>(copyRows(bag, sizeof(Row), count));
}

// Reading stops at the first character that is not a digit, and text without a number gives 0. For
// the delay, the period and the record limit, init replaces that 0 with a default.
uint32_t parseDecimal(const char* text, std::size_t size)
{
    std::string value = fieldText(text, size);
    return static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
}

// Uses record 0 only. If the table is missing, empty or has records that are too short,
// data.common stays as it was.
void loadCommonParams(MailTaskData& data)
{
    const TASKID component = TaskGetCompID(Self());
    uint32_t recordSize = 0;
    uint32_t count = 0;
    HBAG bag =
        BagExist(component, BAG_CommonParams) ? BagOpen(component, BAG_CommonParams, &recordSize, &count) : nullptr;
    if (!bag || count == 0 || recordSize < sizeof(CommonParams)) {
        if (bag)
            BagClose(bag);
        logPrintf("%s, %s:  Can't load 'Common_Params' table.\n", kComponent, "Init");
        return;
    }
    // BagRead is given no size, so the buffer must hold a full record even when that is longer
    // than CommonParams; the extra bytes are not copied on.
    std::vector<uint8_t> record(recordSize);
    if (BagRead(bag, 0, record.data()))
        std::memcpy(&data.common, record.data(), sizeof(CommonParams));
    BagClose(bag);
    // The ID becomes part of mail subjects, where it is joined to other fields by underscores: "PS
    // 1" turns into "PS_1".
    for (char& c : data.common.ObjectID)
        if (c == ' ')
            c = '_';
    // A field filled to its last byte has no terminator, and the logging below reads these as C
    // strings.
    data.common.ObjectID[31] = 0;
    data.common.ObjectName[63] = 0;
    logPrintf("%s, %s:  ObjectID = %s", kComponent, "Init", logText(data.common.ObjectID).c_str());
    logPrintf("%s, %s:  ObjectName = %s", kComponent, "Init", logText(data.common.ObjectName).c_str());
    logPrintf("%s, %s:  time_before(%d), time_after(%d)", kComponent, "Init", data.common.time_before,
              data.common.time_after);
    logPrintf("%s, %s:  ComtradePort(%d)", kComponent, "Init", data.common.ComtradePort);
}

// A server's row number is also its queue folder's number, so the order of the table decides which
// folder belongs to which server.
void loadSmtpServers(MailTaskData& data, uint32_t discretCount)
{
    data.smtpRows = copyTable<SmtpServerRow>(BAG_Smtp, data.smtpCount);
    if (data.smtpCount == 0) {
        logPrintf("%s, %s:  !!!ОШИБКА В КОНФИГУРАЦИИ!!!  Таблица \"Настройки SMTP\"  (N таблицы: 2)  пуста. Некому "
                  "отправлять почту.",
                  kComponent, "Init");
        ObjFatalError(1927, 2);
    }
    for (uint32_t i = 0; i < data.smtpCount; ++i) {
        SmtpServerRow& row = data.smtpRows[i];
        // The terminators must be in place before strcmp reads the fields below.
        row.host[63] = 0;
        row.sender[63] = 0;
        row.user[63] = 0;
        row.password[63] = 0;
        setIgnoredDiscret(row.ignoredDiscret);
        // A single dash in the table stands for no user name, and likewise for no password.
        if (std::strcmp(row.user, "-") == 0)
            row.user[0] = 0;
        if (std::strcmp(row.password, "-") == 0)
            row.password[0] = 0;
        // The limit itself is allowed: with 100 discretes, 100 passes and 101 is reported.
        if (row.linkDiscret > discretCount) {
            logPrintf("%s, %s:  Дискрет 'Связь с SMTP' <%d> вышел за границу макс. кол-ва Дискретов! (Системная "
                      "задача >> Максимум А/Д/С)\n",
                      kComponent, "Init", static_cast<int>(row.linkDiscret));
            ObjFatalError(1792, row.linkDiscret);
        }
        std::string folder = queueFolder(i);
        if (int error = makeFolder(folder))
            failFolder(folder, error);
        // Needs the server's folder, so it comes after makeFolder.
        putBackSetAsideMails(i);
    }
}

// Collects the enabled addresses in table order; the first one kept becomes the To line of the
// mails.
void loadRecipients()
{
    uint32_t count = 0;
    TTable table{};
    TableFromBag(&table, BAG_Recipients, sizeof(RecipientRow), sizeof(RecipientRow));
    count = table.count;
    const auto* rows = static_cast<const RecipientRow*>(table.rows);
    for (uint32_t i = 0; i < count; ++i) {
        if (rows[i].disabled)
            continue;
        std::string address = fieldText(rows[i].address, sizeof rows[i].address);
        if (address.size() <= 5)
            continue;
        if (address.front() != '<' && address.back() != '>')
            address = "<" + address + ">";
        g_recipients.push_back(address);
    }
    TableFree(&table);
}

// The table is optional and unknown codes are ignored. If a code appears twice, the later row
// wins.
void loadSettings(MailTaskData& data)
{
    // Set before the table is looked for, so the comma holds when there is no table or the value
    // is blank.
    data.csvSeparator = ',';
    if (!BagExist(TaskGetCompID(Self()), BAG_Settings))
        return;
    uint32_t count = 0;
    TTable table{};
    TableFromBag(&table, BAG_Settings, sizeof(SettingRow), sizeof(SettingRow));
    count = table.count;
    const auto* rows = static_cast<const SettingRow*>(table.rows);
    for (uint32_t i = 0; i < count; ++i) {
        const SettingRow& row = rows[i];
        switch (row.code) {
        case 1:
            // The table gives seconds: "30" becomes 30000 ms.
            data.sendPeriodMs = parseDecimal(row.value, sizeof row.value) * 1000;
            break;
        case 4:
            g_startDelayMs = parseDecimal(row.value, sizeof row.value) * 1000;
            break;
        case 5:
            if (row.value[0] != 0 && row.value[0] != ' ')
                data.csvSeparator = row.value[0];
            break;
        case 30:
            data.reportMaxRecords = parseDecimal(row.value, sizeof row.value);
            logPrintf("%s, %s:  Отчет: МАКС. кол-во записей = %d", kComponent, "Init",
                      static_cast<int>(data.reportMaxRecords));
            break;
        case 50:
            data.reportMode = 50;
            break;
        default:
            break;
        }
    }
    TableFree(&table);
}

// The format must take three strings: component, stage and path. The test shows only that the file
// can be opened for reading.
void checkProgram(const char* absolute, const char* format)
{
    std::string path = controllerPath(absolute);
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        logFatal(format, kComponent, "Init", path.c_str());
    std::fclose(file);
}

} // namespace

// Before init the caller gets a zeroed object, so counts read as 0 and no row pointer is followed.
MailTaskData& taskData()
{
    static MailTaskData empty{};
    return g_data ? *g_data : empty;
}

void setTaskData(MailTaskData* data)
{
    g_data = data;
}

// Index 2 gives the folder "2" under the queue folder.
std::string queueFolder(uint32_t index)
{
    return controllerPath(kQueueDir) + "/" + std::to_string(index);
}

// Created on the first call and never deleted, so the pointer is valid until the process ends.
MailNotify* MailNotify::instance()
{
    static MailNotify* task = new MailNotify();
    return task;
}

void MailNotify::init()
{
    // Must come first: without it the loaders would fill the empty object instead of the task's
    // area.
    setTaskData(static_cast<MailTaskData*>(Data()));
    MailTaskData& data = taskData();
    g_channel = NotifyControl(KELMAR_KIND_DISCRET, Home());
    logPrintf("%s, %s:  Mon Aug 29 19:13:16 2016, ver = %d.%02d Sep  1 2016", kComponent, "Init", 1, 7);
    logPrintf("%s, %s:  ", kComponent, "Init");

    // The queue folder must exist before loadSmtpServers makes the server folders inside it.
    for (const char* folder : {kUserDir, kTmpDir, kQueueDir, kRequestDir, kComtradeDir})
        createFolder(folder);
    logPrintf("%s, %s:  dirs created", kComponent, "Init");

    const TSysData* system = CoreSYSDATA();
    // Without system data the limit is 0, so any server with a link discrete set is reported.
    const uint32_t discretCount = system ? system->maxDiscret : 0;

    loadCommonParams(data);
    loadSmtpServers(data, discretCount);
    loadRecipients();
    data.archivePeerRows = copyRows(BAG_ArchivePeers, kArchivePeerRowSize, data.archivePeerCount);
    if (BagExist(TaskGetCompID(Self()), BAG_Triggers)) {
        data.triggerRows = copyTable<TEventTriggerData>(BAG_Triggers, data.triggerCount);
        for (uint32_t i = 0; i < data.triggerCount; ++i)
            registerTrigger(data.triggerRows[i], discretCount, g_channel);
    }
    loadSettings(data);

    if (g_startDelayMs == 0)
        g_startDelayMs = 5000;
    // Covers a missing setting as well as one that is too small; 100 is the lowest value accepted.
    if (data.reportMaxRecords <= 99)
        data.reportMaxRecords = 20000;
    if (data.sendPeriodMs == 0)
        data.sendPeriodMs = 30000;

    if (g_recipients.empty()) {
        logPrintf("%s, %s:  !!!ОШИБКА В КОНФИГУРАЦИИ!!!  Таблица \"Список Получателей\"  (N таблицы: 3)  пуста или все "
                  "получаетели запрещены. Некому отправлять почту.",
                  kComponent, "Init");
        ObjFatalError(1927, 3);
    }

    checkProgram("/mnt/mtd/bin/7za", "%s, %s:  !!! CRITICAL !!!  В Контроллере отсутствует/не залита библиотека "
                                     "\"7Zip\":  %s");
    checkProgram("/mnt/mtd/lib/libcurl.so", "%s, %s:  !!! CRITICAL !!!  В Контроллере отсутствует/не залита "
                                            "библиотека \"cURL\":  %s");

    // libcurl's global set-up is not thread-safe: it runs here, before any mail thread exists.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Takes the object ID and the sender from the tables loaded above, so it cannot move ahead of
    // them.
    prepareFixedHeader(g_recipients);
    prepareSmtpRecipients(g_recipients);
    ArcClientInit();
    logPrintf("%s, %s:  Init completed.", kComponent, "Init");
    g_recipients.clear();
}

void MailNotify::run()
{
    logPrintf("%s, %s:  Run threads...", kComponent, "Run");
    startMailThreads(g_startDelayMs);
    // A stop request raised while the watch starts ends the task here, before the trigger loop is
    // entered.
    try {
        StartWatchA();
    } catch (const ThreadStop&) {
        return;
    }
    logPrintf("%s, %s:  Run threads completed", kComponent, "Run");
    runTriggerLoop();
}

} // namespace mailnotify
