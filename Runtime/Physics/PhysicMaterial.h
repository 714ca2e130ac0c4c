#pragma once
// [SECTION] PhysicMaterial: the friction and bounce of colliders (class ID 134).
// Each material owns one kit material, made in AwakeAfterLoad; colliders' shapes use it,
// and the physics manager's default material reference copies a material's values into
// the kit's default material. Bounciness is stored as given and reaches the kit clamped to
// 0..1. Main thread only.

#include "Runtime/Objects/BaseObjects/NamedObject.h"

namespace physicskit
{
class Material;
}

class PhysicMaterial : public NamedObject
{
    MORVA_OBJECT_CLASS(PhysicMaterial, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 134 };

    PhysicMaterial(MemLabelIdentifier label, CreationMode mode);

    // Makes the kit material when missing ("Could not create Material. Maybe you have too
    // many materials in your scene. Only 65535 are allowed." when the kit refuses), applies
    // the values, and also to the kit's default material when this is the default.
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    void Reset() override;

    // Copies the values into the given kit material, else into the own one.
    void ApplyToKitMaterial(physicskit::Material* target = nullptr) const;
    physicskit::Material* GetKitMaterial() const { return m_KitMaterial; }
    void ReleaseKitMaterial();
    // Every material's kit material (scene recreation and kit shut-down).
    static void ReleaseAllKitMaterials();

    int GetFrictionCombine() const { return m_FrictionCombine; }
    void SetFrictionCombine(int mode) { m_FrictionCombine = mode; }
    int GetBounceCombine() const { return m_BounceCombine; }
    void SetBounceCombine(int mode) { m_BounceCombine = mode; }
    float GetDynamicFriction() const { return m_DynamicFriction; }
    void SetDynamicFriction(float value) { m_DynamicFriction = value; }
    float GetStaticFriction() const { return m_StaticFriction; }
    void SetStaticFriction(float value) { m_StaticFriction = value; }
    float GetBounciness() const { return m_Bounciness; }
    void SetBounciness(float value) { m_Bounciness = value; }

protected:
    ~PhysicMaterial() override;

private:
    int m_FrictionCombine;
    int m_BounceCombine;
    float m_DynamicFriction;
    float m_StaticFriction;
    float m_Bounciness;
    physicskit::Material* m_KitMaterial;
};
