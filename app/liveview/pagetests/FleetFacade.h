#pragma once

// The facade over the library that the test program itself started with the
// simulated fleet, for the tests that run a live-view page against it.
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "LiveCalls.h"
#include "SimulatedGrid.h"

namespace fleetfacade {

// Starts the facade over the library that the grid started; its events
// come through the grid.
inline CGlobalLogic *start()
{
    FacadeEnvironment env = FacadeEnvironment::standard();
    env.api.Init = nullptr;
    env.api.UnInit = nullptr;
    env.addLog = [](const Halvo_LogInfo &) {};
    env.setLogSavingDays = [](int) {};
    env.toast = [](const QString &) {};
    CGlobalLogic::setEnvironment(env);
    CGlobalLogic *facade = CGlobalLogic::Instance();
    SimulatedGrid::forwardEvents(&CGlobalLogic::clientCallback, facade);
    return facade;
}

// Stops forwarding the library's events to the facade; call before the
// library goes. Returns once no event is being forwarded any more.
inline void detach()
{
    SimulatedGrid::forwardEvents(nullptr, nullptr);
}

// Drops the facade and what it made, once the library is gone. The events
// stop first: a library thread may still be forwarding one into the facade.
inline void stop()
{
    detach();
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalLogic::resetEnvironment();
    CGlobalData::UnInstance();
    resetLiveCalls();
}

} // namespace fleetfacade
