// The event methods a panel's subscribers give: a change of the panel's objects, a selection (the subscriber may
// stop the walk through goNextNode) and a mouse event on objects.
#pragma once

#include "svgpanel/qorCommon.h"

#include <functional>
#include <string>

namespace pellimor::svgpanel {

class TqorSvgPanel;

using TqorSvgChangeObjsNotify = std::function<void(TqorSvgPanel* aSvgPanel)>;
using TqorSvgSelectObjsNotify =
    std::function<void(TqorSvgPanel* aPanel, const std::string& aListIdObjs, bool& goNextNode)>;
using TqorSvgEventObjNotify =
    std::function<void(TqorSvgPanel* aPanel, const std::string& aIdObjs, TqorTypeEvent aTypeEvent)>;

} // namespace pellimor::svgpanel
