/*
 * Keeps a stack of clip rectangles and turns the top one, together with the GUI matrix, into a
 * local mouse position for the event and, in a repaint, a projection and a mask matrix for the
 * device. Begin, Push, Pop and SetMatrix change the state and then run Apply, which works
 * everything out again from the absolute mouse positions that Begin saved. End hands those
 * positions back to the event. The last part builds the mask texture and the two materials on
 * demand and remembers them by instance ID.
 */
#include "Runtime/Text/GUIClip.h"

#include <math.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/GUIEventManager.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/GUIState.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    constexpr int kScrollWheelEvent = 6;
    constexpr int kRepaintEvent = 7;
    constexpr int kIgnoreEvent = 11;
    constexpr int kUsedEvent = 12;
    constexpr int kGUIClipTextureMatrix = 14;  // "morva_GUIClipTextureMatrix"
    // CalculateClipTextureMatrix has this size built into its constants: 0.0625 is 1/16 and 0.875
    // is 14/16. A change here needs a matching change there.
    constexpr int kMaskSize = 16;
    constexpr int kMaskHideFlags = 125;
    constexpr int kMaterialHideFlags = 61;

    // M * (x, y, 0, 1) with the perspective divide; (0, 0) when the divisor vanishes.
    Vector2f ProjectPoint(const Matrix4x4f& m, float x, float y)
    {
        const float px = m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 3);
        const float py = m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 3);
        const float w = m.Get(3, 0) * x + m.Get(3, 1) * y + m.Get(3, 3);
        if (fabsf(w) <= 1e-7f)
            return Vector2f(0, 0);
        return Vector2f(px / w, py / w);
    }

    Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        Matrix4x4f out = a;
        out *= b;
        return out;
    }

    bool Contains(const Rectf& r, const Vector2f& p)
    {
        // Half-open: with x 10 and width 5, 10 is inside and 15 is not, so two adjoining
        // rectangles do not both claim a point. A rectangle of zero width or height contains
        // nothing.
        return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
    }

    // Reads state.combined and state.visibleRect, so Apply has to fill both before calling it.
    // Without a device or a target size it returns and leaves the device's viewport and matrices
    // as they were.
    void LoadRepaintProjection(const GUIClipState& state, const GUIClipEntry& e)
    {
        GfxDevice* device = GetUncheckedGraphicsDevice();
        if (device == nullptr)
            return;
        float width = 0, height = 0;
        // An active render texture decides the size; the screen counts when there is none.
        if (RenderTexture* active = RenderTexture::GetActive(0))
        {
            width = (float)active->GetWidth();
            height = (float)active->GetHeight();
        }
        else if (ScreenManager* screen = GetScreenManagerPtr())
        {
            width = (float)screen->GetWidth();
            height = (float)screen->GetHeight();
        }
        if (width <= 0 || height <= 0)
            return;
        const float ppp = GetCurrentGUIState().pixelsPerPoint;

        // Example with one pixel per point, a target 800 wide, and a clip at x 100, width 200, no
        // scroll or render offset and identity matrices: s.x is 0.25 and the translation 25. Local
        // 0 becomes 25 in an ortho window of 0 to 200, one eighth across, which is pixel 100.
        const Vector3f s(fmaxf(e.screenRect.width, 0) / width, fmaxf(e.screenRect.height, 0) / height, 1);
        const Vector2f p = ProjectPoint(state.combined, e.screenRect.x - e.renderOffset.x, e.screenRect.y - e.renderOffset.y);
        Matrix4x4f m;
        m.SetScale(s);
        m.Get(0, 3) = s.x * p.x;
        m.Get(1, 3) = s.y * p.y;

        device->SetViewport(RectInt{0, 0, (int32_t)width, (int32_t)height});
        // The window starts at the projected scroll origin. In the example above a scroll offset
        // of -30 moves the window's start to 7.5, and local 30 then lands on pixel 100, the clip's
        // left edge.
        const Vector2f q = ProjectPoint(state.combined, -e.scrollOffset.x, -e.scrollOffset.y);
        const float x0 = s.x * q.x, y0 = s.y * q.y;
        Matrix4x4f projection;
        // Dividing by ppp narrows the window: at 2, half as many points span the same pixels and
        // everything is drawn twice as large. The larger y is passed as the bottom, so y grows
        // downwards.
        projection.SetOrtho(x0, x0 + e.screenRect.width / ppp, y0 + e.screenRect.height / ppp, y0, -1, 100);
        // Read from the right: a local point passes through the combined matrix, then the scale
        // and shift in m, then the ortho window.
        projection *= Multiply(m, state.combined);
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(Matrix4x4f::identity);
        GUIClip::SetClipTextureRect(state.visibleRect, e.inverseMatrix);
    }
}

namespace GUIClip
{
    GUIClipEntry MakeRootEntry()
    {
        GUIClipEntry e;
        e.screenRect = Rectf(-10000, -10000, 40000, 40000);
        e.originalRect = e.screenRect;
        e.scrollOffset = Vector2f(10000, 10000);
        // Stays zero although scrollOffset is 10000: children add to the parent's global offset,
        // and the root's shift must not enter that sum.
        e.globalScrollOffset = Vector2f(0, 0);
        e.renderOffset = Vector2f(0, 0);
        e.matrix = Matrix4x4f::identity;
        e.inverseMatrix = Matrix4x4f::identity;
        e.scale = 1.0f;
        return e;
    }

    void Begin(GUIClipState& state, GUIEvent& event)
    {
        // Has to come before Apply, which overwrites the event's mouse position and delta with
        // local values.
        state.absoluteMousePosition = event.mousePosition;
        state.absoluteLastMousePosition = event.mousePosition - event.delta;
        state.guiMatrix = Matrix4x4f::identity;
        state.guiMatrixInverse = Matrix4x4f::identity;
        state.combined = Matrix4x4f::identity;
        state.combinedInverse = Matrix4x4f::identity;
        state.entries.clear();
        state.entries.push_back(MakeRootEntry());
        Apply(state, event);
    }

    void Push(GUIClipState& state, GUIEvent& event, const Rectf& sr, Vector2f& so, const Vector2f& ro, bool resetOffset)
    {
        if (state.entries.empty())
        {
            ErrorString("GUIClip pushing empty stack not allowed.");
            return;
        }
        const GUIClipEntry parent = state.entries.back();
        const Rectf& pr = parent.screenRect;

        // Example: the parent starts at 100 with scroll -30, and sr has x 10 and width 50. left
        // comes out as 80, which is 20 before the parent, so it moves to 100 and so.x drops by 20.
        // The right edge stays at 130, leaving a width of 30. Local 0 still lies at 80, so the
        // contents do not slide when their left part is cut. The caller sees the corrected so as
        // well.
        float left = sr.x + pr.x + parent.scrollOffset.x;
        if (left < pr.x)
        {
            so.x += left - pr.x;
            left = pr.x;
        }
        float top = sr.y + pr.y + parent.scrollOffset.y;
        if (top < pr.y)
        {
            so.y += top - pr.y;
            top = pr.y;
        }
        const float right = fminf(parent.scrollOffset.x + pr.x + (sr.x + sr.width), pr.x + pr.width);
        const float bottom = fminf(parent.scrollOffset.y + pr.y + (sr.y + sr.height), pr.y + pr.height);
        // Keeps the width from going negative. A child starting at 350 in a parent that ends at
        // 300 gets width 0 and is still pushed, so the matching Pop has an entry to remove.
        const float width = fmaxf(left, right) - left;
        const float height = fmaxf(top, bottom) - top;

        GUIClipEntry e;
        e.originalRect = sr;
        if (!resetOffset)
        {
            e.screenRect = Rectf(left, top, width, height);
            e.scrollOffset = so;
            e.globalScrollOffset = parent.globalScrollOffset + so;
            e.renderOffset = parent.renderOffset + ro;
        }
        else
        {
            const Matrix4x4f& g = state.guiMatrix;
            // The small term keeps a scale of zero from causing a division by zero.
            const float tx = 1.0f / (g.Get(0, 0) + 1e-6f);
            const float ty = 1.0f / (g.Get(1, 1) + 1e-6f);
            so = Vector2f(g.Get(0, 3) * tx, g.Get(1, 3) * ty);
            // Shrinks the rectangle about its centre to undo the GUI scale: at scale 2, left 0 and
            // width 200 become left 50 and width 100, both centred on 100. A translation of 40
            // gives a scroll offset of 20.
            e.screenRect = Rectf(left + width * (1 - tx) * 0.5f, top + height * (1 - ty) * 0.5f, width * tx, height * ty);
            e.scrollOffset = so;
            e.globalScrollOffset = parent.globalScrollOffset + so;
            // Starts afresh instead of adding to the parent's offset. LoadRepaintProjection
            // subtracts it from the rectangle's position, which therefore cancels out, and with a
            // zero ro both projected points there become the same.
            e.renderOffset = ro + so + Vector2f(e.screenRect.x, e.screenRect.y);
        }
        e.matrix = Matrix4x4f::identity;
        e.inverseMatrix = Matrix4x4f::identity;
        e.scale = 1.0f;
        state.entries.push_back(e);
        Apply(state, event);
    }

    void Pop(GUIClipState& state, GUIEvent& event)
    {
        // The root entry is left for End, so a surplus Pop cannot remove it.
        if (state.entries.size() < 2)
        {
            ErrorString("Invalid GUIClip stack popping");
            return;
        }
        state.entries.pop_back();
        Apply(state, event);
    }

    void End(GUIClipState& state, GUIEvent& event)
    {
        if (event.type != kIgnoreEvent && event.type != kUsedEvent)
        {
            if (state.entries.empty())
            {
                ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
                return;
            }
            if (state.entries.size() > 1)
                ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
        }
        // Removes one entry even when the stack is unbalanced; the next Begin clears what is left.
        // The emptiness test matters for ignored and used events, which skip the checks above.
        if (!state.entries.empty())
            state.entries.pop_back();
        event.mousePosition = state.absoluteMousePosition;
        // For a scroll wheel event this gives back the original delta too, since the saved last
        // position was the position minus that delta.
        event.delta = state.absoluteMousePosition - state.absoluteLastMousePosition;
    }

    void EndAll(GUIClipState& state) { state.entries.clear(); }

    Vector2f Unclip(const GUIClipState& state, const Vector2f& point)
    {
        if (state.entries.empty())
            return Vector2f(0, 0);
        const GUIClipEntry& top = state.entries.back();
        // Undoes the matrix first, then the clip. With a GUI scale of 2, a clip at 100 and scroll
        // -30, absolute 300 becomes 150 and then 150 - 100 + 30 = 80.
        const Vector2f p = ProjectPoint(state.combinedInverse, point.x, point.y);
        return Vector2f(p.x - top.screenRect.x - top.scrollOffset.x, p.y - top.screenRect.y - top.scrollOffset.y);
    }

    void SetMatrix(GUIClipState& state, GUIEvent& event, const Matrix4x4f& matrix)
    {
        // Inverting into a local means the matrix and its inverse change together or not at all.
        Matrix4x4f inverse;
        if (!Matrix4x4f::InvertFull(matrix, inverse))
        {
            ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?");
            return;
        }
        state.guiMatrix = matrix;
        state.guiMatrixInverse = inverse;
        // With an empty stack the matrix is just stored, and the next Begin resets it to identity.
        if (!state.entries.empty())
            Apply(state, event);
    }

    void Apply(GUIClipState& state, GUIEvent& event)
    {
        if (state.entries.empty())
            return;
        const GUIClipEntry& e = state.entries.back();
        state.combined = Multiply(state.guiMatrix, e.matrix);
        Matrix4x4f::InvertFull(state.combined, state.combinedInverse);

        // Starts from the saved absolute position, not from the event's current one, so applying
        // repeatedly does not add up offsets.
        event.mousePosition = Unclip(state, state.absoluteMousePosition);
        // screenRect is in coordinates before the GUI matrix, so the test needs the mouse with the
        // matrix undone but the clip's own position not yet subtracted.
        const Vector2f inverted = ProjectPoint(state.combinedInverse, state.absoluteMousePosition.x, state.absoluteMousePosition.y);
        state.mouseInsideClip = Contains(e.screenRect, inverted);
        // A wheel event's delta is the amount scrolled, not a movement of the mouse, and must not
        // be replaced by a difference of positions.
        if (event.type != kScrollWheelEvent)
            event.delta = event.mousePosition - Unclip(state, state.absoluteLastMousePosition);

        state.visibleRect = Rectf(-e.scrollOffset.x, -e.scrollOffset.y, e.screenRect.width, e.screenRect.height);
        if (event.type == kRepaintEvent)
            LoadRepaintProjection(state, e);
    }

    Matrix4x4f CalculateClipTextureMatrix(const Rectf& r, const Matrix4x4f& matrix)
    {
        Matrix4x4f t = Matrix4x4f::identity;
        // Maps the rectangle's edges to 1/16 and 15/16, the limits of the opaque texels. For x 30
        // and width 200 the scale is 0.004375 and the offset -0.06875, so 30 gives 0.0625 and 230
        // gives 0.9375.
        t.Get(0, 0) = r.width > 0 ? 0.875f / r.width : INFINITY;
        t.Get(1, 1) = r.height > 0 ? 0.875f / r.height : INFINITY;
        t.Get(0, 3) = 0.0625f - r.x * t.Get(0, 0);
        t.Get(1, 3) = 0.0625f - r.y * t.Get(1, 1);
        // Row 2 becomes the same as row 3, so the third output equals the fourth whatever the
        // point's depth.
        t.Get(2, 2) = 0;
        t.Get(2, 3) = 1;
        t.Get(3, 3) = 1;
        t *= matrix;
        return t;
    }

    void SetClipTextureRect(const Rectf& rect, const Matrix4x4f& matrix)
    {
        if (GfxDevice* device = GetUncheckedGraphicsDevice())
            device->GetBuiltinParamValues().matrices[kGUIClipTextureMatrix] = CalculateClipTextureMatrix(rect, matrix);
    }
}

// [SECTION] Mask and materials
namespace
{
    // Zero stands for none. The getters look the ID up on each call and build the object again
    // when the lookup gives null.
    InstanceID s_ClipTexture = 0;
    InstanceID s_ClipMaterial = 0;
    InstanceID s_ClipTextMaterial = 0;

    Texture2D* MakeClipTexture()
    {
        Object* object = Object::CreateInstanceOfType(::TypeOf<Texture2D>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
            return nullptr;
        Texture2D* texture = static_cast<Texture2D*>(object);
        texture->Reset();
        if (!texture->InitTexture(kMaskSize, kMaskSize, kTexFormatAlpha8, 0, 1, -1, 0))
        {
            DeleteObjectInternal(texture);
            return nullptr;
        }
        texture->SetName("MorvaGUIClip");
        texture->SetHideFlags(kMaskHideFlags);
        texture->SetFilterMode(0);
        texture->SetWrapMode(1);
        ImageView image;
        if (texture->GetWritableImage(image, 0, 0))
        {
            for (int y = 0; y < kMaskSize; ++y)
            {
                uint8_t* row = image.GetRowPtr(y);
                for (int x = 0; x < kMaskSize; ++x)
                {
                    // Columns and rows 0 and 15 are transparent and 1 to 14 opaque. A point just
                    // outside the clip maps below 1/16 or above 15/16 and so reaches the
                    // transparent border.
                    const bool inside = x >= 1 && x <= kMaskSize - 2 && y >= 1 && y <= kMaskSize - 2;
                    row[x] = inside ? 255 : 0;
                }
            }
        }
        texture->UpdateImageDataKeepMipmaps();
        return texture;
    }

    Material* ClipMaterial(InstanceID& slot, const char* shaderName)
    {
        if (Material* existing = PPtr<Material>::FromInstanceID(slot).Get())
            return existing;
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShader(core::string(shaderName)) : nullptr;
        // The slot is left alone here, so a later call searches for the shader again.
        if (shader == nullptr)
            return nullptr;
        Material* material = Material::CreateMaterial(shader, kMaterialHideFlags);
        slot = material != nullptr ? material->GetInstanceID() : 0;
        GetGUIClipTexture();
        return material;
    }
}

Texture2D* GetGUIClipTexture()
{
    if (Texture2D* existing = PPtr<Texture2D>::FromInstanceID(s_ClipTexture).Get())
        return existing;
    Texture2D* texture = MakeClipTexture();
    s_ClipTexture = texture != nullptr ? texture->GetInstanceID() : 0;
    // Set on the global state and not on a material, so one binding serves both clip shaders. It
    // is done when the mask is created, not on later calls.
    if (texture != nullptr)
        if (GlobalShaderState* global = GetGlobalShaderState())
            global->properties.SetTexture(PropertyNameToIndex("_GUIClipTexture"), texture);
    return texture;
}

Material* GetGUIClipMaterial() { return ClipMaterial(s_ClipMaterial, "Hidden/Internal-GUITextureClip"); }
Material* GetGUIClipTextMaterial() { return ClipMaterial(s_ClipTextMaterial, "Hidden/Internal-GUITextureClipText"); }

void ForgetGUIClipResources()
{
    s_ClipTexture = 0;
    s_ClipMaterial = 0;
    s_ClipTextMaterial = 0;
}
