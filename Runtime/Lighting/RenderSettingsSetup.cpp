// The lighting module's start and stop, hung on the render settings' class hooks: the light
// list, the probe managers, the custom render texture manager, the module interface and
// the active-scene callback; the built-in textures after the graphics start-up. The unit
// also holds the renderer scene (GetRendererScene, RendererScene.h).
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Lighting/LightingModule.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/CustomRenderTexture.h"

namespace
{
    // The renderer scene culling works on: made by the ordered initialise table at order 0,
    // before anything renders, destroyed by its clean-up.
    constinit RegisteredStatic<RendererScene> s_RendererScene(kMemRenderer, 16);
    RegisteredStaticRegistrar s_RendererSceneRegistrar(s_RendererScene, kRegisteredStaticCreateAtInitialize, 0);

    constinit LightingModule* s_LightingModule = nullptr;
    constinit LightPropertyNames s_LightPropertyNames = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

    void InternLightPropertyNames()
    {
        if (s_LightPropertyNames.lightTextureB0 != -1)
            return;
        LightPropertyNames& n = s_LightPropertyNames;
        n.lightTextureB0 = PropertyNameToIndex("_LightTextureB0");
        n.lightTexture0 = PropertyNameToIndex("_LightTexture0");
        n.shadowMapTexture = PropertyNameToIndex("_ShadowMapTexture");
        n.haloFalloff = PropertyNameToIndex("_HaloFalloff");
        n.lightPos = PropertyNameToIndex("_LightPos");
        n.lightDir = PropertyNameToIndex("_LightDir");
        n.lightColor = PropertyNameToIndex("_LightColor");
        n.lightAsQuad = PropertyNameToIndex("_LightAsQuad");
        n.lightmapHDR = PropertyNameToIndex("morva_Lightmap_HDR");
        n.dynamicLightmapHDR = PropertyNameToIndex("morva_DynamicLightmap_HDR");
    }
}

const LightPropertyNames& GetLightPropertyNames()
{
    InternLightPropertyNames();
    return s_LightPropertyNames;
}

LightingModule* GetLightingModule()
{
    return s_LightingModule;
}

RendererScene& GetRendererScene()
{
    return *s_RendererScene.Get();
}

RendererScene* GetRendererScenePtr()
{
    return s_RendererScene.GetIfExists();
}

void RenderSettings::ClassInit()
{
    // The former field names are registered with every engine class's (BuiltinRenamedFields).
    InternLightPropertyNames();
    InitializeLightManager();
    InitializeReflectionProbeManager();
    InitializeLightProbeProxyVolumeManager();
    CreateCustomRenderTextureManager();
    GetEngineCallbacks().activeSceneChanged.Register(&RenderSettings::OnActiveSceneChanged);
    if (s_LightingModule == nullptr)
        s_LightingModule = MORVA_NEW(LightingModule, kMemRenderer)();
    SetILighting(s_LightingModule);
}

void RenderSettings::ClassPostInit()
{
    CreateBuiltinTextures();
}

void RenderSettings::ClassCleanup()
{
    if (GetILighting() == s_LightingModule)
        SetILighting(nullptr);
    if (s_LightingModule != nullptr)
        MORVA_DELETE(s_LightingModule, kMemRenderer);
    s_LightingModule = nullptr;
    GetEngineCallbacks().activeSceneChanged.Unregister(&RenderSettings::OnActiveSceneChanged);
    CleanupLightManager();
    CleanupReflectionProbeManager();
    CleanupLightProbeProxyVolumeManager();
    DestroyCustomRenderTextureManager();
    // The player has destroyed every object by then, so this only forgets them; a program
    // that merely stops the object model has them destroyed here.
    DestroyBuiltinTextures();
}

void RenderSettings::OnActiveSceneChanged(MorvaScene*, MorvaScene*)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->Apply();
}
