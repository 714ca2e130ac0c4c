#include "Runtime/Camera/Lighting.h"

namespace
{
    constinit ILighting* s_Lighting = nullptr;
}

ILighting* GetILighting()
{
    return s_Lighting;
}

void SetILighting(ILighting* lighting)
{
    s_Lighting = lighting;
}
