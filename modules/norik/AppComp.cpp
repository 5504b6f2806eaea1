/*
 * Builds the single component on first use, passes initialisation to NORIK_Init and skips dumps
 * while m_main is null.
 */
#include "modules/norik/AppComp.h"

#include "NORIK_Init.h"
#include "mainClass.h"

AppComp* AppComp::instance()
{
    static AppComp* component = new AppComp;
    return component;
}

AppComp::~AppComp()
{
    delete m_main;
}

void AppComp::dumpDatas(const TTime& now)
{
    if (m_main)
        m_main->dumps.DumpDatas(now);
}

void AppComp::init()
{
    norik::NORIK_Init(*this);
}
