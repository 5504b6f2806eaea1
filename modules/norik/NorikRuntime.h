// The runtime calls NORIK's core makes, under the runtime's own names.
// TEMPORARY: stands in for the runtime API header of platform/kelmar until it lands; then this file includes
// that header and nothing else.
#pragma once

#include <cstdint>

extern "C" {

#pragma pack(push, 1)
typedef struct {
    uint16_t flags;
    float value;
} ANALOG;

typedef struct {
    uint16_t ms;
    uint32_t s;
} TTime;
#pragma pack(pop)

uint16_t DiscretRead(uint32_t number);
void DiscretGet(uint32_t number, uint16_t* word, TTime* time);
void DiscretWrite(uint32_t number, uint16_t word);
void DiscretWriteWithTime(uint32_t number, uint16_t word, const TTime* time);
ANALOG AnalogRead(uint32_t number);
void AnalogGet(uint32_t number, ANALOG* record);
void AnalogWrite(uint32_t number, const ANALOG* record);
uint32_t TimeAxis(void);
void TimeGet(TTime* time);
int TracePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ObjFatalError(uint32_t code, uint32_t argument);
}
