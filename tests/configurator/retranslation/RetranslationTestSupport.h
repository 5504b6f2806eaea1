// What the retranslation tests share: a direction entered into a model as the Signals header would make it.
#pragma once

#include "kernel/stRetranslation.h"
#include "model/qorConfiguration.h"

#include "platform/text/Text.h"

#include <string>

namespace retrtest {

// The direction of that name (its key the lower-case name), made when the model has none yet.
inline pellimor::stRetranslation& direction(pellimor::qorConfiguration& model, const std::string& name)
{
    const std::string key = platform::text::toLower(name);
    return model.m_retranslations.emplace(key, pellimor::stRetranslation(name, key)).first->second;
}

} // namespace retrtest
