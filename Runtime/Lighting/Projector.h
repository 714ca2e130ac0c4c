#pragma once
// [SECTION] Projector (class 119): projects its material onto the renderers inside its view
// volume, a perspective or orthographic frustum along the object's forward axis. Enabled,
// it is registered with the render manager under its material's render queue (2000 counts
// as 2501, after the opaque geometry).
//
// Stored form (version 2): the Behaviour fields, then "m_NearClipPlane", "m_FarClipPlane",
// "m_FieldOfView", "m_AspectRatio", "m_Orthographic", alignment, "m_OrthographicSize",
// "m_Material", "m_IgnoreLayers". "m_IsOrthoGraphic" and "m_OrthoGraphicSize" are former
// names (BuiltinRenamedFields.cpp).
//
// Main thread.

#include <stdint.h>

#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class Material;

class Projector : public Behaviour
{
    MORVA_OBJECT_CLASS(Projector, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 119, kSerializedVersion = 2 };

    Projector(MemLabelIdentifier label, CreationMode mode);

    void Reset() override;
    // Clip planes at least 0.01 apart (perspective: near at least 0.01); the field of view,
    // aspect and size at least 1e-8 in magnitude.
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The render queue it registers under: its material's, 2000 as 2501; 2501 without one.
    int GetRegistrationQueue() const;

    float GetNearClipPlane() const { return m_NearClipPlane; }
    void SetNearClipPlane(float value) { m_NearClipPlane = value; }
    float GetFarClipPlane() const { return m_FarClipPlane; }
    void SetFarClipPlane(float value) { m_FarClipPlane = value; }
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float value) { m_FieldOfView = value; }
    float GetAspectRatio() const { return m_AspectRatio; }
    void SetAspectRatio(float value) { m_AspectRatio = value; }
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value) { m_OrthographicSize = value; }
    PPtr<Material> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<Material> material) { m_Material = material; }
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers; }
    void SetIgnoreLayers(uint32_t layers) { m_IgnoreLayers = layers; }

private:
    float m_NearClipPlane;
    float m_FarClipPlane;
    float m_FieldOfView;
    float m_AspectRatio;
    bool m_Orthographic;
    float m_OrthographicSize;
    PPtr<Material> m_Material;
    uint32_t m_IgnoreLayers;
};
