#pragma once
// [SECTION] CollisionModule: collisions with planes or the world.
// Inert so far: the settings the core reads and its call points are here; its passes do
// nothing until the module's behaviour is built.

#include <stdint.h>

#include "Runtime/Core/Math/Random.h"
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class CollisionModule : public ParticleSystemModule
{
public:
    CollisionModule()
    {
        random.SetSeed(0);
        ResetDefaults();
    }

    // Only the switch is stored so far.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferSwitch(transfer); }
    static const char* GetTypeString() { return "CollisionModule"; }

    void ResetDefaults()
    {
        enabled = false;
        type = kCollisionPlanes;
        collisionMode = kCollision3D;
        m_Dampen.SetConstant(0.0f);
        m_Bounce.SetConstant(1.0f);
        m_EnergyLossOnCollision.SetConstant(0.0f);
        quality = kCollisionQualityHigh;
        collisionMessages = false;
    }

    enum Type : int32_t
    {
        kCollisionPlanes = 0,
        kCollisionWorld = 1,
    };
    enum Mode : int32_t
    {
        kCollision3D = 0,
        kCollision2D = 1,
    };
    enum Quality : int32_t
    {
        kCollisionQualityHigh = 0,
        kCollisionQualityMedium = 1,
        kCollisionQualityLow = 2,
    };

    // The world data of the update (main thread), and its preparation at the update's start.
    void PrepareWorld(ParticleSystemUpdateData&) {}
    void PrepareUpdate(ParticleSystemUpdateData&) {}
    void Update(const ParticleModulePass&) {}
    void SendCollisionMessages(ParticleSystem&) {}
    void OnAwake(ParticleSystem&) {}
    void OnPlay(ParticleSystem&) {}

    int32_t type;
    int32_t collisionMode;
    MinMaxCurve m_Dampen;
    MinMaxCurve m_Bounce;
    MinMaxCurve m_EnergyLossOnCollision;
    int32_t quality;
    bool collisionMessages;
    RandomGenerator4 random;
};

class CollisionModulePropertyBindings : public ParticleModuleSwitchBindings
{
public:
    CollisionModulePropertyBindings();
};
