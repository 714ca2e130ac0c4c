#pragma once
// [SECTION] UVModule: texture sheet animation.
// For every particle the render-data pass writes its sheet position f in [0, 1): its frame as
// a share of the whole sheet (frame = f x tilesX x tilesY). With animationType 0 the frame
// runs over the whole sheet; with 1 along one row (rowIndex, or a random row per particle).
// v = startFrame(0) + cycles x frameOverTime(age); f = frac(v), or in a row
// f = (row + frac(v)) x h with h = tilesX / (tilesX x tilesY).
// The geometry writers read f only when the render copy holds sheet positions (enabled and
// more than one tile); they see tilesX and tilesY limited to [1, 4095] (12 bits of the render
// record), and Apply uses the same limited values.
// flipU / flipV are the shares of particles whose billboard texture is mirrored (the
// billboard writer draws the particle's own random value against them).
//
// Stored form (no version): the switch, frameOverTime, startFrame, tilesX, tilesY,
// animationType, rowIndex, cycles, uvChannelMask, flipU, flipV, randomRow, aligned.
// Animatable: "UVModule.enabled", "UVModule.frameOverTime.scalar", "UVModule.startFrame.scalar".

#include <stdint.h>

#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleModuleProperties.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ParticleSystemParticles;

class UVModule : public ParticleSystemModule
{
public:
    enum AnimationType : int32_t
    {
        kUVAnimationWholeSheet = 0,
        kUVAnimationSingleRow = 1,
    };
    enum { kMaxTiles = 4095 };  // 12 bits of the render record
    static constexpr float kMaxSheetPosition = 0.9999f;

    UVModule() { ResetDefaults(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferSwitch(transfer);
        transfer.Transfer(frameOverTime, "frameOverTime");
        transfer.Transfer(startFrame, "startFrame");
        transfer.Transfer(tilesX, "tilesX");
        transfer.Transfer(tilesY, "tilesY");
        transfer.Transfer(animationType, "animationType");
        transfer.Transfer(rowIndex, "rowIndex");
        transfer.Transfer(cycles, "cycles");
        transfer.Transfer(uvChannelMask, "uvChannelMask");
        transfer.Transfer(flipU, "flipU");
        transfer.Transfer(flipV, "flipV");
        transfer.Transfer(randomRow, "randomRow");
        transfer.Align();
    }
    static const char* GetTypeString() { return "UVModule"; }

    void ResetDefaults()
    {
        enabled = false;
        frameOverTime.Reset(kMinMaxCurveCurve, kMaxSheetPosition);
        startFrame.SetConstant(0.0f);
        tilesX = 1;
        tilesY = 1;
        animationType = kUVAnimationWholeSheet;
        rowIndex = 0;
        cycles = 1.0f;
        uvChannelMask = -1;
        flipU = 0.0f;
        flipV = 0.0f;
        randomRow = true;
    }
    // animationType, tilesX, tilesY, cycles, rowIndex, the two scalars, flipU, flipV.
    void CheckConsistency();

    // The tiles as the geometry writers see them.
    uint32_t GetRecordTilesX() const { return ClampTiles(tilesX); }
    uint32_t GetRecordTilesY() const { return ClampTiles(tilesY); }
    // Whether the render copy holds sheet positions.
    bool HasSheetPositions() const { return enabled && (tilesX > 1 || tilesY > 1); }

    // positions[i] = f of every particle (the count, not the padding).
    void Apply(const ParticleSystemParticles& particles, float* positions) const;

    MinMaxCurve frameOverTime;
    MinMaxCurve startFrame;
    int32_t tilesX;
    int32_t tilesY;
    int32_t animationType;  // AnimationType
    int32_t rowIndex;
    float cycles;
    int32_t uvChannelMask;
    float flipU;
    float flipV;
    bool randomRow;

private:
    static uint32_t ClampTiles(int32_t tiles) { return tiles < 1 ? 1u : tiles > kMaxTiles ? (uint32_t)kMaxTiles : (uint32_t)tiles; }
};

// 0 the switch, 1 frameOverTime's scalar, 2 startFrame's scalar.
class UVModulePropertyBindings : public ParticleModuleTableBindings<UVModule>
{
public:
    UVModulePropertyBindings();
};
