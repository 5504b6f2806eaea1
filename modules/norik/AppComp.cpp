#include "modules/norik/AppComp.h"

AppComp* AppComp::instance()
{
    static AppComp* component = new AppComp;
    return component;
}

// The configuration loading of the module (signals, devices, expressions, saved state) builds on this component
// and takes this place; until it is there, the component runs without algorithms.
void AppComp::init() {}
