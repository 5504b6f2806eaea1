/* The runtime interface that task modules call: types, message layouts and the runtime's functions, with C
 * linkage. The functions live in libkelmar.so, which kelmar-host (and the module test programs) load before any
 * module, so a module leaves them undefined and finds them in the process when it is loaded.
 *
 * Conventions that every call follows:
 * - Records and messages are little-endian and packed. A field that the controller's 32-bit runtime kept in a
 *   32-bit word but which holds an address here (the task descriptor's entry, the list address of notification
 *   lists, the row pointer of a table) is pointer-sized; every other offset is as the runtime documents it.
 * - Signal numbers count from 0; a number at or above the node's count (CoreSYSDATA) is outside the signal space:
 *   the runtime refuses the call, records it, and a read gives the undefined word 0x8000.
 * - Signal words: bit 15 (0x8000) undefined, bit 14 (0x4000) defined, the value in the low bits.
 * - Runtime seconds count from 1980-01-01 00:00:00 UTC (Unix seconds = runtime seconds + 315532800).
 * - ObjFatalError never returns: it records the error and ends the calling thread by unwinding it. Module code
 *   must not swallow that unwinding with catch (...) without rethrowing.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/select.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The interface versions the runtime can speak (CoreVersion). The older one lays change messages out without
 * alignment gaps and gives the system data at other offsets. */
#define KELMAR_INTERFACE_VERSION 0x00020026u
#define KELMAR_INTERFACE_VERSION_OLD 0x00020025u

/* The shared object that carries the runtime functions; a module built for the older interface binds it by this
 * name and looks up "_CoreVersion" in it. */
#ifdef _WIN32
#define KELMAR_LIBRARY_NAME "libkelmar.dll"
#else
#define KELMAR_LIBRARY_NAME "libkelmar.so"
#endif

/* Message types the runtime sends. */
#define KELMAR_MSG_DISCRET 4116u
#define KELMAR_MSG_ANALOG 4117u
#define KELMAR_MSG_COUNTER 4118u
#define KELMAR_MSG_DISCRET_LIST 4119u
#define KELMAR_MSG_ANALOG_LIST 4120u
#define KELMAR_MSG_COUNTER_LIST 4121u

/* Signal kinds of the notification calls. */
#define KELMAR_KIND_DISCRET 0u
#define KELMAR_KIND_ANALOG 1u
#define KELMAR_KIND_COUNTER 2u

/* ---- Handles ---- */
typedef struct KelmarContext* HCTX;      /* given to LibWrap, handed back at registration */
typedef struct KelmarTask* TASK;         /* a task (Self) */
typedef uint32_t TASKID;                 /* a task's component identifier: the key of its BAGs */
typedef struct KelmarExchange* HXCHANGE; /* a task's message exchange (Home) */
typedef struct KelmarBag* HBAG;          /* an open configuration BAG */

#pragma pack(push, 1)

/* ---- Time ---- */
typedef struct TTime {
    uint16_t ms; /* milliseconds within the second */
    uint32_t s;  /* runtime seconds */
} TTime;

typedef struct TTimeUs {
    uint32_t s;  /* runtime seconds */
    uint32_t us; /* microseconds within the second */
} TTimeUs;

/* Calendar fields of a TTime (ZTimeToBin), in UTC. */
typedef struct TBinTime {
    uint16_t year;
    uint8_t month; /* 1-12 */
    uint8_t day;   /* 1-31 */
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint16_t ms;
    uint8_t weekday; /* 0 = Sunday */
} TBinTime;

/* ---- Signal records ---- */
typedef struct ANALOG {
    uint16_t flags; /* bit 15 undefined, bit 14 defined, bit 5 manual, bit 4 repair */
    float value;
} ANALOG;

typedef struct COUNTER {
    uint16_t status;
    uint32_t value;
} COUNTER;

/* ---- Messages ----
 * Every message begins with this header; the body starts at byte 16. */
typedef struct TMessage {
    uint32_t size;      /* byte 0: total bytes of the message, this header included */
    uint8_t runtime[4]; /* the runtime's own */
    uint32_t type;      /* byte 8 */
    uint32_t result;    /* byte 12: the answer word (for readiness messages: the readiness word) */
} TMessage;
typedef TMessage* HMESSAGE;

/* 4116, discrete change (interface 0x00020026) */
typedef struct TMsgDiscret {
    TMessage header;
    uint32_t number; /* 16 */
    uint16_t value;  /* 20 */
    uint16_t gap;    /* 22 */
    TTimeUs time;    /* 24 */
    uint32_t word;   /* 32: the time quality word */
} TMsgDiscret;

/* 4117 analog change, 4118 counter change (interface 0x00020026) */
typedef struct TMsgAnalog {
    TMessage header;
    uint32_t number; /* 16 */
    uint16_t status; /* 20 */
    uint16_t gap;    /* 22 */
    float value;     /* 24 */
} TMsgAnalog;

typedef struct TMsgCounter {
    TMessage header;
    uint32_t number; /* 16 */
    uint16_t status; /* 20 */
    uint16_t gap;    /* 22 */
    uint32_t value;  /* 24 */
} TMsgCounter;

/* The same changes in the older interface (0x00020025), laid out without gaps. */
typedef struct TMsgDiscretOld {
    TMessage header;
    uint32_t number; /* 16 */
    uint16_t value;  /* 20 */
    TTimeUs time;    /* 22 */
    uint32_t word;   /* 30 */
} TMsgDiscretOld;

typedef struct TMsgValueOld {
    TMessage header;
    uint32_t number; /* 16 */
    uint16_t status; /* 20 */
    uint32_t value;  /* 22: the counter value, or the bits of the analog's float */
} TMsgValueOld;

/* 4119/4120/4121, a list of changes: the elements live apart from the message, at `list`. */
typedef struct TMsgNotifyList {
    TMessage header;
    uint32_t size;  /* 16: total bytes of the list */
    void* list;     /* 20: pointer-sized */
    uint32_t count; /* 28 */
} TMsgNotifyList;

/* One element of a list, 18 bytes, for every kind. */
typedef struct TNotifyItem {
    uint32_t number; /* 0 */
    TTimeUs time;    /* 4 */
    uint16_t value;  /* 12: the discrete's word, or the analog's or counter's status */
    uint32_t word;   /* 14: the discrete's quality word, the counter's value, or the bits of the analog's float */
} TNotifyItem;

/* ---- System data ----
 * The node's signal counts: CoreSYSDATA gives them at bytes 8, 84 and 208, the older _SYSDATA at 5, 81 and 205. */
typedef struct TSysData {
    uint8_t reserved0[8];
    uint32_t maxDiscret; /* 8 */
    uint8_t reserved1[72];
    uint32_t maxAnalog; /* 84 */
    uint8_t reserved2[120];
    uint32_t maxCounter; /* 208 */
} TSysData;

typedef struct TSysDataOld {
    uint8_t reserved0[5];
    uint32_t maxDiscret; /* 5 */
    uint8_t reserved1[72];
    uint32_t maxAnalog; /* 81 */
    uint8_t reserved2[120];
    uint32_t maxCounter; /* 205 */
} TSysDataOld;

#pragma pack(pop)

/* A table read from a BAG: `count` rows of `stride` bytes at `rows`. */
typedef struct TTable {
    uint32_t count;
    uint32_t stride;
    void* rows;
} TTable;

/* The task descriptor handed over at registration: ten words, the entry pointer-sized. */
typedef void (*KelmarTaskMain)(void);
typedef struct tag_TaskForm {
    uint32_t libId;        /* word 0: the module's LibID */
    uint32_t runtimeWord1; /* word 1 */
    uint32_t dataSize;     /* word 2: bytes of the task's data area (Data) */
    uint32_t runtimeWord3; /* word 3 */
    uint32_t runtimeWord4; /* word 4 */
    uint32_t libIdAgain;   /* word 5: the LibID again */
    uint32_t runtimeWord6; /* word 6 */
    KelmarTaskMain main;   /* word 7: the task's main function, run on the task's own thread */
    uint32_t reserved[2];  /* words 8, 9 */
} tag_TaskForm;

/* The runtime's system information: `stopFd` becomes readable and `running` turns 0 when the runtime stops. Read
 * `running` with an atomic load (__atomic_load_n). */
typedef struct TSystemInfo {
    int stopFd;
    int running;
} TSystemInfo;

typedef void (*KelmarNotifyCallback)(const void* item);
typedef void (*KelmarThreadEntry)(void* argument);

#if defined(__GNUC__)
#define KELMAR_NORETURN __attribute__((noreturn))
#define KELMAR_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define KELMAR_NORETURN
#define KELMAR_PRINTF(f, a)
#endif

/* ---- Task ---- */
/* Registers a task under a name; nonzero when registered. */
int ExportTaskName(const tag_TaskForm* form, HCTX context, const char* name);
/* The older registration without a name. */
int ExportTask(const tag_TaskForm* form, HCTX context);
uint32_t CoreVersion(void);
uint32_t _CoreVersion(void); /* the same, under the name the older entry looks up */
TASK Self(void);
TASKID TaskGetCompID(TASK task);
/* The calling task's data area: descriptor word 2 bytes, zero-filled at start. */
void* Data(void);
void ObjStartComplete(void);
void ObjFatalError(uint32_t code, uint32_t argument) KELMAR_NORETURN;
void WatchPointLog(uint32_t code, uint32_t value);
const TSystemInfo* AddressSystemInfo(void);

/* ---- Messages ---- */
HXCHANGE Home(void);
/* Waits up to `ms` milliseconds (0: without a time-out) for a message; null on time-out. */
HMESSAGE MessageWait(HXCHANGE exchange, uint32_t ms);
/* A queued message, or null at once when there is none. */
HMESSAGE MessageAccept(HXCHANGE exchange);
/* Answers a message and releases it. The answer carries the message's result word; a nonzero `result` replaces the
 * word first (modules that set the word themselves answer with 0). */
void ResponseSend(HMESSAGE message, uint32_t result);
/* Releases a message (and a notification list still attached to it). */
void MessageDelete(HMESSAGE message);
/* Waits up to `ms` for a message that the runtime still holds (a fired readiness wait) to come back to the
 * caller; nonzero when the caller owns it again. */
int Conversation(HMESSAGE message, uint32_t ms);
/* Calls `callback` for every element of a notification list (reading `itemSize` bytes of each), then frees the
 * list. The message itself stays with the caller. */
void ScanAndFreeNotify(HMESSAGE message, uint32_t itemSize, KelmarNotifyCallback callback);

/* ---- Signals ---- */
void DiscretGet(uint32_t number, uint16_t* word, TTimeUs* time, uint32_t* quality); /* time, quality may be null */
uint16_t DiscretRead(uint32_t number);
void DiscretWrite(uint32_t number, uint16_t word);
void DiscretWriteWithTime(uint32_t number, uint16_t word, const TTimeUs* time, uint32_t quality);
void DiscretSetWithTime(uint32_t number, uint16_t word, const TTimeUs* time, uint32_t quality);
void AnalogGet(uint32_t number, ANALOG* record);
ANALOG AnalogRead(uint32_t number);
void AnalogWrite(uint32_t number, const ANALOG* record);
void CounterGet(uint32_t number, COUNTER* record);
COUNTER CounterRead(uint32_t number);
void CounterWrite(uint32_t number, const COUNTER* record);
/* The update bracket of a writer: change messages of its writes are held until the bracket closes. */
void BaseBeginUpdate(uint32_t part);
void BaseEndUpdate(uint32_t part);

/* ---- Notification ---- */
/* Opens a notification channel of a kind on an exchange; 0 when no channel is left. */
uint8_t NotifyControl(uint32_t kind, HXCHANGE exchange);
uint8_t NotifyControlEx(uint32_t kind, HXCHANGE exchange);
/* Subscribes (`on` nonzero) or unsubscribes a number on a channel; nonzero when done. A change is delivered once
 * per exchange, however many of its channels hold the number. */
int NotifySet(uint32_t kind, uint8_t channel, uint32_t number, uint32_t on);

/* ---- Configuration (BAGs) ---- */
int BagExist(TASKID component, uint32_t bag);
/* Null when the BAG is missing; otherwise its record size and record count. */
HBAG BagOpen(TASKID component, uint32_t bag, uint32_t* recordSize, uint32_t* count);
/* Copies record `index` into `buffer` (record size bytes); 0 on failure. */
int BagRead(HBAG bag, uint32_t index, void* buffer);
void BagClose(HBAG bag);
/* Deletes the RAM copy of a BAG; later opens fail. Nonzero when it existed. */
int BagRAMDeleteEx(TASKID component, uint32_t bag);
/* Copies the first `size` bytes of the BAG's records into `block`; 1 when the BAG holds that many. */
int BlockFromBag(void* block, TASKID component, uint32_t bag, uint32_t size);
/* Reads a BAG of the calling task into `table`: rows of `rowSize` bytes (>= recordSize), each starting with one
 * record, the rest zero. 1 on success; 0 (and an empty table) when the BAG is missing or its records are not
 * `recordSize` bytes. */
int TableFromBag(TTable* table, uint32_t bag, uint32_t recordSize, uint32_t rowSize);
int TableAlloc(TTable* table, uint32_t count, uint32_t stride); /* zero-filled rows; 1 on success */
void TableFree(TTable* table);
void* TableItemAdr(const TTable* table, uint32_t index); /* null outside the table */
/* Sorts the rows by the unsigned little-endian key of `keySize` bytes (1, 2 or 4) at `keyOffset`. */
void TableSelectionSort(TTable* table, uint32_t keyOffset, uint32_t keySize);
/* Binary search of a table sorted by that key; the row, or null. */
void* TableQuickFind(const TTable* table, uint32_t keyOffset, uint32_t keySize, uint32_t key);

/* ---- System data and settings ---- */
const TSysData* CoreSYSDATA(void);
const TSysDataOld* _SYSDATA(void);
/* Runtime setting `id` as a 16-bit value; 1 when the setting exists, else 0 and `value` untouched. */
int smGetValue(uint32_t id, uint16_t* value, void* reserved);

/* ---- Time ---- */
uint32_t TimeAxis(void);   /* milliseconds, wrapping */
uint64_t TimeAxisUs(void); /* microseconds */
void TimeGet(TTime* time);
void TimeGetUs(TTimeUs* time);
void ZTimeToBin(const TTime* time, TBinTime* calendar);

/* ---- Trace ---- */
void Trace(char level, const char* text, uint32_t value);
/* A message box to the user (OK only). The host records it as a trace of level 'M' with the text and also writes
 * "caption: text" to standard error. */
void MessageBoxShow(const char* text, const char* caption);
void TracePrintf(const char* format, ...) KELMAR_PRINTF(1, 2);

/* ---- Other services ---- */
/* Starts a thread of the calling task; nonzero on success. */
int ThreadCreate(uint32_t stackSize, uint32_t flags, const char* name, KelmarThreadEntry entry, void* argument);
/* Arms a readiness wait: when a descriptor of the sets becomes ready (or `timeoutMs` passes, 0 = never), the
 * returned message arrives at `exchange` with type `type` and the number of ready descriptors as its result word.
 * Null on failure. */
HMESSAGE SelectToMessageSet(HXCHANGE exchange, uint32_t type, const fd_set* readSet, const fd_set* writeSet,
                            const fd_set* exceptSet, uint32_t timeoutMs);
/* Withdraws a readiness wait: 0 when withdrawn, negative when it has already fired. */
int SelectToMessageClear(HMESSAGE wait);
/* Runs `program` with the arguments that follow (const char*, ending with a null pointer), then a uint32_t
 * time-out in milliseconds. No shell is involved. The program's exit status, or -1 when it could not run or did not
 * end in time (errno tells). */
int SystemCommandExec(const char* program, ...);
int FileCopy(const char* from, const char* to); /* 0 on failure */
/* A runtime folder with its trailing separator (0: the system folder), or null when not configured. */
const char* GetSystemDir(uint32_t which);
void* MemAlloc(uint32_t size);
void MemFree(void* memory);
void* MemSet(void* memory, int value, uint32_t size);
void* MemMove(void* to, const void* from, uint32_t size);
/* Numbered files of a module (mode 1 read, 2 write): a descriptor for read/write/lseek, 0 on failure. */
int ExFileOpen(uint32_t libId, uint32_t fileNumber, uint32_t mode, void* reserved);
int ExFileCreate(uint32_t libId, uint32_t fileNumber, uint32_t mode, void* reserved);
int ExFileClose(int descriptor);

/* ---- Conversions ---- */
static inline TTime kelmarTimeFromUs(TTimeUs t)
{
    TTime r;
    r.ms = (uint16_t)(t.us / 1000u);
    r.s = t.s;
    return r;
}

static inline TTimeUs kelmarTimeToUs(TTime t)
{
    TTimeUs r;
    r.s = t.s;
    r.us = (uint32_t)t.ms * 1000u;
    return r;
}

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(TTime) == 6 && sizeof(TTimeUs) == 8 && sizeof(ANALOG) == 6 && sizeof(COUNTER) == 6);
static_assert(sizeof(TMessage) == 16 && offsetof(TMessage, type) == 8 && offsetof(TMessage, result) == 12);
static_assert(offsetof(TMsgDiscret, number) == 16 && offsetof(TMsgDiscret, value) == 20 &&
              offsetof(TMsgDiscret, time) == 24 && offsetof(TMsgDiscret, word) == 32);
static_assert(offsetof(TMsgAnalog, value) == 24 && offsetof(TMsgCounter, value) == 24);
static_assert(offsetof(TMsgDiscretOld, time) == 22 && offsetof(TMsgDiscretOld, word) == 30);
static_assert(offsetof(TMsgValueOld, value) == 22);
static_assert(offsetof(TMsgNotifyList, list) == 20 && offsetof(TMsgNotifyList, count) == 20 + sizeof(void*));
static_assert(sizeof(TNotifyItem) == 18 && offsetof(TNotifyItem, value) == 12 && offsetof(TNotifyItem, word) == 14);
static_assert(offsetof(TSysData, maxDiscret) == 8 && offsetof(TSysData, maxAnalog) == 84 &&
              offsetof(TSysData, maxCounter) == 208);
static_assert(offsetof(TSysDataOld, maxDiscret) == 5 && offsetof(TSysDataOld, maxAnalog) == 81 &&
              offsetof(TSysDataOld, maxCounter) == 205);
#endif
