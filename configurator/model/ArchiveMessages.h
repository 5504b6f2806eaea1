// The messages of the archive nodes and of the archive space estimate. Each identifier is the message's name in
// the code; a message that never had one carries its format text in its place.
#pragma once

#include "platform/text/Format.h"

namespace pellimor::msg {

using platform::text::Message;

// ---- archive nodes (node rows) ----
inline constexpr Message kArchiveNodeOnOtherArchiveNode{
    "L\"Узел Архивации не может архивироваться на другом узле Архивации.\"",
    "Узел Архивации не может архивироваться на другом узле Архивации."};
inline constexpr Message ERROR_ARC_CONTR_NOT_FOUND_P1{"ERROR_ARC_CONTR_NOT_FOUND_P1",
                                                      "Архивный контроллер с ID  <%s>  не существует."};
inline constexpr Message ERROR_CONTR_ISNT_ARC_CONTROLLER_P1{"ERROR_CONTR_ISNT_ARC_CONTROLLER_P1",
                                                            "Контроллер  <%s>  не является узлом Архивации."};

// ---- archive space (signal rows) ----
inline constexpr Message ERROR_UNKNOWN_ARC_PERIOD_TYPE_P1{"ERROR_UNKNOWN_ARC_PERIOD_TYPE_P1",
                                                          "Архивирование:  Неизвестный тип Периода  <%s>."};
inline constexpr Message kArcSizeNoNodeId{"L\"qorConfiguration::obtainArcRecordSize  =  Не указан 'Signal::NodeID'.\"",
                                          "qorConfiguration::obtainArcRecordSize  =  Не указан 'Signal::NodeID'."};
inline constexpr Message kArcSizeUnknownNodeId{
    "L\"qorConfiguration::obtainArcRecordSize  =  Неизвестный 'Signal::NodeID'  <%s>.\"",
    "qorConfiguration::obtainArcRecordSize  =  Неизвестный 'Signal::NodeID'  <%s>."};
inline constexpr Message kArcSizeNoCounter{
    "L\"qorConfiguration::obtainArcRecordSize  =  m_pTotalAvaliableSpace in  <%s>  is not initialized.\"",
    "qorConfiguration::obtainArcRecordSize  =  m_pTotalAvaliableSpace in  <%s>  is not initialized."};
inline constexpr Message ERROR_MIN_AVAL_SPACE_REACHED_P1{
    "ERROR_MIN_AVAL_SPACE_REACHED_P1", "%s:   Недостаточно свободного места для Архивирования данного сигнала."};
inline constexpr Message ERROR_MIN_AVAL_SPACE_REACHED_P3{
    "ERROR_MIN_AVAL_SPACE_REACHED_P3",
    "%s:   Недостаточно свободного места для Архивирования данного сигнала с периодом <%s %s>."};

} // namespace pellimor::msg
