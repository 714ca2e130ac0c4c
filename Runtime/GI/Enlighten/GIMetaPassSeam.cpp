/*
 * Each meta-pass call goes through one file-wide table of function pointers, which starts as a
 * copy of the defaults and can be swapped at run time. The two local adapters give the renderers,
 * which take a pointer and a count, the signature the table needs. The table has no lock, so
 * installing another one must not overlap a call.
 */
#include "Runtime/GI/Enlighten/GIMetaPassSeam.h"

#include "Runtime/GI/Enlighten/GIEnvironmentCapture.h"

namespace
{
    bool MetaPassAlbedo(int width, int height, const dynamic_array<MetaPassObject>& objects, uint8_t* out, int downsampleCount,
                        int dilatePasses, uint32_t flags, bool postProcess, const int32_t* chartMap)
    {
        return RenderGIAlbedo(width, height, objects.data(), (int)objects.size(), out, downsampleCount, dilatePasses, flags,
                              postProcess, chartMap);
    }

    bool MetaPassEmission(int width, int height, const dynamic_array<MetaPassObject>& objects, uint8_t* out, int downsampleCount,
                          int dilatePasses, uint32_t flags, bool postProcess, const int32_t* chartMap)
    {
        return RenderGIEmission(width, height, objects.data(), (int)objects.size(), out, downsampleCount, dilatePasses, flags,
                                postProcess, chartMap);
    }

    // Kept constant, so the defaults can still be restored after a replacement.
    const GIMetaPassFunctions kMetaPassFunctions = {MetaPassAlbedo, MetaPassEmission, CaptureEnvironment};
    GIMetaPassFunctions s_MetaPassFunctions = kMetaPassFunctions;
}

void SetGIMetaPassFunctions(const GIMetaPassFunctions* functions)
{
    // Copies the struct, so the caller's table need not outlive this call. All three entries are
    // replaced together; one left null makes its call fail.
    s_MetaPassFunctions = functions != nullptr ? *functions : kMetaPassFunctions;
}

bool CallRenderGIAlbedo(int width, int height, const dynamic_array<MetaPassObject>& objects, uint8_t* out, int downsampleCount,
                        int dilatePasses, uint32_t flags, bool postProcess, const int32_t* chartMap)
{
    // A null entry gives false before anything is written to out.
    return s_MetaPassFunctions.renderAlbedo &&
           s_MetaPassFunctions.renderAlbedo(width, height, objects, out, downsampleCount, dilatePasses, flags, postProcess, chartMap);
}

bool CallRenderGIEmission(int width, int height, const dynamic_array<MetaPassObject>& objects, uint8_t* out, int downsampleCount,
                          int dilatePasses, uint32_t flags, bool postProcess, const int32_t* chartMap)
{
    return s_MetaPassFunctions.renderEmission &&
           s_MetaPassFunctions.renderEmission(width, height, objects, out, downsampleCount, dilatePasses, flags, postProcess, chartMap);
}

bool CallCaptureEnvironment(int resolution, float* values)
{
    return s_MetaPassFunctions.captureEnvironment && s_MetaPassFunctions.captureEnvironment(resolution, values);
}
