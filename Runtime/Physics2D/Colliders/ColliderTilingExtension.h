#pragma once
// [SECTION] ColliderTilingExtension: the second base of the box and polygon colliders. It
// keeps a snapshot of the game object's SpriteRenderer tiling settings; with auto-tiling
// on and a sliced or tiled draw mode the collider lays its outline over the drawn sprite.
// The snapshot changes at ResetToContext (UpdateFromRenderer, no rebuild) and through
// "OnSpriteTilingPropertyChange" (rebuild). Serialized as m_SpriteTilingProperty (the
// renderer's record under its stored names) and m_AutoTiling.

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Mesh/Renderers/SpriteRenderer.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"

class GameObject;
class Object;
struct TypeRecord;

// The renderer's tiling record as the colliders store it.
struct SpriteTilingPropertyTransfer
{
    SpriteTilingProperties& properties;

    static const char* GetTypeString() { return "SpriteTilingProperty"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Vector4f border(properties.border[0], properties.border[1], properties.border[2], properties.border[3]);
        transfer.Transfer(border, "border");
        transfer.Transfer(properties.pivot, "pivot");
        transfer.Transfer(properties.spriteSize, "oldSize");
        transfer.Transfer(properties.drawSize, "newSize");
        transfer.Transfer(properties.threshold, "adaptiveTilingThreshold");
        transfer.Transfer(properties.drawMode, "drawMode");
        transfer.Transfer(properties.adaptive, "adaptiveTiling");
        transfer.Align();
        properties.border[0] = border.x;
        properties.border[1] = border.y;
        properties.border[2] = border.z;
        properties.border[3] = border.w;
    }
};

class ColliderTilingExtension
{
public:
    ColliderTilingExtension();
    virtual ~ColliderTilingExtension() {}

    // The extension alone clears auto-tiling; the colliders reset as a whole.
    virtual void ResetTiling() { m_AutoTiling = false; }
    virtual void OnTilingChanged() = 0;

    bool GetAutoTiling() const { return m_AutoTiling; }
    const SpriteTilingProperties& GetTilingSnapshot() const { return m_Tiling; }
    // Auto-tiling on and a draw mode other than simple.
    bool IsTiling() const { return m_AutoTiling && m_Tiling.drawMode != kSpriteDrawModeSimple; }
    // The renderer's current settings copied in when they differ; no rebuild. Whether
    // they differed.
    bool UpdateFromRenderer(GameObject* gameObject);
    // "OnSpriteTilingPropertyChange": a differing snapshot copied in (null: draw mode
    // simple), then OnTilingChanged; an equal one changes nothing.
    void OnSpriteTilingPropertyChange(const SpriteTilingProperties* snapshot);

    template<class TransferFunction>
    void TransferTiling(TransferFunction& transfer)
    {
        SpriteTilingPropertyTransfer snapshot{m_Tiling};
        transfer.Transfer(snapshot, "m_SpriteTilingProperty");
        transfer.Transfer(m_AutoTiling, "m_AutoTiling", kDontAnimate);
        transfer.Align();
    }

protected:
    void SetAutoTilingField(bool on) { m_AutoTiling = on; }

    bool m_AutoTiling;
    SpriteTilingProperties m_Tiling;
};

// The message handler of both colliders (registered per class).
void RegisterSpriteTilingMessage(const TypeRecord& type, ColliderTilingExtension* (*extensionOf)(Object*));
