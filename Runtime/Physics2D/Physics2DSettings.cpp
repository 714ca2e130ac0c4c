/*
 * Holds the project's 2D physics values and feeds them to the simulation. Transfer carries the
 * stored values, CheckConsistency brings them into range, and AwakeAfterLoad pushes gravity into
 * the live world and the tuning values into a shared record. That record is a copy with angles in
 * radians, so a changed field does not show there until ApplyTuning runs again. The layer matrix
 * is not pushed anywhere here but read on demand, one bit per layer pair. The class hooks tie the
 * world's lifetime to that of the class.
 */
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Physics2D/Library/Physics2DTuning.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(Physics2DSettings, 19, &Physics2DSettings::InitializeClass, nullptr,
                              &Physics2DSettings::CleanupClass);

namespace
{
    constexpr float kSettingsMinimum = 0.0001f;
    constexpr float kSettingsMaximum = 1000000.0f;
    constexpr float kSettingsDegreesToRadians = 0.017453292f;
    constexpr uint32_t kAllLayersCollide = 0xFFFFFFFFu;

    // Both bounds are inclusive. With the limits used below, 0 or a negative value becomes 0.0001
    // and infinity becomes 1000000, so the clamped settings end up finite and above zero.
    float ClampSetting(float value, float low, float high)
    {
        // NaN fails both tests and takes the lower bound.
        return value >= low ? (value <= high ? value : high) : low;
    }

    int32_t AtLeastOne(int32_t value)
    {
        return value < 1 ? 1 : value;
    }
}

// [SECTION] Construction and class hooks
Physics2DSettings::Physics2DSettings(MemLabelIdentifier label, CreationMode mode)
    : GlobalGameManager(label, mode), m_LayerCollisionMatrix(label)
{
    SetDefaultValues();
}

Physics2DSettings::~Physics2DSettings() {}

void Physics2DSettings::InitializeClass()
{
    // The old field names are the engine's renamed fields (registered with all the others).
    GetEngineCallbacks().sceneUnloaded.Register(&Physics2DState::ResetWorldIfEmpty);
    Physics2DState::Create();
}

void Physics2DSettings::CleanupClass()
{
    // Unhooked before the state goes, so that a later scene unload cannot call into a destroyed
    // world.
    GetEngineCallbacks().sceneUnloaded.Unregister(&Physics2DState::ResetWorldIfEmpty);
    Physics2DState::Destroy();
}

Physics2DSettings* GetPhysics2DSettings()
{
    return static_cast<Physics2DSettings*>(GetGameManagerIfExists(kPhysics2DSettingsSlot));
}

// [SECTION] Object overrides
void Physics2DSettings::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Passing the member to its own setter is harmless: the store changes nothing, and the push
    // into the world is what is wanted.
    SetGravity(m_Gravity);
    ApplyTuning();
}

void Physics2DSettings::SetGravity(const Vector2f& gravity)
{
    m_Gravity = gravity;
    Physics2DState* state = Physics2DState::Get();
    b2World* world = state != nullptr ? state->GetWorld() : nullptr;
    // Without a world the value is still kept in the field, and a later SetGravity or
    // AwakeAfterLoad can apply it.
    if (world == nullptr)
        return;
    world->SetGravity(b2Vec2(gravity.x, gravity.y));
    // Zero gravity pulls nothing, so sleeping bodies may stay asleep.
    if (gravity.x == 0.0f && gravity.y == 0.0f)
        return;
    // Box2D does not integrate sleeping bodies, so without this a resting body would ignore a new
    // gravity direction until something else woke it. Static and kinematic bodies, and those with
    // a gravity scale of zero, do not respond to gravity and are left alone.
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f)
            body->SetAwake(true);
}

void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Iteration counts have a lower limit only: 0 or -4 becomes 1, while a large count is kept.
    m_VelocityIterations = AtLeastOne(m_VelocityIterations);
    m_PositionIterations = AtLeastOne(m_PositionIterations);
    m_VelocityThreshold = ClampSetting(m_VelocityThreshold, kSettingsMinimum, kSettingsMaximum);
    m_MaxLinearCorrection = ClampSetting(m_MaxLinearCorrection, kSettingsMinimum, kSettingsMaximum);
    m_MaxAngularCorrection = ClampSetting(m_MaxAngularCorrection, kSettingsMinimum, kSettingsMaximum);
    m_MaxTranslationSpeed = ClampSetting(m_MaxTranslationSpeed, kSettingsMinimum, kSettingsMaximum);
    m_MaxRotationSpeed = ClampSetting(m_MaxRotationSpeed, kSettingsMinimum, kSettingsMaximum);
    m_BaumgarteScale = ClampSetting(m_BaumgarteScale, kSettingsMinimum, kSettingsMaximum);
    m_BaumgarteTimeOfImpactScale = ClampSetting(m_BaumgarteTimeOfImpactScale, kSettingsMinimum, kSettingsMaximum);
    m_TimeToSleep = ClampSetting(m_TimeToSleep, kSettingsMinimum, kSettingsMaximum);
    m_LinearSleepTolerance = ClampSetting(m_LinearSleepTolerance, kSettingsMinimum, kSettingsMaximum);
    m_AngularSleepTolerance = ClampSetting(m_AngularSleepTolerance, kSettingsMinimum, kSettingsMaximum);
    // The one float here with an upper limit of 1 instead of kSettingsMaximum.
    m_DefaultContactOffset = ClampSetting(m_DefaultContactOffset, kSettingsMinimum, 1.0f);
    // Every lookup reads one of the 32 rows: missing rows collide with everything,
    // surplus rows are dropped.
    const size_t stored = m_LayerCollisionMatrix.size();
    if (stored != (size_t)kLayerCount)
    {
        m_LayerCollisionMatrix.resize_without_fill(kLayerCount, true);
        // Starts at the old size, so loaded rows keep their bits. With 30 rows stored, rows 30 and
        // 31 are filled; with 40 stored, the loop does not run.
        for (size_t row = stored; row < (size_t)kLayerCount; ++row)
            m_LayerCollisionMatrix[row] = kAllLayersCollide;
    }
}

void Physics2DSettings::Reset()
{
    Super::Reset();
    SetDefaultValues();
    // The resize leaves new rows unset, which is fine because the loop below writes all 32.
    m_LayerCollisionMatrix.resize_without_fill(kLayerCount, true);
    for (uint32_t& row : m_LayerCollisionMatrix)
        row = kAllLayersCollide;
    ApplyTuning();
}

// Every value but the matrix (which a new object leaves empty until Reset or data fill it).
void Physics2DSettings::SetDefaultValues()
{
    m_Gravity = Vector2f(0.0f, -9.81f);
    m_DefaultMaterial = nullptr;
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_DefaultContactOffset = 0.01f;
    m_QueriesHitTriggers = true;
    m_QueriesStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    m_CallbacksOnDisable = true;
}

void Physics2DSettings::ApplyTuning() const
{
    Physics2DTuning& tuning = GetPhysics2DTuning();
    tuning.contactOffset = m_DefaultContactOffset;
    tuning.velocityThreshold = m_VelocityThreshold;
    tuning.maxLinearCorrection = m_MaxLinearCorrection;
    // Angles are kept in degrees in the settings and handed over in radians: the default 8 becomes
    // about 0.14.
    tuning.maxAngularCorrection = m_MaxAngularCorrection * kSettingsDegreesToRadians;
    tuning.maxTranslation = m_MaxTranslationSpeed;
    // The squares are stored beside the limits and must change with them. The default 100 gives
    // 10000, and the clamped maximum gives 1e12, well within float range.
    tuning.maxTranslationSquared = m_MaxTranslationSpeed * m_MaxTranslationSpeed;
    tuning.maxRotation = m_MaxRotationSpeed * kSettingsDegreesToRadians;
    // Built from the converted value, so the line above must come first: 360 degrees is about
    // 6.283 radians, squared about 39.48.
    tuning.maxRotationSquared = tuning.maxRotation * tuning.maxRotation;
    tuning.baumgarte = m_BaumgarteScale;
    tuning.toiBaumgarte = m_BaumgarteTimeOfImpactScale;
    tuning.timeToSleep = m_TimeToSleep;
    tuning.linearSleepTolerance = m_LinearSleepTolerance;
    tuning.angularSleepTolerance = m_AngularSleepTolerance * kSettingsDegreesToRadians;
}

// [SECTION] Values
PhysicsMaterial2D* Physics2DSettings::GetDefaultMaterial() const
{
    return m_DefaultMaterial;
}

// A set bit means the two layers collide, so the result is the inverse of the bit. If row 3 is
// 0xFFFFFFDF, bit 5 is clear and the pair (3, 5) is ignored. Only layerA's row is read, so both
// argument orders agree only while the matrix is symmetric.
bool Physics2DSettings::GetIgnoreLayerCollision(int layerA, int layerB) const
{
    if (layerA < 0 || layerA > kMaxLayer || layerB < 0 || layerB > kMaxLayer)
    {
        ErrorString(Format("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", (int)kMaxLayer).c_str());
        return false;
    }
    // A new object's matrix is empty until it is reset or filled from data. A missing row counts
    // as colliding, matching what CheckConsistency fills in.
    if ((size_t)layerA >= m_LayerCollisionMatrix.size())
        return false;
    return (m_LayerCollisionMatrix[(size_t)layerA] & (1u << layerB)) == 0;
}

// [SECTION] Transfers
template<class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    transfer.Transfer(m_DefaultContactOffset, "m_DefaultContactOffset");
    transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    transfer.Transfer(m_QueriesStartInColliders, "m_QueriesStartInColliders");
    transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
    transfer.Transfer(m_CallbacksOnDisable, "m_CallbacksOnDisable");
    // The single-byte switches end here; the alignment keeps the array that follows on a regular
    // boundary. It is part of the stored layout, so it must stay between the two.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
}

MORVA_IMPLEMENT_TRANSFERS(Physics2DSettings)
