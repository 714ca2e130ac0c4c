#pragma once
// [SECTION] TexturePacker: packs 2D textures into one atlas texture and gives, per input, the
// rectangle it occupies in normalised coordinates of the atlas. The atlas is an existing
// Texture2D, re-initialised to the chosen size and format and filled with the inputs' pixels.
//
//   Rectf rects[2];
//   Texture2D* inputs[2] = { a, b };
//   if (TexturePacker::PackTextures(atlas, 2048, 2, inputs, rects, 0, true, false)) ...
//
// Sizes are packed into a binary tree of cells; three insertion orders are tried before the
// atlas grows, one side at a time, up to the maximum; at the maximum the inputs shrink to
// three quarters, at most 100 times. Inputs that are all DXT1 or DXT1/DXT5 with consistent
// mipmaps keep their blocks (a DXT5 atlas widens DXT1 blocks); anything else is blitted into
// an uncompressed atlas. Main thread.

#include <stdint.h>

class Texture2D;
struct Rectf;

// A cell of the packing tree; a node owns its two children.
struct TexturePackerNode
{
    enum : uint32_t
    {
        kEdgeLeft = 1,
        kEdgeRight = 2,
        kEdgeBottom = 4,
        kEdgeTop = 8,
        kEdgeAll = 15,
    };

    TexturePackerNode(float inX, float inY, float inWidth, float inHeight, uint32_t inEdges)
        : x(inX), y(inY), width(inWidth), height(inHeight), edges(inEdges)
    {
    }
    ~TexturePackerNode();
    TexturePackerNode(const TexturePackerNode&) = delete;
    TexturePackerNode& operator=(const TexturePackerNode&) = delete;

    TexturePackerNode* left = nullptr;
    TexturePackerNode* right = nullptr;
    float x, y, width, height;
    bool used = false;
    uint32_t edges;
};

namespace TexturePacker
{
    // textures may hold nulls (rectangle 0, 0, 0, 0) and repeats (one shared cell). maxSize is
    // capped by the device's largest texture and raised to a power of two, at least 8. With
    // apply the atlas's mipmaps are rebuilt and it is uploaded. False when no arrangement was
    // found or the atlas could not be initialised; the rectangles are then not written.
    bool PackTextures(Texture2D& atlas, int maxSize, int count, Texture2D* const* textures, Rectf* outRects, int padding,
                      bool apply, bool makeNoLongerReadable);
    // Distinct, non-null textures only; one rectangle each.
    bool PackUnique(Texture2D& atlas, int maxSize, int count, Texture2D* const* textures, Rectf* outRects, int padding);
    // The cell under node that takes a width x height rectangle (marked used), or null. A cell
    // on the atlas's right or top edge may give up its padding on that side.
    TexturePackerNode* Insert(TexturePackerNode& node, float width, float height, bool alignTo4, float padX, float padY);
    // Rebuilds mipmaps (not for block formats), optionally gives up readability, uploads.
    void ApplyAtlas(Texture2D& atlas, bool makeNoLongerReadable);
}
