// Occlusion tomes (asset data) through the occlusion module: a tome that loads lies within
// the input, and a visibility and a query over it (all gates open) stay within its counts.
#include <string.h>

#include <vector>

#include "Platform/Occlusion/OcclusionKit.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Renderers/UmbraModule/IUmbra.h"
#include "Tools/Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IUmbra* umbra = GetIUmbra();
    if (umbra == nullptr)
        fuzz::Fail("occlusion: no module after start-up");
    OcclusionTome* tome = umbra->LoadTome(data, size);
    if (tome == nullptr)
        return 0;
    if ((size_t)umbra->GetTomeSize(tome) > size)
        fuzz::Fail("occlusion: a tome larger than its bytes");
    const int32_t objects = umbra->GetObjectCount(tome);
    for (int32_t i = 0; i < objects; ++i)
        umbra->GetObjectUserIndex(tome, i);
    std::vector<uint8_t> states(OcclusionGetPortalStateSize(tome), 0xFF);
    OcclusionVisibility* visibility = umbra->CreateVisibility(tome, nullptr, kMemCulling);
    CameraCullingParameters parameters;
    memset(&parameters, 0, sizeof(parameters));
    // An identity view: the unit cube in front of the origin.
    for (int i = 0; i < 4; ++i)
        parameters.worldToClipMatrix.m_Data[i * 5] = 1.0f;
    if (!umbra->QueryVisibility(visibility, parameters, tome, states.data(), 0))
    {
        if (visibility->objects->size > objects || visibility->cells->size > OcclusionGetCellCount(tome))
            fuzz::Fail("occlusion: a query listed more than the tome holds");
        for (int32_t i = 0; i < visibility->objects->size; ++i)
            if (visibility->objects->indices[i] < 0 || visibility->objects->indices[i] >= objects)
                fuzz::Fail("occlusion: a query listed an object the tome does not hold");
    }
    umbra->DestroyVisibility(visibility, true, kMemCulling);
    umbra->UnloadTome(tome);
    fuzz::ReleaseFreedShadow();
    return 0;
}
