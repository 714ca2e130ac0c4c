#include "Runtime/GI/Enlighten/GIMetaPassSeam.h"

namespace
{
    GIMetaPassFunctions s_MetaPassFunctions = {nullptr, nullptr, nullptr};
}

void SetGIMetaPassFunctions(const GIMetaPassFunctions* functions)
{
    s_MetaPassFunctions = functions ? *functions : GIMetaPassFunctions{nullptr, nullptr, nullptr};
}

bool CallRenderGIAlbedo(int width, int height, const dynamic_array<MetaPassObject>& objects, uint8_t* out, int downsampleCount,
                        int dilatePasses, int flags, bool postProcess, const int32_t* chartMap)
{
    return s_MetaPassFunctions.renderAlbedo &&
           s_MetaPassFunctions.renderAlbedo(width, height, objects, out, downsampleCount, dilatePasses, flags, postProcess, chartMap);
}

bool CallRenderGIEmission(int width, int height, const dynamic_array<MetaPassObject>& objects, uint8_t* out, int downsampleCount,
                          int dilatePasses, int flags, bool postProcess, const int32_t* chartMap)
{
    return s_MetaPassFunctions.renderEmission &&
           s_MetaPassFunctions.renderEmission(width, height, objects, out, downsampleCount, dilatePasses, flags, postProcess, chartMap);
}

bool CallCaptureEnvironment(int resolution, float* values)
{
    return s_MetaPassFunctions.captureEnvironment && s_MetaPassFunctions.captureEnvironment(resolution, values);
}
