#include "Runtime/Renderers/Lines/LineParameters.h"

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

LineParameters::LineParameters(MemLabelIdentifier label) : ThreadSharedObject(label)
{
    Reset();
}

void LineParameters::Reset()
{
    widthMultiplier = 1.0f;
    widthCurve.RemoveKeys(0, widthCurve.GetKeyCount());
    widthCurve.AddKey(AnimationCurve<float>::KeyframeType(0.0f, 1.0f));
    colorGradient = Gradient();
    numCornerVertices = 0;
    numCapVertices = 0;
    alignment = kAlignView;
    textureMode = kTextureStretch;
}

void LineParameters::CheckConsistency()
{
    // Written so that NaN fails the test too.
    if (!(widthMultiplier > 0.0f))
        widthMultiplier = 0.0f;
    const auto clampCount = [](int32_t v) { return v < 0 ? 0 : (v > kMaxRoundVertices ? int32_t(kMaxRoundVertices) : v); };
    numCornerVertices = clampCount(numCornerVertices);
    numCapVertices = clampCount(numCapVertices);
}

void LineParameters::CopyFrom(const LineParameters& other)
{
    widthMultiplier = other.widthMultiplier;
    widthCurve = other.widthCurve;
    widthCurve.InvalidateCache();
    colorGradient = other.colorGradient;
    numCornerVertices = other.numCornerVertices;
    numCapVertices = other.numCapVertices;
    alignment = other.alignment;
    textureMode = other.textureMode;
}

LineParameters& LineParameters::MakeUnique(LineParameters*& shared)
{
    if (shared->GetReferenceCount() != 1)
    {
        const MemLabelIdentifier label = shared->GetMemoryLabel();
        LineParameters* copy = MORVA_NEW(LineParameters, label)(label);
        copy->CopyFrom(*shared);
        shared->Release();
        shared = copy;
    }
    return *shared;
}

template<class TransferFunction>
void LineParameters::TransferVersion1Widths(TransferFunction& transfer)
{
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    ColorRGBA32 startColor(255, 255, 255, 255);
    ColorRGBA32 endColor(255, 255, 255, 255);
    transfer.Transfer(startWidth, "startWidth");
    bool widths = transfer.DidReadLastField();
    transfer.Transfer(endWidth, "endWidth");
    widths = widths && transfer.DidReadLastField();
    transfer.Transfer(startColor, "m_StartColor");
    bool colors = transfer.DidReadLastField();
    transfer.Transfer(endColor, "m_EndColor");
    colors = colors && transfer.DidReadLastField();

    if (widths)
    {
        const float larger = startWidth > endWidth ? startWidth : endWidth;
        widthMultiplier = larger > 1.0f ? larger : 1.0f;
        const AnimationCurve<float>::KeyframeType keys[2] = {
            AnimationCurve<float>::KeyframeType(0.0f, startWidth / widthMultiplier),
            AnimationCurve<float>::KeyframeType(1.0f, endWidth / widthMultiplier)};
        widthCurve.AssignSorted(keys, 2);
    }
    if (colors)
    {
        const GradientColorKey colorKeys[2] = {
            {ColorRGBAf(startColor.r / 255.0f, startColor.g / 255.0f, startColor.b / 255.0f, 1.0f), 0.0f},
            {ColorRGBAf(endColor.r / 255.0f, endColor.g / 255.0f, endColor.b / 255.0f, 1.0f), 1.0f}};
        const GradientAlphaKey alphaKeys[2] = {{startColor.a / 255.0f, 0.0f}, {endColor.a / 255.0f, 1.0f}};
        colorGradient.SetColorKeys(colorKeys, 2);
        colorGradient.SetAlphaKeys(alphaKeys, 2);
    }
}

template<class TransferFunction>
void LineParameters::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(widthMultiplier, "widthMultiplier");
    transfer.Transfer(widthCurve, "widthCurve");
    transfer.Transfer(colorGradient, "colorGradient");
    transfer.Transfer(numCornerVertices, "numCornerVertices");
    transfer.Transfer(numCapVertices, "numCapVertices");
    transfer.Transfer(alignment, "alignment");
    transfer.Transfer(textureMode, "textureMode");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(1))
            TransferVersion1Widths(transfer);
    }
}

MORVA_EXPORT_TRANSFER_TEMPLATE(LineParameters)
