#pragma once
// [SECTION] StaticHolder: an engine-wide object made by the registrar's initialisers and
// destroyed by its clean-ups. The holder is constant-initialised (object pointer, memory
// label, alignment, a name and an area name of up to 31 characters, cut and terminated),
// so it may be used from any static initialiser; the object is created by the first of
// the initialise walk and Get(). Destroying an absent object does nothing.
//
//   MORVA_STATIC_HOLDER(GUIEventManager, s_GUIEventManager, kMemInput, 16, "GUIEventManager", "");
//   GUIEventManager& GetGUIEventManager() { return *s_GUIEventManager.Get(); }

#include "Runtime/Core/Startup/InitializeAndCleanup.h"

template<class T>
using StaticHolder = RegisteredStatic<T>;

// Enters the holder's create and destroy in the process registrar, order 0.
class StaticHolderRegistrar
{
public:
    explicit StaticHolderRegistrar(RegisteredStaticData& holder)
    {
        GetInitializeAndCleanupTable().RegisterStatic(holder, kRegisteredStaticCreateAtInitialize, 0);
    }
};

#define MORVA_STATIC_HOLDER(TYPE, NAME, LABEL, ALIGNMENT, STATIC_NAME, AREA_NAME) \
    constinit StaticHolder<TYPE> NAME((LABEL), (ALIGNMENT), (STATIC_NAME), (AREA_NAME)); \
    static StaticHolderRegistrar NAME##Registrar(NAME)
