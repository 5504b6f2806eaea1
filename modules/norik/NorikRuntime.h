// The runtime calls NORIK's core makes, under the runtime's own names.
// TEMPORARY: stands in for platform/kelmar/Kelmar.h until that header lands on main; then this file only includes
// it. The declarations below follow that header's signatures.
#pragma once

#include <cstdint>

extern "C" {

#pragma pack(push, 1)
// Packed to 6 bytes with the milliseconds ahead of the seconds, so an initializer gives ms first:
// TTime{500, 7} is 7.5 s.
typedef struct TTime {
    uint16_t ms;
    uint32_t s;
} TTime;

typedef struct TTimeUs {
    uint32_t s;
    uint32_t us;
} TTimeUs;

// Packed to 6 bytes: value starts at offset 2, so a float pointer to it may be misaligned.
typedef struct ANALOG {
    uint16_t flags;
    float value;
} ANALOG;
#pragma pack(pop)

typedef struct TTable {
    uint32_t count;
    uint32_t stride;
    void* rows;
} TTable;

// The reserved arrays place the three limits at offsets 8, 84 and 208 (12 + 72 = 84, 88 + 120 =
// 208); resizing one array moves the fields after it.
typedef struct TSysData {
    uint8_t reserved0[8];
    uint32_t maxDiscret;
    uint8_t reserved1[72];
    uint32_t maxAnalog;
    uint8_t reserved2[120];
    uint32_t maxCounter;
} TSysData;

typedef struct KelmarTask* TASK;
typedef uint32_t TASKID;
typedef struct KelmarBag* HBAG;

TASK Self(void);
TASKID TaskGetCompID(TASK task);
void ObjFatalError(uint32_t code, uint32_t argument) __attribute__((noreturn));

void DiscretGet(uint32_t number, uint16_t* word, TTimeUs* time, uint32_t* quality);
uint16_t DiscretRead(uint32_t number);
void DiscretWrite(uint32_t number, uint16_t word);
void DiscretWriteWithTime(uint32_t number, uint16_t word, const TTimeUs* time, uint32_t quality);
void AnalogGet(uint32_t number, ANALOG* record);
ANALOG AnalogRead(uint32_t number);
void AnalogWrite(uint32_t number, const ANALOG* record);

int BagExist(TASKID component, uint32_t bag);
HBAG BagOpen(TASKID component, uint32_t bag, uint32_t* recordSize, uint32_t* count);
int BagRead(HBAG bag, uint32_t index, void* buffer);
void BagClose(HBAG bag);
int BagRAMDeleteEx(TASKID component, uint32_t bag);
int TableFromBag(TTable* table, uint32_t bag, uint32_t recordSize, uint32_t rowSize);
void TableFree(TTable* table);

const TSysData* CoreSYSDATA(void);
int smGetValue(uint32_t id, uint16_t* value, void* reserved);

uint32_t TimeAxis(void);
void TimeGet(TTime* time);
void TimeGetUs(TTimeUs* time);

void TracePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Cuts down to whole milliseconds: 1999 us gives 1 ms. There is no carry into s, so us has to be
// below 1,000,000 for ms to stay below 1000.
static inline TTime kelmarTimeFromUs(TTimeUs t)
{
    TTime r;
    r.ms = (uint16_t)(t.us / 1000u);
    r.s = t.s;
    return r;
}

// Exact in itself, but a trip through kelmarTimeFromUs and back drops the part below a
// millisecond: 1999 us returns as 1000.
static inline TTimeUs kelmarTimeToUs(TTime t)
{
    TTimeUs r;
    r.s = t.s;
    r.us = (uint32_t)t.ms * 1000u;
    return r;
}
}
