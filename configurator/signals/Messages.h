// The messages of the controller's signal steps after the dispatch: the base-client catalogue, the links between
// nodes and the post-processing of a controller. Each identifier is the message's name in the code, so that the
// fallback text of a message that cannot be formatted names it.
#pragma once

#include "platform/text/Format.h"

namespace pellimor::msg {

using platform::text::Message;

// ---- base-client catalogue ----
inline constexpr Message SYSERR_BASE_CLIENT_LIST_NUMBER_P2{
    "SYSERR_BASE_CLIENT_LIST_NUMBER_P2",
    "СИСТЕМНАЯ ОШИБКА!!!   База-Клиент = Превышено макс. значение (%i) индекса Списока номеров. <%i>"};
inline constexpr Message LINK_SIGNAL_NAME_P2{"LINK_SIGNAL_NAME_P2", "Связь с контроллером  %s  [%i]"};

} // namespace pellimor::msg
