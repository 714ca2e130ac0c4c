#pragma once
// [SECTION] GUITexture (class 131): a textured GUI element. Its Transform's world position
// and scale place it in viewport units; m_PixelInset moves and grows it in pixels; the four
// borders make a nine-slice whose corners keep their pixel size. It draws with the GUI
// texture shader ("Hidden/Internal-GUITexture") and a property sheet of its own, rebuilt
// whenever the texture, its size or mip shift, or the colour changes.
//
//   texture->SetTexture(image);
//   texture->SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));  // the shader doubles the colour

#include <stdint.h>

#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class ShaderPropertySheet;
struct DynamicChunkHandle;

// [SECTION] Quad geometry (GUITexture and DrawGUITexture)
// Position, 32-bit colour, first texture coordinate: the dynamic-geometry vertex layout.
struct GUIVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(GUIVertex) == 24);

struct GUIQuadGeometry
{
    GUIVertex vertices[16];
    uint16_t indices[54];
    uint32_t vertexCount;
    uint32_t indexCount;
};
// Rows ys[r] with vs[r], columns xs[c] with us[c]. The nine-slice: 16 vertices row by row,
// cell (r, c) with k = 4r + c the triangles (k, k+4, k+1) and (k+1, k+4, k+5); without,
// the four corners of rows 0 and 3 and columns 0 and 3, indices 0, 2, 1, 1, 2, 3.
void WriteGUIQuad(GUIQuadGeometry& out, const float xs[4], const float us[4], const float ys[4], const float vs[4],
                  uint32_t color, bool nineSlice);
// One dynamic-buffer chunk holding the quad; false when none comes.
bool UploadGUIQuad(const GUIQuadGeometry& quad, DynamicChunkHandle& chunk);
// Draws the chunk for a pass reading channels (-1 draws nothing).
void DrawGUIQuadChunk(const DynamicChunkHandle& chunk, int channels);

class GUITexture : public GUIElement
{
    MORVA_OBJECT_CLASS(GUITexture, GUIElement)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 131 };
    GUITexture(MemLabelIdentifier label, CreationMode mode);

    // Forgets the GUI texture shader and material.
    static void CleanupClass();

    void Reset() override;
    void AwakeAfterLoad(int mode) override;

    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    Texture* GetTexture() const;
    // Null clears it; the texture's size and mip shift are cached.
    void SetTexture(Texture* texture);
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    void SetBorders(int left, int right, int top, int bottom);
    // Null until the first build.
    ShaderPropertySheet* GetPropertySheet() const { return m_Sheet; }

    Rectf GetScreenRect(const Rectf& cameraRect) override;
    void RenderGUIElement(const Rectf& cameraRect, ShaderPassContext& context) override;

protected:
    ~GUITexture() override;

private:
    void BuildPropertySheet();
    void CacheTextureSize(const Texture* texture);

    int32_t m_LeftBorder = 0;
    int32_t m_RightBorder = 0;
    int32_t m_TopBorder = 0;
    int32_t m_BottomBorder = 0;
    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color;
    Rectf m_PixelInset;
    ShaderPropertySheet* m_Sheet = nullptr;
    int32_t m_CachedWidth = 0;
    int32_t m_CachedHeight = 0;
    int32_t m_CachedMipShift = 0;
};
