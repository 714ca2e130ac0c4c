#pragma once
// The width, colour and shape settings a line or trail renderer draws with, shared by
// reference count between the renderer and the geometry jobs that read them. Writers go
// through MakeUnique first, so a job keeps reading the snapshot it took:
//
//   LineParameters& p = LineParameters::MakeUnique(m_Parameters);
//   p.widthMultiplier = 2.0f;

#include <stdint.h>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

class LineParameters : public ThreadSharedObject
{
public:
    enum Alignment
    {
        kAlignView = 0,       // the ribbon faces the camera
        kAlignTransformZ = 1, // the ribbon lies in the transform's local XY plane
    };
    enum TextureMode
    {
        kTextureStretch = 0,         // once over the line
        kTextureTile = 1,            // once per unit of length
        kTextureDistributePerSegment = 2,  // once over the points, evenly
        kTextureRepeatPerSegment = 3,      // once per segment
    };
    enum { kMaxRoundVertices = 90 };

    explicit LineParameters(MemLabelIdentifier label);

    // White, one unit wide, miter joins, square ends, facing the camera, stretched texture.
    void Reset();
    // A multiplier that is negative, zero or NaN becomes 0; vertex counts clamp to 0..90.
    void CheckConsistency();
    // Every field, the curve's keys and the gradient included.
    void CopyFrom(const LineParameters& other);

    // The object itself while it is the only holder's; otherwise a copy in the same label
    // takes its place and one reference of the old one is given back.
    static LineParameters& MakeUnique(LineParameters*& shared);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "LineParameters"; }

    float widthMultiplier;
    AnimationCurve<float> widthCurve;
    Gradient colorGradient;
    int32_t numCornerVertices;
    int32_t numCapVertices;
    int32_t alignment;
    int32_t textureMode;

private:
    // Data of the first version keeps start and end widths and colours beside the fields.
    template<class TransferFunction>
    void TransferVersion1Widths(TransferFunction& transfer);
};
