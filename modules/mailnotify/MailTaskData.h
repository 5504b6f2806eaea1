// The mail task's data area and the configuration records it copies from its tables at start. Everything here is
// written by MailNotify::init only and read afterwards by every thread of the module without locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mailnotify {

enum : uint32_t {
    BAG_CommonParams = 1,
    BAG_Smtp = 2,
    BAG_Recipients = 3,
    BAG_ArchivePeers = 4,
    BAG_Triggers = 5,
    BAG_Settings = 101,
};

#pragma pack(push, 1)

// BAG 1, one record.
struct CommonParams {
    char ObjectID[32];
    char ObjectName[64];
    uint16_t time_before;
    uint16_t time_after;
    uint16_t ComtradePort;
};

// BAG 2, "Настройки SMTP".
struct SmtpServerRow {
    char host[64];
    uint16_t port;
    char sender[64];
    char user[64];
    char password[64];
    uint8_t noAuth;
    uint8_t ssl;
    uint32_t linkDiscret;
    uint32_t ignoredDiscret;
};

// BAG 3, "Список Получателей".
struct RecipientRow {
    char address[128];
    uint8_t disabled;
};

// BAG 5.
struct TEventTriggerData {
    char text[256];
    uint32_t discret;
    uint8_t unused[2];
};

// BAG 101.
struct SettingRow {
    uint16_t code;
    char value[128];
};

#pragma pack(pop)

static_assert(sizeof(CommonParams) == 102 && sizeof(SmtpServerRow) == 268 && sizeof(RecipientRow) == 129 &&
              sizeof(TEventTriggerData) == 262 && sizeof(SettingRow) == 130);
static_assert(offsetof(SmtpServerRow, port) == 64 && offsetof(SmtpServerRow, sender) == 66 &&
              offsetof(SmtpServerRow, user) == 130 && offsetof(SmtpServerRow, password) == 194 &&
              offsetof(SmtpServerRow, noAuth) == 258 && offsetof(SmtpServerRow, ssl) == 259 &&
              offsetof(SmtpServerRow, linkDiscret) == 260 && offsetof(SmtpServerRow, ignoredDiscret) == 264);

inline constexpr std::size_t kArchivePeerRowSize = 21;

// The task's data area. The first five fields are the record of BAG 1, copied as it stands. The controller's
// 32-bit runtime held this in 156 bytes; with 64-bit pointers it is larger, and the task descriptor declares its
// real size.
struct MailTaskData {
    CommonParams common;
    uint32_t smtpCount;
    SmtpServerRow* smtpRows;
    uint32_t archivePeerCount;
    uint8_t* archivePeerRows;
    uint32_t triggerCount;
    TEventTriggerData* triggerRows;
    uint32_t sendPeriodMs;
    char csvSeparator;
    uint32_t reportMaxRecords;
    int16_t reportMode;
};
static_assert(offsetof(MailTaskData, common) == 0);

// The task's data area (the runtime's Data() of the mail task), kept once init has found it so that every thread
// of the module reads the same one.
MailTaskData& taskData();
void setTaskData(MailTaskData* data);

// The folders of the module on the controller.
inline constexpr const char* kUserDir = "/mnt/user/EmailNotify";
inline constexpr const char* kTmpDir = "/tmp/EmailNotify";
inline constexpr const char* kQueueDir = "/mnt/user/EmailNotify/emailsToBeSent";
inline constexpr const char* kRequestDir = "/mnt/user/EmailNotify/unprocessed_rq";
inline constexpr const char* kComtradeDir = "/mnt/user/EmailNotify/comtradeTMP";

// The queue folder of SMTP row `index`, with the test root, without a trailing "/".
std::string queueFolder(uint32_t index);

} // namespace mailnotify
