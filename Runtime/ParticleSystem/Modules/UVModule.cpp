/*
 * Computes where each particle stands in its texture sheet and exposes the module to animation.
 * CheckConsistency brings the settings into range. Apply reads them, picks an evaluator once from
 * frameOverTime's mode and hands it to ApplySheet, which walks the particles in blocks of four and
 * turns start frame, frame and row draw into one float through SheetPosition. Apply changes
 * neither the module nor the particles, and it does not test enabled itself. Random choices are
 * recomputed from the particle seeds, so repeated calls agree.
 */
#include "Runtime/ParticleSystem/Modules/UVModule.h"

#include <math.h>

#include <algorithm>

#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

void UVModule::CheckConsistency()
{
    animationType = std::clamp(animationType, (int32_t)kUVAnimationWholeSheet, (int32_t)kUVAnimationSingleRow);
    tilesX = std::max(tilesX, 1);
    tilesY = std::max(tilesY, 1);
    // A whole number of runs, at least one (fmaxf also turns NaN into 1).
    cycles = fmaxf(truncf(cycles), 1.0f);
    // Needs tilesY already raised to at least 1, since std::clamp requires a lower bound no
    // greater than the upper one. With 4 rows a rowIndex of 9 becomes 3.
    rowIndex = std::clamp(rowIndex, 0, tilesY - 1);
    // The ceiling stays just below 1 because a position of exactly 1 has the fraction 0 and would
    // land on the first frame instead of the last.
    frameOverTime.SetScalar(std::clamp(frameOverTime.GetScalar(), 0.0f, kMaxSheetPosition));
    startFrame.SetScalar(std::clamp(startFrame.GetScalar(), 0.0f, kMaxSheetPosition));
    flipU = std::clamp(flipU, 0.0f, 1.0f);
    flipV = std::clamp(flipV, 0.0f, 1.0f);
}

// [SECTION] Apply
namespace
{
    // frameOverTime's value for four lanes, one type per curve mode, so the pass tests the
    // mode once.
    struct SheetConstant
    {
        float value;
        void operator()(const float*, const float*, float out[4]) const
        {
            for (int i = 0; i < 4; ++i)
                out[i] = value;
        }
    };
    struct SheetTwoConstants
    {
        // span is the upper constant minus lo, so r = 0 gives lo and r = 1 the upper one: lo 0.2
        // and span 0.6 at r 0.5 give 0.5.
        float lo, span;
        void operator()(const float*, const float* r, float out[4]) const
        {
            for (int i = 0; i < 4; ++i)
                out[i] = lo + r[i] * span;
        }
    };
    struct SheetOptimizedCurve
    {
        const OptimizedPolynomialCurve* curve;
        void operator()(const float* t, const float*, float out[4]) const { curve->Evaluate4(t, out); }
    };
    struct SheetOptimizedTwoCurves
    {
        const OptimizedPolynomialCurve* hi;
        const OptimizedPolynomialCurve* lo;
        void operator()(const float* t, const float* r, float out[4]) const
        {
            float a[4], b[4];
            hi->Evaluate4(t, a);
            lo->Evaluate4(t, b);
            // Blends from the min curve at r = 0 to the max curve at r = 1, both read at the same
            // age.
            for (int i = 0; i < 4; ++i)
                out[i] = b[i] + r[i] * (a[i] - b[i]);
        }
    };
    // Fallback for curves without the optimized form; it passes on both ages and draws, as the
    // curve may hold one curve or two.
    struct SheetGeneric
    {
        const MinMaxCurve* curve;
        void operator()(const float* t, const float* r, float out[4]) const { curve->Evaluate4(t, r, out); }
    };

    // Values that hold for the whole pass, worked out once in Apply. randomRow is set only
    // together with singleRow.
    struct SheetLayout
    {
        bool singleRow;
        bool randomRow;
        float cycles;
        float rowShare;  // h: one row's share of the sheet
        float rows;      // tilesY as a float
        int32_t lastRow;
        int32_t fixedRow;
    };

    // Floor rather than truncation brings negative input into range too: 1.25 gives 0.25 and -0.25
    // gives 0.75.
    float SheetFraction(float v) { return v - floorf(v); }

    // f of one particle from S, F and (random rows) its row draw.
    float SheetPosition(const SheetLayout& l, float start, float frame, float rowDraw)
    {
        // Whole cycles drop out here: start 0.25 with 2 cycles at frame 0.5 makes 1.25, so 0.25.
        const float part = SheetFraction(start + l.cycles * frame);
        if (!l.singleRow)
            return part;
        // The draw may reach 1: the last row, not one past it.
        const int32_t row = l.randomRow ? std::min((int32_t)floorf(l.rows * rowDraw), l.lastRow) : l.fixedRow;
        // Squeezes the fraction into the row's band: row 2 of 4 with part 0.5 gives 2 x 0.25 + 0.5
        // x 0.25 = 0.625.
        return (float)row * l.rowShare + part * l.rowShare;
    }

    template<class FrameCurve>
    void ApplySheet(const ParticleSystemParticles& p, const MinMaxCurve& startFrame, FrameCurve frameCurve,
                    const SheetLayout& layout, float* positions)
    {
        const size_t count = p.GetParticleCount();
        const bool constantStart = startFrame.GetMode() == kMinMaxCurveConstant;
        const float startValue = startFrame.GetScalar();
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const uint32_t* seeds = p.randomSeed.data();
        const float* ages = p.agePercent.data();
        for (size_t block = 0; block < count; block += 4)
        {
            // The buffer keeps whole groups of four: the lanes past the count are readable.
            float t[4], r[4], start[4], frame[4];
            for (int lane = 0; lane < 4; ++lane)
            {
                // agePercent runs from 0 to 100, while the curves are read over 0 to 1.
                t[lane] = ages[block + lane] * 0.01f;
                r[lane] = Random01FromSeed(seeds[block + lane] + kParticleRandomSheetFrameOverTime);
            }
            if (constantStart)
                start[0] = start[1] = start[2] = start[3] = startValue;
            else
            {
                float rs[4];
                Random01FromSeed4(seeds + block, kParticleRandomSheetStartFrame, rs);
                // Read at age zero whatever the particle's age, so the start frame depends only on
                // the seed and stays put for life.
                startFrame.Evaluate4(zero, rs, start);
            }
            frameCurve(t, r, frame);
            // Limits the writes to real particles: with 6 of them the block at 4 fills 2 lanes,
            // and positions past the count stay untouched.
            const size_t lanes = std::min<size_t>(4, count - block);
            for (size_t lane = 0; lane < lanes; ++lane)
            {
                const float rowDraw =
                    layout.randomRow ? Random01FromSeed(seeds[block + lane] + kParticleRandomSheetRow) : 0.0f;
                positions[block + lane] = SheetPosition(layout, start[lane], frame[lane], rowDraw);
            }
        }
    }
}

void UVModule::Apply(const ParticleSystemParticles& p, float* positions) const
{
    const size_t count = p.GetParticleCount();
    if (count == 0)
        return;
    const uint32_t columns = GetRecordTilesX(), rows = GetRecordTilesY();
    SheetLayout layout;
    layout.singleRow = animationType == kUVAnimationSingleRow;
    layout.randomRow = layout.singleRow && randomRow;
    layout.cycles = cycles;
    // Equals one over the rows apart from rounding: a 4 x 2 sheet gives 4 x (1 / 8) = 0.5.
    layout.rowShare = (float)columns * (1.0f / ((float)columns * (float)rows));
    layout.rows = (float)rows;
    layout.lastRow = (int32_t)rows - 1;
    // Clamped again because rows is capped at kMaxTiles, while CheckConsistency bounds rowIndex by
    // the uncapped tilesY.
    layout.fixedRow = std::clamp(rowIndex, 0, layout.lastRow);

    const MinMaxCurveMode mode = frameOverTime.GetMode();
    const bool curveMode = mode == kMinMaxCurveCurve || mode == kMinMaxCurveTwoCurves;
    // Any mode other than the three tested here is handled as a constant.
    if (!curveMode && mode != kMinMaxCurveTwoConstants)
    {
        // Constant frames: one value for all unless rows or the start are random.
        const SheetConstant frame{frameOverTime.GetScalar()};
        if (startFrame.GetMode() == kMinMaxCurveConstant && !layout.randomRow)
        {
            const float f = SheetPosition(layout, startFrame.GetScalar(), frame.value, 0.0f);
            std::fill(positions, positions + count, f);
            return;
        }
        ApplySheet(p, startFrame, frame, layout, positions);
    }
    else if (mode == kMinMaxCurveTwoConstants)
    {
        // GetScalar is the upper constant in this mode, so the difference is the span the draw
        // scales.
        const float lo = frameOverTime.GetMinScalar();
        ApplySheet(p, startFrame, SheetTwoConstants{lo, frameOverTime.GetScalar() - lo}, layout, positions);
    }
    else if (frameOverTime.IsOptimized() && mode == kMinMaxCurveCurve)
        ApplySheet(p, startFrame, SheetOptimizedCurve{&frameOverTime.GetOptimizedMaxCurve()}, layout, positions);
    else if (frameOverTime.IsOptimized())
        ApplySheet(p, startFrame,
                   SheetOptimizedTwoCurves{&frameOverTime.GetOptimizedMaxCurve(), &frameOverTime.GetOptimizedMinCurve()},
                   layout, positions);
    else
        ApplySheet(p, startFrame, SheetGeneric{&frameOverTime}, layout, positions);
}

// [SECTION] Animation bindings
namespace
{
    UVModule& UVModuleOf(ParticleSystem& system) { return system.GetModules().uv; }

    // Row order is the index of each binding, so a row inserted in the middle shifts the later
    // ones.
    const ParticleModuleProperty<UVModule> kUVModuleProperties[] = {
        ParticleSwitchProperty<UVModule>("UVModule.enabled"),
        ParticleCurveProperty("UVModule.frameOverTime.scalar", &UVModule::frameOverTime),
        ParticleCurveProperty("UVModule.startFrame.scalar", &UVModule::startFrame),
    };
}

UVModulePropertyBindings::UVModulePropertyBindings()
    : ParticleModuleTableBindings<UVModule>(kUVModuleProperties, (int)(sizeof(kUVModuleProperties) / sizeof(kUVModuleProperties[0])),
                                            &UVModuleOf)
{
}
