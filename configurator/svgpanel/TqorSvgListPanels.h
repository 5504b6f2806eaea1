// The registry of all panels of the process, sorted by the handle of each panel's view (largest first), so that a
// callback of the SVG view finds its panel by binary search; and the temporary panel that serves as the search key.
#pragma once

#include "svgpanel/TqorListTemplate.h"

#include <functional>
#include <string>

namespace pellimor::svgpanel {

class TqorSvgPanel;

using TqorSvgPanelNotify = std::function<void(TqorSvgPanel* Ptr, TListNotification Action)>;

class TqorSvgListPanels : public TqorListTemplate {
public:
    TqorSvgListPanels();

    // Called after the list's own handling of every add, extract and delete.
    void SetNotify(TqorSvgPanelNotify aNotify) { fNotify = std::move(aNotify); }

    // The panel whose view has this handle, or none.
    TqorSvgPanel* GetPanelOverHandle(void* aHandle);
    // The last registered panel whose FileName, as given, equals aFileName exactly; or none.
    TqorSvgPanel* GetPanelOverFileName(const std::string& aFileName) const;

    // Orders by view handle, largest first, as a three-way comparison (a difference of two pointers does not fit
    // the result).
    static int CompareHandles(TqorSvgPanel* aItem1, TqorSvgPanel* aItem2);

protected:
    void Notify(TqorSvgPanel* item, TListNotification action) override;

private:
    TqorSvgPanelNotify fNotify;
};

// Made by the unit's start-up (qorSvg.h) and freed at its shut-down; none before and after.
extern TqorSvgListPanels* gListSvgPanels;
extern TqorSvgPanel* gTmpSvgPanel;

} // namespace pellimor::svgpanel
