#pragma once
// [SECTION] Light (class 108): the component that lights the scene, and LightManager, the
// engine-wide list of the lights enabled on active game objects.
// A light keeps every setting but its flare in a SharedLightData record that culling, the
// render loops, shadows and the realtime GI read instead of the component. Other threads
// hold references on it, so every change copies the record first when someone else holds
// it (UnshareLightData), then recomputes the derived values (ApplySettings):
//
//   SharedLightData& data = light->EditLightData();   // unshared
//   data.m_Range = 20.0f;
//   light->ApplySettings();
//
// Stored form: the Behaviour fields, then the settings in their stored order (class version
// 8; older versions are upgraded in the converting read). Fourteen settings are animatable
// (custom binding 25) when the animation module is there.
//
// Main thread. Index: [SECTION] Light, LightManager, Main light.

#include <stdint.h>

#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class Flare;
class GenericPropertyBinding;
struct MessageData;

// [SECTION] Light
class Light : public Behaviour
{
    MORVA_OBJECT_CLASS(Light, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 108, kAnimationBindingIndex = 25 };
    typedef ListNode<Light> LightListNode;

    // Enabled, not in the list, a new record in the light's own label.
    Light(MemLabelIdentifier label, CreationMode mode);

    // The "OnTransformChanged" handler and, with the animation module, the animated
    // properties; the clean-up frees their table.
    static void InitializeClass();
    static void CleanupClass();
    // The table handed to the animation module; null without one.
    static GenericPropertyBinding* GetAnimationBinding();

    // [SECTION] Object and component overrides
    // The behaviour's clean-up, then the record's command buffers removed and the record
    // given back.
    void CleanupBeforeDestroy() override;
    // The behaviour's awake (which may add it), the owner named, the matrices when awake
    // from outside a load (mode bit 0 clear) on an active enabled light, the settings
    // applied and the cookie's sampling data taken.
    void AwakeAfterLoad(int mode) override;
    // The record's clamps (SharedLightData::CheckConsistency).
    void CheckConsistency() override;
    // The record's defaults.
    void Reset() override;
    // Into the list at the tail with current matrices, halo and flare as the settings ask.
    void AddToManager() override;
    // Out of the list; the halo and flare handles given back.
    void RemoveFromManager() override;

    // [SECTION] Settings
    // Copies the record when anybody else holds it; the light keeps the copy.
    void UnshareLightData();
    // Copy-on-write, the cookie resolved, the derived values, halo and flare.
    void ApplySettings();
    void UpdateHalo();
    void UpdateFlare();

    ColorRGBAf GetColor() const { return m_SharedLightData->m_Color; }
    void SetColor(const ColorRGBAf& color);
    Flare* GetFlare() const;
    void SetFlare(Flare* flare);

    // The record as readers see it; null after clean-up.
    const SharedLightData* GetLightData() const { return m_SharedLightData; }
    SharedLightData* GetSharedLightData() const { return m_SharedLightData; }
    // The record to change in place (unshared first); ApplySettings afterwards.
    SharedLightData& EditLightData();

    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }
    LightListNode& GetListNode() { return m_LightListNode; }

protected:
    ~Light() override;

private:
    static void OnTransformChangedMessage(Object* receiver, int, MessageData&);
    // The fourteen animated properties (LightAnimationBinding.cpp), in the animation label.
    static GenericPropertyBinding* CreateAnimationBinding();

    SharedLightData* m_SharedLightData;
    PPtr<Flare> m_Flare;
    LightListNode m_LightListNode;
    int32_t m_HaloHandle = 0;    // 0: none
    int32_t m_FlareHandle = -1;  // -1: none
};

// [SECTION] LightManager
class LightManager
{
public:
    typedef List<Light::LightListNode> LightList;

    LightManager() = default;
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    void AddLight(Light& light) { m_Lights.push_back(light.GetListNode()); }
    const LightList& GetAllLights() const { return m_Lights; }
    LightList& GetAllLights() { return m_Lights; }
    int GetLightCount() const;

    // The members of that type lighting that layer (0..31), in list order.
    void GetLights(int type, int layer, dynamic_array<Light*>& out) const;
    // The member directional light SelectMainLight picks (onlyVisible: among those light
    // culling would take for every layer); null without one.
    Light* FindMainDirectionalLight(bool onlyVisible) const;

private:
    LightList m_Lights;
};

// Made by the lighting module's start (RenderSettings::ClassInit) and freed at its end.
LightManager& GetLightManager();
LightManager* GetLightManagerPtr();
void InitializeLightManager();
void CleanupLightManager();

// [SECTION] Main light
// The index of the brightest light (intensity x luminance of its colour, x 16 with
// shadows), ties to the earlier one; not-important lights are skipped. -1 when none.
int SelectMainLight(Light* const* lights, int count);
