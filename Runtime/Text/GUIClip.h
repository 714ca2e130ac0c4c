#pragma once
// [SECTION] The immediate-mode GUI's clip stack and GUI matrix.
// Groups and scroll views push a clip rectangle with a scroll offset; everything drawn
// inside is in that clip's local coordinates and is cut to its visible area. Clipping never
// uses a scissor rectangle: the GUI shaders multiply their alpha by a 16 x 16 mask texture
// ("MorvaGUIClip", bound as "_GUIClipTexture") addressed through the built-in matrix
// "morva_GUIClipTextureMatrix", which SetClipTextureRect loads.
//
//   GUIClip::Begin(clip, event);                 // root entry, identity GUI matrix
//   GUIClip::Push(clip, event, rect, scroll, Vector2f(0, 0), false);
//   ...                                          // event.mousePosition is local to the clip
//   GUIClip::Pop(clip, event);
//   GUIClip::End(clip, event);                   // balance check, absolute mouse again
//
// Every operation after which the top entry changes applies it: the event's mouse position
// and delta become local, and in a repaint the projection maps local coordinates to pixels.
// Main thread only.
//
// Index: [SECTION] Entries and state, Operations, Mask and materials.

#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

struct GUIEvent;
class Material;
class Texture2D;

// [SECTION] Entries and state
struct GUIClipEntry
{
    Rectf screenRect;            // absolute GUI coordinates, cut to the parent's rectangle
    Rectf originalRect;          // as pushed
    Vector2f scrollOffset;       // corrected by the part cut away on the left and top
    Vector2f globalScrollOffset; // the parent's plus this entry's
    Vector2f renderOffset;       // accumulated
    Matrix4x4f matrix;
    Matrix4x4f inverseMatrix;
    float scale;                 // multiplies the text generator's scale factor
};
static_assert(sizeof(GUIClipEntry) == 47 * 4);

struct GUIClipState
{
    dynamic_array<GUIClipEntry> entries;
    Matrix4x4f guiMatrix = Matrix4x4f::identity;
    Matrix4x4f guiMatrixInverse = Matrix4x4f::identity;
    Matrix4x4f combined = Matrix4x4f::identity;         // guiMatrix * top.matrix
    Matrix4x4f combinedInverse = Matrix4x4f::identity;
    Vector2f absoluteMousePosition{0, 0};
    Vector2f absoluteLastMousePosition{0, 0};           // position minus delta
    Rectf visibleRect{0, 0, 0, 0};                      // the top entry's area in local coordinates
    bool mouseInsideClip = false;
};

// [SECTION] Operations
namespace GUIClip
{
    // The root: (-10000, -10000, 40000, 40000) with scroll offset (10000, 10000), so a
    // child's absolute position is its own rectangle's.
    GUIClipEntry MakeRootEntry();

    // Captures the event's absolute mouse positions, resets the GUI matrix, pushes the root.
    void Begin(GUIClipState& state, GUIEvent& event);
    // scrollOffset is written back when resetOffset replaces it. Refused on an empty stack.
    void Push(GUIClipState& state, GUIEvent& event, const Rectf& screenRect, Vector2f& scrollOffset,
              const Vector2f& renderOffset, bool resetOffset);
    // Refused with fewer than two entries.
    void Pop(GUIClipState& state, GUIEvent& event);
    // The end of an OnGUI call: checks that only the root is left (unless the event was
    // ignored or used), removes the top and gives the event its absolute mouse values again.
    void End(GUIClipState& state, GUIEvent& event);
    // Empties the stack without checks (an OnGUI that ended in an exception).
    void EndAll(GUIClipState& state);
    // Absolute to local coordinates of the top entry; (0, 0) on an empty stack.
    Vector2f Unclip(const GUIClipState& state, const Vector2f& absolutePoint);
    // A matrix without an inverse is refused and the previous one stays in force.
    void SetMatrix(GUIClipState& state, GUIEvent& event, const Matrix4x4f& matrix);
    // Re-applies the top entry (after a matrix change, or when the event was replaced).
    void Apply(GUIClipState& state, GUIEvent& event);

    // The mask matrix that maps rect (local coordinates) onto the mask's opaque band,
    // multiplied by matrix; stored as the device's built-in clip-texture matrix.
    Matrix4x4f CalculateClipTextureMatrix(const Rectf& rect, const Matrix4x4f& matrix);
    void SetClipTextureRect(const Rectf& rect, const Matrix4x4f& matrix);
}

// [SECTION] Mask and materials
// Made once on first need and kept for the process; the materials make the mask too. The
// materials are null while their shaders cannot be found.
Texture2D* GetGUIClipTexture();
Material* GetGUIClipMaterial();       // "Hidden/Internal-GUITextureClip"
Material* GetGUIClipTextMaterial();   // "Hidden/Internal-GUITextureClipText"
// Forgets the mask and materials (module shut-down and tests; the objects are not destroyed).
void ForgetGUIClipResources();
