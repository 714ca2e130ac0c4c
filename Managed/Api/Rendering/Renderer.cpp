/*
 * Connects the managed renderer classes to the engine. Nothing is cached on this side: a getter
 * asks the engine afresh and a setter hands its value straight on, so the native renderer holds
 * all the state. Objects and arrays cross as raw QuoraxObject pointers and are wrapped in a typed
 * Ref on the way back. The registrations at the end make the members known by name, and for the
 * bone record also its fields.
 */
#include "Managed/Api/Rendering/Renderer.h"

#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Mesh.h"

namespace MorvaEngine
{
    using Q = QuoraxObject*;

    bool Renderer::get_enabled() { return QUORAX_ICALL("MorvaEngine.Renderer::get_enabled()", bool (*)(Q))(this); }

    void Renderer::set_enabled(bool value)
    {
        QUORAX_ICALL("MorvaEngine.Renderer::set_enabled(System.Boolean)", void (*)(Q, bool))(this, value);
    }

    // The enum is declared over int32_t and crosses by value, so its numbers are part of the
    // engine's contract and must not be renumbered.
    void Renderer::set_shadowCastingMode(Rendering::ShadowCastingMode value)
    {
        QUORAX_ICALL("MorvaEngine.Renderer::set_shadowCastingMode(MorvaEngine.Rendering.ShadowCastingMode)",
                     void (*)(Q, Rendering::ShadowCastingMode))(this, value);
    }

    void Renderer::set_receiveShadows(bool value)
    {
        QUORAX_ICALL("MorvaEngine.Renderer::set_receiveShadows(System.Boolean)", void (*)(Q, bool))(this, value);
    }

    // Because the read can create a copy, changes made through the result affect this renderer
    // alone, not others that use the shared material.
    Ref<Material> Renderer::get_material()
    {
        return Ref<Material>::FromObject(QUORAX_ICALL("MorvaEngine.Renderer::get_material()", Q (*)(Q))(this));
    }

    void Renderer::set_material(Ref<Material> value)
    {
        QUORAX_ICALL("MorvaEngine.Renderer::set_material(MorvaEngine.Material)", void (*)(Q, Q))(this, value.GetObject());
    }

    // The element type is stated here, not derived from the call: the signature text and the Ref
    // type have to agree on an array of Material.
    Ref<Array<Ref<Material>>> Renderer::get_materials()
    {
        return Ref<Array<Ref<Material>>>::FromObject(QUORAX_ICALL("MorvaEngine.Renderer::get_materials()", Q (*)(Q))(this));
    }

    // The whole array is handed over in one call; to change one slot, read the array, alter it and
    // set it again.
    void Renderer::set_materials(Ref<Array<Ref<Material>>> value)
    {
        QUORAX_ICALL("MorvaEngine.Renderer::set_materials(MorvaEngine.Material[])", void (*)(Q, Q))(this, value.GetObject());
    }

    void Renderer::set_lightProbeUsage(Rendering::LightProbeUsage value)
    {
        QUORAX_ICALL("MorvaEngine.Renderer::set_lightProbeUsage(MorvaEngine.Rendering.LightProbeUsage)",
                     void (*)(Q, Rendering::LightProbeUsage))(this, value);
    }

    void Renderer::set_reflectionProbeUsage(Rendering::ReflectionProbeUsage value)
    {
        QUORAX_ICALL("MorvaEngine.Renderer::set_reflectionProbeUsage(MorvaEngine.Rendering.ReflectionProbeUsage)",
                     void (*)(Q, Rendering::ReflectionProbeUsage))(this, value);
    }

    int32_t Renderer::get_sortingLayerID() { return QUORAX_ICALL("MorvaEngine.Renderer::get_sortingLayerID()", int32_t (*)(Q))(this); }
    int32_t Renderer::get_sortingOrder() { return QUORAX_ICALL("MorvaEngine.Renderer::get_sortingOrder()", int32_t (*)(Q))(this); }

    Ref<Array<Ref<Transform>>> SkinnedMeshRenderer::get_bones()
    {
        return Ref<Array<Ref<Transform>>>::FromObject(QUORAX_ICALL("MorvaEngine.SkinnedMeshRenderer::get_bones()", Q (*)(Q))(this));
    }

    // The array's order matters, since a skinned mesh's bone weights refer to bones by index.
    void SkinnedMeshRenderer::set_bones(Ref<Array<Ref<Transform>>> value)
    {
        QUORAX_ICALL("MorvaEngine.SkinnedMeshRenderer::set_bones(MorvaEngine.Transform[])", void (*)(Q, Q))(this, value.GetObject());
    }

    Ref<Mesh> SkinnedMeshRenderer::get_sharedMesh()
    {
        return Ref<Mesh>::FromObject(QUORAX_ICALL("MorvaEngine.SkinnedMeshRenderer::get_sharedMesh()", Q (*)(Q))(this));
    }

    void SkinnedMeshRenderer::set_sharedMesh(Ref<Mesh> value)
    {
        QUORAX_ICALL("MorvaEngine.SkinnedMeshRenderer::set_sharedMesh(MorvaEngine.Mesh)", void (*)(Q, Q))(this, value.GetObject());
    }
}

QUORAX_REGISTER(MorvaEngine::Renderer, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_enabled);
    QUORAX_METHOD(set_enabled);
    QUORAX_METHOD(set_shadowCastingMode);
    QUORAX_METHOD(set_receiveShadows);
    QUORAX_METHOD(get_material);
    QUORAX_METHOD(set_material);
    QUORAX_METHOD(get_materials);
    QUORAX_METHOD(set_materials);
    QUORAX_METHOD(set_lightProbeUsage);
    QUORAX_METHOD(set_reflectionProbeUsage);
    QUORAX_METHOD(get_sortingLayerID);
    QUORAX_METHOD(get_sortingOrder);
}

// Empty because the class adds no members of its own; those of Renderer are registered with the
// base class above.
QUORAX_REGISTER(MorvaEngine::MeshRenderer, MorvaEngine::kImage) {}

QUORAX_REGISTER(MorvaEngine::SkinnedMeshRenderer, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_bones);
    QUORAX_METHOD(set_bones);
    QUORAX_METHOD(get_sharedMesh);
    QUORAX_METHOD(set_sharedMesh);
}

// Field order and sizes matter here: two 8-byte references put position at 16, its 12 bytes put
// rotation at 28, and rotation's 16 put scale at 44, for 56 bytes in all.
QUORAX_REGISTER(MorvaEngine::SkeletonBone, MorvaEngine::kImage)
{
    QUORAX_FIELD(name);
    QUORAX_FIELD(parentName);
    QUORAX_FIELD(position);
    QUORAX_FIELD(rotation);
    QUORAX_FIELD(scale);
    QUORAX_METHOD(get_transformModified);
    QUORAX_METHOD(set_transformModified);
}
