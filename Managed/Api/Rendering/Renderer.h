#pragma once
// [SECTION] MorvaEngine.Renderer (on and off, materials, shadows, probes, sorting),
// MorvaEngine.MeshRenderer (a mesh filter's mesh drawn, nothing of its own),
// MorvaEngine.SkinnedMeshRenderer (bones and mesh) and the bone record
// MorvaEngine.SkeletonBone. Every member is one internal call. Reading material or materials
// gives the renderer its own copies (named after the shared material with " (Instance)").

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Geometry.h"

namespace MorvaEngine
{
    class Material;
    class Mesh;

    namespace Rendering
    {
        enum class ShadowCastingMode : int32_t { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };
        QUORAX_ENUM(ShadowCastingMode, "MorvaEngine.Rendering", "ShadowCastingMode")
        enum class LightProbeUsage : int32_t { Off = 0, BlendProbes = 1 };
        QUORAX_ENUM(LightProbeUsage, "MorvaEngine.Rendering", "LightProbeUsage")
        enum class ReflectionProbeUsage : int32_t { Off = 0, BlendProbes = 1, BlendProbesAndSkybox = 2, Simple = 3 };
        QUORAX_ENUM(ReflectionProbeUsage, "MorvaEngine.Rendering", "ReflectionProbeUsage")
    }

    class Renderer : public Component
    {
        QUORAX_CLASS(Renderer, "MorvaEngine", "Renderer", Component)

    public:
        bool get_enabled();
        void set_enabled(bool value);
        void set_shadowCastingMode(Rendering::ShadowCastingMode value);
        void set_receiveShadows(bool value);
        Ref<Material> get_material();  // the renderer's own copy of its first material
        void set_material(Ref<Material> value);
        Ref<Array<Ref<Material>>> get_materials();
        void set_materials(Ref<Array<Ref<Material>>> value);
        void set_lightProbeUsage(Rendering::LightProbeUsage value);
        void set_reflectionProbeUsage(Rendering::ReflectionProbeUsage value);
        int32_t get_sortingLayerID();
        int32_t get_sortingOrder();
    };

    class MeshRenderer final : public Renderer
    {
        QUORAX_CLASS(MeshRenderer, "MorvaEngine", "MeshRenderer", Renderer)
    };

    class SkinnedMeshRenderer final : public Renderer
    {
        QUORAX_CLASS(SkinnedMeshRenderer, "MorvaEngine", "SkinnedMeshRenderer", Renderer)

    public:
        Ref<Array<Ref<Transform>>> get_bones();
        void set_bones(Ref<Array<Ref<Transform>>> value);
        Ref<Mesh> get_sharedMesh();
        void set_sharedMesh(Ref<Mesh> value);
    };

    // A bone of a skeleton description. Its binding reads it in place (the two names become
    // UTF-8 copies for the call); transformModified is kept for old scripts and always 0.
    struct SkeletonBone
    {
        QUORAX_STRUCT(SkeletonBone, "MorvaEngine", "SkeletonBone")
        Ref<System::String> name;
        Ref<System::String> parentName;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;

        int32_t get_transformModified() const { return 0; }
        void set_transformModified(int32_t) {}
    };
    static_assert(__builtin_offsetof(SkeletonBone, position) == 16 && __builtin_offsetof(SkeletonBone, rotation) == 28 &&
                      __builtin_offsetof(SkeletonBone, scale) == 44 && sizeof(SkeletonBone) == 56,
                  "the binding reads the bone in place");
}
