#pragma once
// [SECTION] The legacy GUI layer: screen-space elements placed by their Transform in
// viewport units (GUIElement and its kinds, GUITexture.h), the process registry of enabled
// elements, the camera component that draws them after the camera's image effects and
// answers which one lies under a screen point (GUILayer), and DrawGUITexture, the engine's
// immediate textured-rectangle draw. Main thread.
//
//   if (GUILayer* layer = go.QueryComponent<GUILayer>()) element = layer->HitTest(Vector2f(x, y));
//   DrawGUITexture(Rectf(10, 10, 64, 64), texture, 0, 0, 0, 0, white);
//
// Registration follows the Behaviour life cycle but takes effect only at the next GUI
// render: enabling and disabling queue an addition or a removal, which the render applies
// first and the hit test does not.
//
// Index: [SECTION] GUIElement, registry, GUILayer, DrawGUITexture.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"

class Material;
class Texture;
struct ShaderPassContext;

// [SECTION] GUIElement (class 133, abstract)
class GUIElement : public Behaviour
{
    MORVA_OBJECT_CLASS(GUIElement, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    GUIElement(MemLabelIdentifier label, CreationMode mode);

    // Queue {add, ID} / {remove, ID} for the next GUI render.
    void AddToManager() override;
    void RemoveFromManager() override;

    // Draws into the camera's pixel rectangle (only its width and height count).
    virtual void RenderGUIElement(const Rectf& cameraRect, ShaderPassContext& context) = 0;
    // In pixels, against the camera's pixel rectangle.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;

protected:
    ~GUIElement() override;
};

// No fields of its own; its kinds transfer through it.
template<class TransferFunction>
void GUIElement::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// [SECTION] Registry
// The queued operations in order (add inserts an absent ID, remove erases a present one),
// then an empty queue.
void ApplyPendingGUIElementChanges();
// The registered IDs in ascending order and their count; the queue is not applied.
const int32_t* GetRegisteredGUIElements(int& count);

// [SECTION] GUILayer (class 92): on a camera's game object.
class GUILayer : public Behaviour
{
    MORVA_OBJECT_CLASS(GUILayer, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 92 };
    GUILayer(MemLabelIdentifier label, CreationMode mode);

    // The registry lives from the class's start-up to its clean-up.
    static void InitializeClass();
    static void CleanupClass();

    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Applies the queue, then draws every registered element whose layer the mask holds,
    // lower local z first, with the device's sRGB write off for the duration.
    void RenderGUILayer(uint32_t cullingMask, ShaderPassContext& context, const Rectf& cameraRect);
    // The element under the screen point: outside the camera's viewport none; elements on
    // layer 2 are never hit; the greatest local z wins, the lower ID on equal z. A point on
    // the right or top edge misses.
    GUIElement* HitTest(const Vector2f& screenPosition);

protected:
    ~GUILayer() override;
};

// [SECTION] DrawGUITexture
// Draws texture into the screen rectangle (pixels, y downward) at once: the source
// rectangle in texture units, nine-slice borders in pixels (times borderScale in texture
// space), a packed colour; material null takes the GUI texture material; pass -1 draws
// every pass. A null texture or a pass beyond the material's count logs and draws nothing.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
                    int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color, float borderScale,
                    Material* material = nullptr, int pass = -1);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, ColorRGBA32 color, Material* material = nullptr, int pass = -1);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material = nullptr,
                    int pass = -1);

// The "_MainTex" scale of a 2D texture kept in a larger store (non-power-of-two size padded
// by the device): the used part, each axis 1 when the shifted store is below 1; (1, 1)
// otherwise and for usage code 6.
Vector2f GUITextureStoreScale(const Texture& texture, int mipShift);
// "Hidden/Internal-GUITexture" through the script mapper and its material, made on first
// use; null when the shader is missing. Forget drops both (the GUITexture class clean-up).
Material* GetGUITextureMaterial();
void ForgetGUITextureMaterial();
