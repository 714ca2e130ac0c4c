#pragma once
// [SECTION] Physics2DSettings: the project's 2D physics settings (class 19, game-manager
// slot 16). World gravity, solver iterations, the library's tuning values, query and
// callback switches, the default material and the 32 x 32 layer collision matrix. Loading
// it pushes gravity into the world and the tuning values into Physics2DTuning; the other
// parts of the area read the rest from here. Out-of-range data is clamped, not refused
// (CheckConsistency). Its class hooks create and destroy the world (Physics2DManager.h).
// Main thread only.

#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

class PhysicsMaterial2D;

class Physics2DSettings : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(Physics2DSettings, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 19, kLayerCount = 32, kMaxLayer = kLayerCount - 1 };
    Physics2DSettings(MemLabelIdentifier label, CreationMode mode);

    // Initialisation: the world state and the scene-unload reset; clean-up: the state.
    static void InitializeClass();
    static void CleanupClass();

    // [SECTION] Object overrides
    // Gravity into the world (waking what it pulls), then the tuning values.
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;

    // [SECTION] Values
    const Vector2f& GetGravity() const { return m_Gravity; }
    // Stores and applies it (AwakeAfterLoad's first step).
    void SetGravity(const Vector2f& gravity);
    PhysicsMaterial2D* GetDefaultMaterial() const;
    int GetVelocityIterations() const { return m_VelocityIterations; }
    int GetPositionIterations() const { return m_PositionIterations; }
    float GetVelocityThreshold() const { return m_VelocityThreshold; }
    float GetMaxLinearCorrection() const { return m_MaxLinearCorrection; }
    float GetMaxAngularCorrection() const { return m_MaxAngularCorrection; }
    float GetMaxTranslationSpeed() const { return m_MaxTranslationSpeed; }
    float GetMaxRotationSpeed() const { return m_MaxRotationSpeed; }
    float GetBaumgarteScale() const { return m_BaumgarteScale; }
    float GetBaumgarteTimeOfImpactScale() const { return m_BaumgarteTimeOfImpactScale; }
    float GetTimeToSleep() const { return m_TimeToSleep; }
    float GetLinearSleepTolerance() const { return m_LinearSleepTolerance; }
    float GetAngularSleepTolerance() const { return m_AngularSleepTolerance; }
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    bool GetQueriesStartInColliders() const { return m_QueriesStartInColliders; }
    bool GetChangeStopsCallbacks() const { return m_ChangeStopsCallbacks; }
    bool GetCallbacksOnDisable() const { return m_CallbacksOnDisable; }
    // The matrix rows as stored (32 after Reset and after CheckConsistency).
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    // True when layers a and b do not collide; layers outside 0..31 are reported and
    // collide (false).
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    // Writes the tuning values into the process record.
    void ApplyTuning() const;

protected:
    ~Physics2DSettings() override;

private:
    void SetDefaultValues();

    Vector2f m_Gravity;
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    int32_t m_VelocityIterations;
    int32_t m_PositionIterations;
    float m_VelocityThreshold;
    float m_MaxLinearCorrection;
    float m_MaxAngularCorrection;  // degrees
    float m_MaxTranslationSpeed;
    float m_MaxRotationSpeed;      // degrees
    float m_BaumgarteScale;
    float m_BaumgarteTimeOfImpactScale;
    float m_TimeToSleep;
    float m_LinearSleepTolerance;
    float m_AngularSleepTolerance;  // degrees
    float m_DefaultContactOffset;
    bool m_QueriesHitTriggers;
    bool m_QueriesStartInColliders;
    bool m_ChangeStopsCallbacks;
    bool m_CallbacksOnDisable;
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
};

// The loaded settings (slot 16), or null.
Physics2DSettings* GetPhysics2DSettings();
