// Event triggers: the trigger discretes of the task's table, subscribed at start, and the loop that turns each
// rising edge of one into a scheduled archive report.
#pragma once

#include "modules/mailnotify/MailTaskData.h"

#include "platform/kelmar/Kelmar.h"

#include <cstdint>

namespace mailnotify {

// Registers one trigger row (during init): range check against the node's discrete count, the trigger map (a later
// row of the same discrete wins), the subscription on the task's notification channel.
void registerTrigger(TEventTriggerData& row, uint32_t discretCount, uint8_t channel);
void setIgnoredDiscret(uint32_t number);
// Handles one message of the task's exchange (only discrete changes of trigger discretes count).
void handleTriggerMessage(const TMessage* message);
// The trigger loop: waits for messages for ever.
[[noreturn]] void runTriggerLoop();

} // namespace mailnotify
