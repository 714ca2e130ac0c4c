#pragma once
// [SECTION] Pictrix::RuntimeShader: a loaded shader's drawing description.
// The sub-shaders (each a list of shared passes with tags and a LOD) that the loader built
// from the parsed form (ShaderBuild.h), plus what this part derives: fallback sub-shaders,
// the pruning of what the device cannot run, and the analysis that picks the active
// sub-shader, the sub-shader of each render path, the render queue and the flags.
//
//   RuntimeShader* shader = ...;                 // the loader
//   Pictrix::ResolveFallback(*shader, owner);
//   Pictrix::ResolveDependencies(*shader, owner);
//   Pictrix::AnalyseShader(*shader, owner);
//
// Main thread. Console lines begin "WARNING: Shader ". Sections: sub-shader, runtime
// shader, pass classes, pruning and analysis, queries.

#include <stdint.h>
#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Shaders/PictrixPass.h"

class Shader;
class ShaderPropertySheet;

namespace Pictrix
{
    enum { kRenderPathCount = 6, kNoRenderPath = 6 };
    // The pass types (LightMode indices) that give a render path.
    enum : uint32_t { kPathPassTypeMask = 0x14FE };
    enum PassFlags { kPassFlagSoftVegetation = 1, kPassFlagOnlyDirectional = 2 };

    // [SECTION] Sub-shader
    // A copy shares the passes (one more reference each).
    struct SubShader
    {
        SubShader() = default;
        ~SubShader();
        SubShader(const SubShader&) = delete;
        SubShader& operator=(const SubShader&) = delete;

        // Appends with the reference the caller gives.
        void AddPass(Pass* pass);
        // Drops the pass's reference and takes it out.
        void RemovePass(int index);
        int GetPassCount() const { return passCount; }
        Pass* GetPass(int index) const { return passes[index]; }
        // The fallback copy: passes, tags, LOD, casts-shadows and shadow-caster index.
        SubShader* CloneForFallback() const;

        dynamic_array<Pass*> passes{kMemShader};
        int32_t passCount = 0;
        TagMap tags;
        int32_t lod = 0;
        int32_t pathMask = 0;
        bool hasForwardAdd = false;
        bool forwardBaseOnlyDirectional = false;
        bool forwardAddShadows = false;
        bool lit = false;
        bool castsShadows = true;
        int32_t shadowCasterPass = -1;
        int32_t queue = -1;
    };

    struct ShaderDependencyName
    {
        core::string from;
        core::string to;
    };

    // [SECTION] Runtime shader
    struct RuntimeShader
    {
        RuntimeShader();
        // Frees the default properties and every sub-shader, removed ones included.
        ~RuntimeShader();
        RuntimeShader(const RuntimeShader&) = delete;
        RuntimeShader& operator=(const RuntimeShader&) = delete;

        int GetSubShaderCount() const { return (int)subShaders.size(); }
        SubShader& GetSubShader(int index) const { return *subShaders[index]; }
        // The active sub-shader, or null without sub-shaders.
        SubShader* GetActiveSubShader() const;

        dynamic_array<SubShader*> subShaders{kMemShader};
        dynamic_array<SubShader*> removedSubShaders{kMemShader};
        int32_t pathSubShaders[kRenderPathCount] = {-1, -1, -1, -1, -1, -1};
        int32_t activeSubShader = -1;
        int32_t renderQueue = 2000;
        int32_t maxLOD = -1;
        int32_t ignoreProjector = 0;
        int32_t disableBatching = 0;
        bool lit = false;
        dynamic_array<int32_t> stateProperties{kMemShader};
        ShaderPropertySheet* defaultProperties = nullptr;  // owned (one reference)
        core::string name{kMemShader};
        core::string customEditorName{kMemShader};
        core::string fallbackName{kMemShader};
        std::vector<ShaderDependencyName> dependencies;
    };

    // The process-wide maximum LOD of shaders whose own is -1 (2147483647 at first).
    int32_t GetGlobalMaximumLOD();
    void SetGlobalMaximumLOD(int32_t lod);
    // The active render-pipeline name (empty; nothing here changes it).
    const core::string& GetActiveRenderPipelineName();

    // [SECTION] Pass classes
    // The render path class of a pass type 0-13 (kNoRenderPath for the others).
    int GetRenderPathClass(int passType);
    // Sets the pass type from "LIGHTMODE" (13 for an unknown value, 0 untagged) and the
    // pass flags from "REQUIREOPTIONS" and "PASSFLAGS".
    void ClassifyPass(Pass& pass);
    // A use pass never; a grab pass with render textures of any size; a normal pass with a
    // vertex and a fragment program (a missing one is printed) and a supported state.
    bool IsPassSupported(const Pass& pass, const char* shaderName);

    // [SECTION] Pruning and analysis
    // Removes unsupported passes and sub-shaders (last to first). Removed sub-shaders are
    // freed at once while loading, else kept on the removed list.
    void PruneUnsupported(RuntimeShader& shader, bool loading);
    // Queue text to a queue: "Geometry+1" 2001, "Transparent-10" 2990; false when no row
    // of the table starts it ("Geometryx", a bare number).
    bool ParseRenderQueue(const char* text, int32_t& queue);
    void AnalyseSubShader(SubShader& subShader, const Shader* owner);
    void AnalyseShader(RuntimeShader& shader, const Shader* owner);
    // Appends copies of the fallback shader's sub-shaders (found for owner's build).
    void ResolveFallback(RuntimeShader& shader, Shader* owner);
    // Looks every dependency up, prunes (loading), then collects the state property
    // references of every pass into the shader's list.
    void ResolveDependencies(RuntimeShader& shader, Shader* owner);

    // [SECTION] Queries
    // Appends the sub-shader's passes named name, one more reference each.
    void FindPassesByName(const SubShader& subShader, const core::string& name, dynamic_array<Pass*>& out);
    // The tag's value in the active sub-shader, or the first sub-shader having it; 0 when absent.
    int32_t GetShaderTagValue(const RuntimeShader& shader, int32_t tag, bool activeOnly);
    int32_t GetSubShaderQueue(const RuntimeShader& shader, int subShader);
    // The "to" name of the dependency, or null.
    const core::string* FindDependency(const RuntimeShader& shader, const core::string& name);
    // The cache entry of key in every pass's state (the material part, when its values change).
    void EnsureStateCacheEntries(RuntimeShader& shader, int32_t key, const ShaderPropertySheet* first,
                                 const ShaderPropertySheet* second);
    // A new sheet in label copied from the default properties.
    ShaderPropertySheet* CreatePropertySheetCopy(const RuntimeShader& shader, MemLabelIdentifier label);
}
