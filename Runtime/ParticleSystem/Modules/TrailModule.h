#pragma once
// [SECTION] TrailModule: trails behind the particles.
// Every simulation step, last of the steps' passes, each particle with a trail (ratio against
// its own random value) records its position with the module's running time into its ring of
// the buffer's ParticleTrailBuffer (world space when worldSpace applies to a local system),
// once it lies farther than minVertexDistance from its newest point. Points older than the
// point lifetime are retired first: L = lifetime at the particle's age (times its size with
// sizeAffectsLifetime), in units of the particle's start lifetime. A full ring doubles the
// rings of every particle; when that would pass the buffer's point limit the ring stops
// growing and drops its oldest point (logged once per system).
// The trail geometry job (Rendering/ParticleTrails.h) draws the rings; CountVertices gives
// its vertex count, 2 x points + 4 per particle with points.
//
// Stored form (no version): the switch, ratio, lifetime, minVertexDistance, textureMode,
// worldSpace, dieWithParticles, sizeAffectsWidth, sizeAffectsLifetime, inheritParticleColor,
// aligned, colorOverLifetime, widthOverTrail, colorOverTrail. A read that changes worldSpace
// clears every trail at the next step. Unknown textureMode values draw as 0.
// Animatable (25): see TrailModulePropertyBindings.

#include <stdint.h>

#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Curves/MinMaxGradient.h"
#include "Runtime/ParticleSystem/Modules/ParticleModuleProperties.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ParticleSystemParticles;

class TrailModule : public ParticleSystemModule
{
public:
    enum TextureMode : int32_t
    {
        kTrailTextureStretch = 0,
        kTrailTextureTile = 1,
        kTrailTextureDistributePerSegment = 2,
        kTrailTextureRepeatPerSegment = 3,
    };

    TrailModule() { ResetDefaults(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        const bool worldSpaceBefore = worldSpace;
        TransferSwitch(transfer);
        transfer.Transfer(ratio, "ratio");
        transfer.Transfer(lifetime, "lifetime");
        transfer.Transfer(minVertexDistance, "minVertexDistance");
        transfer.Transfer(textureMode, "textureMode");
        transfer.Transfer(worldSpace, "worldSpace");
        transfer.Transfer(dieWithParticles, "dieWithParticles");
        transfer.Transfer(sizeAffectsWidth, "sizeAffectsWidth");
        transfer.Transfer(sizeAffectsLifetime, "sizeAffectsLifetime");
        transfer.Transfer(inheritParticleColor, "inheritParticleColor");
        transfer.Align();
        transfer.Transfer(colorOverLifetime, "colorOverLifetime");
        transfer.Transfer(widthOverTrail, "widthOverTrail");
        transfer.Transfer(colorOverTrail, "colorOverTrail");
        if (worldSpace != worldSpaceBefore)
            m_ClearPending = true;
    }
    static const char* GetTypeString() { return "TrailModule"; }

    void ResetDefaults()
    {
        enabled = false;
        ratio = 1.0f;
        lifetime.SetConstant(1.0f);
        minVertexDistance = 0.2f;
        textureMode = kTrailTextureStretch;
        worldSpace = false;
        dieWithParticles = true;
        sizeAffectsWidth = true;
        sizeAffectsLifetime = false;
        inheritParticleColor = true;
        colorOverLifetime.Reset(kMinMaxGradientColor);
        widthOverTrail.SetConstant(1.0f);
        colorOverTrail.Reset(kMinMaxGradientColor);
        m_Time = 0.0f;
        m_VertexCount = 0;
        m_ClearPending = false;
        m_GrowthRefused = false;
    }
    // ratio and lifetime's scalar to [0, 1], minVertexDistance and widthOverTrail's scalar at
    // least 0.
    void CheckConsistency();

    void Update(const ParticleModulePass& pass);
    // The pass of a whole update, after its steps: the vertex count.
    void UpdateAfterSteps(ParticleSystemUpdateData&, ParticleSystemParticles& particles) { CountVertices(particles); }
    uint64_t CountVertices(const ParticleSystemParticles& particles);
    uint64_t GetVertexCount() const { return m_VertexCount; }
    float GetTime() const { return m_Time; }
    // textureMode as the geometry job draws it.
    int32_t GetDrawnTextureMode() const
    {
        return textureMode >= kTrailTextureStretch && textureMode <= kTrailTextureRepeatPerSegment ? textureMode
                                                                                                   : kTrailTextureStretch;
    }

    float ratio;
    MinMaxCurve lifetime;
    float minVertexDistance;
    int32_t textureMode;  // TextureMode
    bool worldSpace;
    bool dieWithParticles;
    bool sizeAffectsWidth;
    bool sizeAffectsLifetime;
    bool inheritParticleColor;
    MinMaxGradient colorOverLifetime;
    MinMaxCurve widthOverTrail;
    MinMaxGradient colorOverTrail;

private:
    float m_Time;  // seconds of simulation since the reset
    uint64_t m_VertexCount;
    bool m_ClearPending;
    bool m_GrowthRefused;  // the point limit was met and reported
};

// 0 the switch, 1 ratio, 2 lifetime's scalar, 3 minVertexDistance, 4-7 dieWithParticles,
// sizeAffectsWidth, sizeAffectsLifetime, inheritParticleColor, 8-15 colorOverLifetime's
// colours, 16 widthOverTrail's scalar, 17-24 colorOverTrail's colours.
class TrailModulePropertyBindings : public ParticleModuleTableBindings<TrailModule>
{
public:
    TrailModulePropertyBindings();
};
