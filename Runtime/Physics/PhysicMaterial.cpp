#include "Runtime/Physics/PhysicMaterial.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/PhysicsManager.h"

MORVA_ATTACH_CLASS(PhysicMaterial, 134);

namespace
{
    const float kDefaultMaterialFriction = 0.6f;

    float KitBounciness(float bounciness)
    {
        if (!(bounciness > 0.0f))
            return 0.0f;
        return bounciness > 1.0f ? 1.0f : bounciness;
    }

    physicskit::CombineMode KitCombine(int mode)
    {
        return mode >= physicskit::kCombineAverage && mode <= physicskit::kCombineMax ? (physicskit::CombineMode)mode
                                                                                        : physicskit::kCombineAverage;
    }
}

PhysicMaterial::PhysicMaterial(MemLabelIdentifier label, CreationMode mode)
    : NamedObject(label, mode), m_FrictionCombine(0), m_BounceCombine(0), m_DynamicFriction(kDefaultMaterialFriction),
      m_StaticFriction(kDefaultMaterialFriction), m_Bounciness(0.0f), m_KitMaterial(nullptr)
{
}

PhysicMaterial::~PhysicMaterial() {}

template<class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DynamicFriction, "dynamicFriction");
    transfer.Transfer(m_StaticFriction, "staticFriction");
    transfer.Transfer(m_Bounciness, "bounciness");
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
}
MORVA_IMPLEMENT_TRANSFERS(PhysicMaterial)

void PhysicMaterial::Reset()
{
    Super::Reset();
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_DynamicFriction = kDefaultMaterialFriction;
    m_StaticFriction = kDefaultMaterialFriction;
    m_Bounciness = 0.0f;
}

void PhysicMaterial::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    PhysicsKitState& kit = GetPhysicsKitState();
    if (m_KitMaterial == nullptr && kit.physics != nullptr)
    {
        m_KitMaterial = kit.physics->createMaterial(m_StaticFriction, m_DynamicFriction, KitBounciness(m_Bounciness));
        if (m_KitMaterial == nullptr)
            ErrorStringObject("Could not create Material. Maybe you have too many materials in your scene. Only 65535 are allowed.",
                              GetInstanceID());
    }
    ApplyToKitMaterial(m_KitMaterial);
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (manager != nullptr && manager->GetCachedDefaultMaterial() == this && kit.physics != nullptr)
    {
        physicskit::Material* kitDefault = nullptr;
        if (kit.physics->getMaterials(&kitDefault, 1) == 1)
            ApplyToKitMaterial(kitDefault);
    }
}

void PhysicMaterial::ApplyToKitMaterial(physicskit::Material* target) const
{
    physicskit::Material* material = target != nullptr ? target : m_KitMaterial;
    if (material == nullptr)
        return;
    material->setDynamicFriction(m_DynamicFriction);
    material->setStaticFriction(m_StaticFriction);
    material->setRestitution(KitBounciness(m_Bounciness));
    material->setFrictionCombineMode(KitCombine(m_FrictionCombine));
    material->setRestitutionCombineMode(KitCombine(m_BounceCombine));
}

void PhysicMaterial::ReleaseKitMaterial()
{
    if (m_KitMaterial != nullptr && GetPhysicsKitState().physics != nullptr)
        m_KitMaterial->release();
    m_KitMaterial = nullptr;
}

void PhysicMaterial::ReleaseAllKitMaterials()
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<PhysicMaterial>(), materials);
    for (Object* material : materials)
        static_cast<PhysicMaterial*>(material)->ReleaseKitMaterial();
}

void PhysicMaterial::CleanupBeforeDestroy()
{
    ReleaseKitMaterial();
    Super::CleanupBeforeDestroy();
}
