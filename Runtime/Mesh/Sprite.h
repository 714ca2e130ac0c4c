#pragma once
// [SECTION] Sprite: a rectangle of a texture with a pivot, a pixels-per-unit scale, a
// 9-slice border and its drawable SpriteRenderData (a quad, or a tight mesh traced from
// the texture's opaque pixels). Loaded from files or made by CreateSprite (the scripting
// Sprite.Create). Answers the UI's UV and padding queries and gives bounds to renderers
// and rect transforms. Main thread; workers only ask IsRenderDataReady.
//
//   Sprite* s = CreateSprite(texture, Rectf(0, 0, 128, 128), Vector2f(0.5f, 0.5f), 100, 0, 1, Vector4f(0, 0, 0, 0));
//   AABB bounds = s->GetBounds(Vector2f(0, 0), false, false);

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Mesh/SpriteRenderData.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"

class SharedMeshData;
class Texture2D;
struct SpriteRendererListNode;

// Outline paths, in pixels or units as each routine says.
class Polygon2D;
typedef Polygon2D SpriteOutlineList;

class Sprite : public NamedObject
{
    MORVA_OBJECT_CLASS(Sprite, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    Sprite(MemLabelIdentifier label, CreationMode mode);

    // outline: optional, relative to the rectangle's centre in pixels; detail < 0 lets the
    // generator choose.
    void Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, uint32_t extrude, int meshType,
                    const Vector4f& border, bool isPolygon, float pixelsPerUnit, float detail,
                    const SpriteOutlineList* outline);

    // The bridge to the outline generator. Each output is optional (null): outlineOut
    // receives the traced paths in pixels relative to the pivot; mesh gets the
    // triangulated shape and one sub-mesh; rectOut the paths' bounds within the rect.
    static void GenerateSpriteShape(Texture2D* texture, const Rectf& rect, const Vector2f& offset, uint8_t alphaTolerance,
                                    bool holeDetection, uint32_t extrude, int option, bool isPolygon,
                                    float pixelsPerUnit, float detail, const SpriteOutlineList* outlineIn,
                                    SpriteOutlineList* outlineOut, SharedMeshData* mesh, Rectf* rectOut,
                                    Vector4f* uvTransformOut);
    // Outlines in units relative to the pivot; extrude < 0 takes m_Extrude.
    void GenerateOutline(uint8_t alphaTolerance, bool holeDetection, SpriteOutlineList& outline, int extrude,
                         float detail) const;

    AABB GetBounds(const Vector2f& extraOffset, bool flipX, bool flipY) const;
    bool IsRenderDataReady() const;
    void PrepareRenderData();
    // Every loaded sprite's render data becomes stale (texture limit change, reload).
    static void MarkAllRenderDataStale();

    // The UI's queries.
    Vector4f GetOuterUV() const;
    Vector4f GetInnerUV() const;
    Vector4f GetPadding() const;
    Vector2f GetMinSize() const { return Vector2f(m_Border.x + m_Border.z, m_Border.y + m_Border.w); }
    // Logs "Sprite is not rectangle-packed. TextureRect is invalid." for a packed tight
    // sprite and still answers.
    Rectf GetTextureRectChecked() const;

    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    uint32_t GetExtrude() const { return m_Extrude; }
    bool IsPolygon() const { return m_IsPolygon; }
    SpriteRenderData& GetRenderData() { return m_RD; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }

    // The renderers that draw the sprite; each is cleared when the sprite goes.
    void AddRenderer(SpriteRendererListNode& node);
    int GetRendererCount() const;

    // Clears every renderer's link and cached sprite.
    void CleanupBeforeDestroy() override;

protected:
    ~Sprite() override;

private:
    // The boundary of a polygon sprite's mesh as one path, in units.
    void GenerateMeshBoundary(SpriteOutlineList& outline) const;

    Rectf m_Rect = Rectf(0, 0, 0, 0);
    Vector2f m_Offset = Vector2f(0, 0);
    Vector4f m_Border = Vector4f(0, 0, 0, 0);
    Vector2f m_Pivot = Vector2f(0, 0);
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    bool m_IsPolygon = false;
    List<SpriteRendererListNode> m_Renderers;
};

// Why Sprite.Create refuses the arguments, into text: a rect beyond the texture's data size
// first, then pixels per unit <= 0. False when it accepts them.
enum : size_t { kSpriteCreationErrorSize = 256 };
bool DescribeSpriteCreationError(const Texture2D& texture, const Rectf& rect, float pixelsPerUnit, char* text, size_t size);
// Sprite.Create: null (with its message) for a null texture or what the check refuses.
Sprite* CreateSprite(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit,
                     uint32_t extrude, int meshType, const Vector4f& border);
