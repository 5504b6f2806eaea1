// Subscription lists: each subscription is an event method with an integer id, kept sorted by id and owned by the
// list. The panel's three subscriber lists call their subscribers in ascending id order.
#pragma once

#include "svgpanel/TqorListTemplate.h"
#include "svgpanel/qorSvgEvents.h"

#include <utility>

namespace pellimor::svgpanel {

template <typename Event> class TqorNotify {
public:
    TqorNotify(Event aEvent, int aId) : fEvent(std::move(aEvent)), fId(aId) {}
    Event fEvent;
    int fId = 0;
};

template <typename Event> class TqorListNotify : public TqorListGeneric<TqorNotify<Event>> {
    using Base = TqorListGeneric<TqorNotify<Event>>;

public:
    using Subscription = TqorNotify<Event>;

    TqorListNotify() : Base(true, &CompareId, true) {}

    static int CompareId(Subscription* aItem1, Subscription* aItem2) { return aItem1->fId - aItem2->fId; }

    // A new subscription with the next id of the counter; gives that id.
    int Add(Event aEvent)
    {
        ++fCurId;
        Base::Add(new Subscription(std::move(aEvent), fCurId));
        return fCurId;
    }

    // A subscription with the given id, unless one with that id is present; the counter stays.
    void Add(Event aEvent, int aId)
    {
        Subscription probe(Event{}, aId);
        int index = 0;
        if (!this->Find(&probe, index))
            Base::Add(new Subscription(std::move(aEvent), aId));
    }

    // Deletes (and frees) the subscription with that id, when there is one.
    void Remove(int aId)
    {
        Subscription probe(Event{}, aId);
        int index = 0;
        if (this->Find(&probe, index))
            this->Delete(index);
    }

protected:
    template <typename... Args> void Run(Args&&... args)
    {
        for (int i = 0; i < this->Count(); ++i) {
            Subscription* subscription = this->Get(i);
            if (subscription && subscription->fEvent)
                subscription->fEvent(std::forward<Args>(args)...);
        }
    }

private:
    int fCurId = 0;
};

using TqorNotify1 = TqorNotify<TqorSvgChangeObjsNotify>;
using TqorNotify2 = TqorNotify<TqorSvgSelectObjsNotify>;
using TqorNotify3 = TqorNotify<TqorSvgEventObjNotify>;
using TqorListTemplate1 = TqorListGeneric<TqorNotify1>;
using TqorListTemplate2 = TqorListGeneric<TqorNotify2>;
using TqorListTemplate3 = TqorListGeneric<TqorNotify3>;
using TqorListNotify1 = TqorListNotify<TqorSvgChangeObjsNotify>;
using TqorListNotify2 = TqorListNotify<TqorSvgSelectObjsNotify>;
using TqorListNotify3 = TqorListNotify<TqorSvgEventObjNotify>;

class TqorSvgListChangeObjsNotify : public TqorListNotify1 {
public:
    void RunNotify(TqorSvgPanel* aSvgPanel) { Run(aSvgPanel); }
};

class TqorSvgListSelectObjsNotify : public TqorListNotify2 {
public:
    void RunNotify(TqorSvgPanel* aPanel, const std::string& aListIdObjs, bool& goNextNode)
    {
        Run(aPanel, aListIdObjs, goNextNode);
    }
};

class TqorSvgListEventsObjNotify : public TqorListNotify3 {
public:
    void RunNotify(TqorSvgPanel* aPanel, const std::string& aListIdObj, TqorTypeEvent aTypeEvent)
    {
        Run(aPanel, aListIdObj, aTypeEvent);
    }
};

} // namespace pellimor::svgpanel
