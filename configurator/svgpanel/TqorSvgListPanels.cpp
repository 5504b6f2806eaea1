/*
 * Turns a view handle or a file name into a registered panel. The handle search goes through the
 * shared key panel and needs it to exist, while the name search is a plain scan.
 */
#include "svgpanel/TqorSvgListPanels.h"

#include "svgpanel/TqorSvgPanel.h"

#include <functional>

namespace pellimor::svgpanel {

TqorSvgListPanels* gListSvgPanels = nullptr;
TqorSvgPanel* gTmpSvgPanel = nullptr;

TqorSvgListPanels::TqorSvgListPanels() : TqorListTemplate(false, &CompareHandles, true) {}

int TqorSvgListPanels::CompareHandles(TqorSvgPanel* aItem1, TqorSvgPanel* aItem2)
{
    // std::less orders unrelated pointers reliably, which the built-in < does not promise.
    const std::less<void*> less;
    void* first = aItem1->HandleSvgWidget();
    void* second = aItem2->HandleSvgWidget();
    if (less(second, first))
        return -1;
    if (less(first, second))
        return 1;
    return 0;
}

void TqorSvgListPanels::Notify(TqorSvgPanel* item, TListNotification action)
{
    TqorListTemplate::Notify(item, action);
    if (fNotify)
        fNotify(item, action);
}

TqorSvgPanel* TqorSvgListPanels::GetPanelOverHandle(void* aHandle)
{
    if (!gTmpSvgPanel)
        return nullptr;
    // Find compares panels, not handles, so the handle is first put into the key, replacing that
    // of the previous search.
    gTmpSvgPanel->setHandleSvgWidget(aHandle);
    int index = 0;
    if (!Find(gTmpSvgPanel, index))
        return nullptr;
    return Get(index);
}

TqorSvgPanel* TqorSvgListPanels::GetPanelOverFileName(const std::string& aFileName) const
{
    for (int i = Count() - 1; i >= 0; --i)
        if (TqorSvgPanel* panel = Get(i); panel && panel->FileName() == aFileName)
            return panel;
    return nullptr;
}

} // namespace pellimor::svgpanel
