/*
 * Holds the installed service in one atomic pointer, so any thread may fetch it; ownership stays
 * with the installer.
 */
#include "Runtime/Objects/Scenes/ProceduralMaterialSystem.h"

namespace
{
    constinit ProceduralMaterialSystem* s_System = nullptr;
}

void SetProceduralMaterialSystem(ProceduralMaterialSystem* system)
{
    __atomic_store_n(&s_System, system, __ATOMIC_SEQ_CST);
}

ProceduralMaterialSystem* GetProceduralMaterialSystem()
{
    return __atomic_load_n(&s_System, __ATOMIC_SEQ_CST);
}
