// The identity every task module carries and the task descriptor it registers. A module's CMake target
// (qor_add_task_module) supplies the identity as QOR_LIB_ID, QOR_LIB_VERSION, QOR_LIB_KIND and
// QOR_INTERFACE_VERSION; the module defines its descriptor once with QOR_TASK_FORM.
#pragma once

#include "platform/kelmar/Kelmar.h"

#include <cstdint>

#pragma pack(push, 1)
// The module record, 12 bytes, little-endian.
struct LibInfo {
    uint16_t LibID;      // the module identifier
    uint16_t reserved;   // 0
    uint16_t version;    // module version
    uint16_t kind;       // module kind
    uint32_t LibVersion; // the runtime interface version the module was built for
};
#pragma pack(pop)
static_assert(sizeof(LibInfo) == 12);

extern "C" {
// The module's task descriptor, defined by QOR_TASK_FORM in one of its files.
extern const tag_TaskForm qorTaskForm;
// Optional: a module that must do something just before its task is registered defines this.
void qorBeforeRegistration(void) __attribute__((weak));
}

// Defines the task descriptor: words 1, 2 (data area bytes), 3, 4 and 6, and the task main (word 7). Words 0 and 5
// are the module's LibID; 8 and 9 are 0.
#define QOR_TASK_FORM(word1, dataSize, word3, word4, word6, taskMain)                                                  \
    extern "C" {                                                                                                       \
    const tag_TaskForm qorTaskForm = {QOR_LIB_ID, (word1), (dataSize), (word3), (word4),                               \
                                      QOR_LIB_ID, (word6), (taskMain), {0, 0}};                                        \
    }                                                                                                                  \
    static_assert(true)
