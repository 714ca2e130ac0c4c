/*
 * Arranges textures in one atlas and fills it with their pixels. PackTextures drops nulls and
 * repeats, hands the distinct textures to PackUnique and spreads the resulting rectangles back
 * over the inputs. PackUnique measures the inputs, rebuilds a cell tree with Insert until
 * everything fits, then initialises and clears the atlas and copies either compressed blocks or
 * blitted pixels into the cells. The tree must live until the copies are done, because the packed
 * sizes point into it.
 */
#include "Runtime/Textures/TexturePacker.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Image/TextureDataUtilities.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    constexpr int kMaxShrinkRounds = 100;

    enum BlockMode
    {
        kBlocksNone = 0,  // blit into an uncompressed atlas
        kBlocksDXT1 = 1,
        kBlocksDXT5 = 2,
    };

    // Smallest power of two not below v; 0 gives 1. Growth ends at 2^31, since one more shift
    // would wrap to 0 and the loop would not end.
    uint32_t NextPowerOfTwo(uint32_t v)
    {
        uint32_t p = 1;
        while (p < v && p < (1u << 31))
            p <<= 1;
        return p;
    }

    // Rounds fractions up first, then to a multiple of 4: 5.2 becomes 6, then (6 + 3) & ~3 = 8.
    int RoundUpTo4(float v) { return ((int)ceilf(v) + 3) & ~3; }

    // The size to pack, which may be smaller than the texture, and the cell it got. The node
    // belongs to the tree and dangles once the root is deleted.
    struct PackedSize
    {
        int width;
        int height;
        TexturePackerNode* node;
    };

    bool IsBlockCompressed(int format)
    {
        return (format >= 10 && format <= 12) || (format >= 24 && format <= 36) || (format >= 41 && format <= 59);
    }

    // Halves a side above the atlas limit until it fits (or gets small); true when it changed.
    bool ReduceSide(int& side, int limit)
    {
        if (side <= limit || side <= 4)
            return false;
        int d = side, half;
        for (;;)
        {
            half = d / 2;
            // Halves from the original side, as mip levels do: 5000 with a limit of 1024 goes
            // 2500, 1250, 625. Each side is reduced on its own, so 4096x512 becomes 1024x512 and
            // the proportions change.
            if (half <= limit || d <= 9)
                break;
            d = half;
        }
        side = half;
        return true;
    }

    // Gives up at the first size that finds no cell. Cells taken before that stay used, so after a
    // failure the caller has to start with a new tree.
    bool InsertAll(TexturePackerNode& root, std::vector<PackedSize>& sizes, const std::vector<int>& order, bool alignTo4,
                   int padding)
    {
        for (int index : order)
        {
            PackedSize& s = sizes[index];
            s.node = TexturePacker::Insert(root, (float)s.width, (float)s.height, alignTo4, (float)padding, (float)padding);
            if (s.node == nullptr)
                return false;
        }
        return true;
    }

    // Largest first: mode 0 by area, 1 by width then height, 2 by height then width. Areas are
    // compared in 64 bits so that large sides can't overflow.
    void SortOrder(std::vector<int>& order, const std::vector<PackedSize>& sizes, int mode)
    {
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const PackedSize& l = sizes[a];
            const PackedSize& r = sizes[b];
            if (mode == 0)
                return (int64_t)l.width * l.height > (int64_t)r.width * r.height;
            if (mode == 1)
                return l.width != r.width ? l.width > r.width : l.height > r.height;
            return l.height != r.height ? l.height > r.height : l.width > r.width;
        });
    }

    // Block modes decide the format at once. Inputs that are all 4 bits per channel stay at 16
    // bits per pixel if the device supports one of the two layouts, ARGB first; everything else
    // becomes ARGB32.
    int ChooseAtlasFormat(int blockMode, bool allFourBitFormats)
    {
        if (blockMode == kBlocksDXT1)
            return kTexFormatDXT1;
        if (blockMode == kBlocksDXT5)
            return kTexFormatDXT5;
        if (allFourBitFormats)
        {
            const GraphicsCaps& caps = GetGraphicsCaps();
            if (caps.supportsTextureFormat[kTexFormatARGB4444])
                return kTexFormatARGB4444;
            if (caps.supportsTextureFormat[kTexFormatRGBA4444])
                return kTexFormatRGBA4444;
        }
        return kTexFormatARGB32;
    }

    // Copies compressed blocks level by level without decoding them. The cell position must be a
    // multiple of 4, which Insert ensures through its aligned cuts.
    void CopyBlocks(Texture2D& atlas, const Texture2D& texture, const TexturePackerNode& node)
    {
        const SharedTextureData* source = texture.GetPixelData();
        if (source == nullptr || !source->HasBuffer())
        {
            ErrorString(Format("Could not read texture data for texture '%s'. Make sure that Read/Write access is enabled in "
                               "the texture importer advanced settings\n",
                               texture.GetName())
                            .c_str());
            return;
        }
        const TextureFormat atlasFormat = atlas.GetActiveFormat();
        const TextureFormat format = texture.GetActiveFormat();
        const int bytesPerBlock = atlasFormat == kTexFormatDXT1 ? 8 : 16;
        const uint8_t* src = source->GetImageData(0);
        uint8_t* base = atlas.GetPixelData()->GetImageData(0);
        int x = (int)node.x, y = (int)node.y, nodeWidth = (int)node.width, nodeHeight = (int)node.height;
        int width = texture.GetDataWidth(), height = texture.GetDataHeight();
        int atlasWidth = atlas.GetDataWidth(), atlasHeight = atlas.GetDataHeight();
        const int levels = std::min(atlas.GetMipmapCount(), texture.GetMipmapCount());
        for (int level = 0; level < levels; ++level)
        {
            // Byte offset of the block at x, y: in a DXT1 atlas 64 wide, x = 8 and y = 16 give (4
            // * 16 + 2) * 8 = 528.
            uint8_t* destination = base + ((size_t)(y / 4) * (atlasWidth / 4) + x / 4) * bytesPerBlock;
            // Rows below y only: a cell never reaches past the atlas, the copy is clipped anyway.
            if (format == atlasFormat)
                CopyCompressedImage(format, src, width, height, destination, atlasWidth, atlasHeight - y, false);
            else if (atlasFormat == kTexFormatDXT5 && format == kTexFormatDXT1)
                WidenBlocksToOpaqueAlpha(src, width, std::min(height, atlasHeight - y), destination, atlasWidth);
            // Both pointers move on by a whole level, so this has to use the sizes of the level
            // just copied, before they are halved below.
            src += GetLevelSize(width, height, format);
            base += GetLevelSize(atlasWidth, atlasHeight, atlasFormat);
            const bool wasLargeEnough = nodeWidth >= 8 && nodeHeight >= 8;
            x /= 2;
            y /= 2;
            nodeWidth /= 2;
            nodeHeight /= 2;
            width = std::max(width / 2, 4);
            height = std::max(height / 2, 4);
            atlasWidth = std::max(atlasWidth / 2, 4);
            atlasHeight = std::max(atlasHeight / 2, 4);
            // The next level can only be copied while the cell still holds a whole block and
            // starts on a block boundary: x = 12 halves to 6, so copying ends after the first
            // level. Later levels keep the zeros PackUnique wrote.
            if (!wasLargeEnough || x % 4 != 0 || y % 4 != 0)
                break;
        }
    }

    // Fills the cell on each level that both textures have, scaling where the packed size differs
    // from the source. The scratch image is shared by all textures of one pack.
    void BlitLevels(Texture2D& atlas, Texture2D& texture, const PackedSize& size, ImageBuffer& scratch)
    {
        int x = (int)size.node->x, y = (int)size.node->y, w = size.width, h = size.height;
        int extractWidth = w, extractHeight = h;
        const int levels = std::min(atlas.GetMipmapCount(), texture.GetMipmapCount());
        for (int level = 0; level < levels; ++level)
        {
            ImageView cell = atlas.GetPixelData()->GetLevelView(0, level).GetSubImage(x, y, w, h);
            ImageView source;
            // Without a view of the level's pixels, the texture is extracted into scratch at the
            // packed size of this level; those sides are kept at 1 or more.
            if (!texture.GetWritableImage(source, 0, level))
            {
                scratch.Reformat(extractWidth, extractHeight, kTexFormatRGBA32);
                texture.ExtractImage(scratch, 2, true, 0);
                source = scratch;
            }
            const bool sameSize = source.GetWidth() == w && source.GetHeight() == h;
            // An equal size needs no filtering, so mode 0 is enough; reduced or shrunk inputs are
            // resampled with mode 2.
            cell.BlitImage(source, sameSize ? 0 : 2);
            x /= 2;
            y /= 2;
            w /= 2;
            h /= 2;
            extractWidth = std::max(extractWidth / 2, 1);
            extractHeight = std::max(extractHeight / 2, 1);
        }
    }
}

// Deletes the whole subtree, so deleting the root frees every cell; a leaf's null children are
// harmless to delete.
TexturePackerNode::~TexturePackerNode()
{
    delete left;
    delete right;
}

// Searches the tree depth first, left before right, for a free leaf that is large enough, then
// cuts that leaf down to the rectangle. A node has either no children or both, so testing left is
// enough. The rectangle sits at the cell's lower corner and the padding lies to its right and
// above.
TexturePackerNode* TexturePacker::Insert(TexturePackerNode& node, float w, float h, bool alignTo4, float padX, float padY)
{
    if (node.left != nullptr)
    {
        if (TexturePackerNode* placed = Insert(*node.left, w, h, alignTo4, padX, padY))
            return placed;
        return Insert(*node.right, w, h, alignTo4, padX, padY);
    }
    if (node.used)
        return nullptr;
    TexturePackerNode* cell = &node;
    for (;;)
    {
        bool fitsX = w <= cell->width - padX + 0.5f;
        bool fitsY = h <= cell->height - padY + 0.5f;
        // At the atlas border no neighbour follows, so the padding may shrink to what is left: a
        // 64-wide cell takes a width of 62 with padding 4, and padX becomes 2.
        if (!fitsX && (cell->edges & TexturePackerNode::kEdgeRight) != 0 && w <= cell->width)
        {
            fitsX = true;
            padX = cell->width - w;
        }
        if (!fitsY && (cell->edges & TexturePackerNode::kEdgeTop) != 0 && h <= cell->height)
        {
            fitsY = true;
            padY = cell->height - h;
        }
        // Tested before any cut, so a cell that is too small is left as it was.
        if (!fitsX || !fitsY)
            return nullptr;

        const float gx = cell->width - w, gy = cell->height - h;
        // Accepts leftovers of up to twice the padding instead of cutting off slivers. The tiny
        // constant stands for zero when there is no padding.
        const bool snug = gx <= std::max(2.0f * padX, 1e-5f) && gy <= std::max(2.0f * padY, 1e-5f);
        const bool snugBlocks = alignTo4 && gx < 4.0f && gy < 4.0f;
        // Cuts along the axis with more space left over, which keeps the bigger remainder in one
        // piece. For 32x16 in a 64x64 cell without padding, the first cut is at height 16 and
        // leaves 64x48; the second is at width 32.
        const bool horizontal = gx > gy;
        float cut = horizontal ? padX + w : padY + h;
        if (alignTo4)
            cut = (float)RoundUpTo4(cut);
        // A cut that leaves nothing beside the rectangle (block rounding) would split forever.
        const bool nothingLeft = cut >= (horizontal ? cell->width : cell->height);
        if (snug || snugBlocks || nothingLeft)
        {
            cell->used = true;
            return cell;
        }
        // Each half keeps the atlas edges it still touches. The left part loses the right edge, as
        // its sibling now lies there, and so can't give up its padding on that side.
        const uint32_t e = cell->edges;
        if (horizontal)
        {
            cell->left = new TexturePackerNode(cell->x, cell->y, cut, cell->height,
                                               e & (TexturePackerNode::kEdgeLeft | TexturePackerNode::kEdgeBottom |
                                                    TexturePackerNode::kEdgeTop));
            cell->right = new TexturePackerNode(cell->x + cut, cell->y, cell->width - cut, cell->height,
                                                e & (TexturePackerNode::kEdgeRight | TexturePackerNode::kEdgeBottom |
                                                     TexturePackerNode::kEdgeTop));
        }
        else
        {
            cell->left = new TexturePackerNode(cell->x, cell->y, cell->width, cut,
                                               e & (TexturePackerNode::kEdgeLeft | TexturePackerNode::kEdgeRight |
                                                    TexturePackerNode::kEdgeBottom));
            cell->right = new TexturePackerNode(cell->x, cell->y + cut, cell->width, cell->height - cut,
                                                e & (TexturePackerNode::kEdgeLeft | TexturePackerNode::kEdgeRight |
                                                     TexturePackerNode::kEdgeTop));
        }
        // The left part was cut to hold the rectangle, so the loop goes on there until the fit is
        // close enough.
        cell = cell->left;
    }
}

bool TexturePacker::PackUnique(Texture2D& atlas, int maxSize, int count, Texture2D* const* textures, Rectf* outRects,
                               int padding)
{
    // A power of two, so that doubling a side reaches the limit exactly and the equality tests in
    // the loop below work.
    const int limit = (int)NextPowerOfTwo((uint32_t)std::max(maxSize, 8));
    std::vector<PackedSize> sizes((size_t)count);
    bool resized = false, anyMips = false, allMips = true;
    bool allDXT1 = true, allDXT1Or5 = true, anyDXT5 = false, allFourBit = true;
    uint64_t area = 0;
    int widest = 0, tallest = 0;
    for (int i = 0; i < count; ++i)
    {
        const Texture2D& texture = *textures[i];
        PackedSize& s = sizes[i];
        s = { texture.GetDataWidth(), texture.GetDataHeight(), nullptr };
        resized |= ReduceSide(s.width, limit);
        resized |= ReduceSide(s.height, limit);
        const int format = texture.GetActiveFormat();
        allDXT1 &= format == kTexFormatDXT1;
        allDXT1Or5 &= format == kTexFormatDXT1 || format == kTexFormatDXT5;
        anyDXT5 |= format == kTexFormatDXT5;
        allFourBit &= format == kTexFormatARGB4444 || format == kTexFormatRGBA4444;
        const bool mips = texture.HasMipMap();
        anyMips |= mips;
        allMips &= mips;
        area += (uint64_t)s.width * (uint64_t)s.height;
        widest = std::max(widest, s.width);
        tallest = std::max(tallest, s.height);
    }
    int blockMode = allDXT1 ? kBlocksDXT1 : (allDXT1Or5 && anyDXT5 ? kBlocksDXT5 : kBlocksNone);
    // Block copies can't scale, and ApplyAtlas does not rebuild mipmaps for block formats, so
    // reduced inputs or a mix of textures with and without mipmaps must be blitted.
    if (resized || (anyMips && !allMips))
        blockMode = kBlocksNone;

    // Starts near a square of the total area, but no narrower or lower than the largest input.
    // Four 100x100 inputs cover 40000 pixels: the root 200 gives a width of 256, and 40000 / 256 =
    // 156 a height of 256. Padding is not counted; the loop grows the atlas if needed.
    uint32_t atlasWidth = std::min((uint32_t)limit, NextPowerOfTwo((uint32_t)std::max(widest, (int)sqrt((double)area))));
    uint32_t atlasHeight = std::min((uint32_t)limit, NextPowerOfTwo((uint32_t)std::max<uint64_t>(tallest, area / atlasWidth)));

    std::vector<int> order((size_t)count);
    TexturePackerNode* root = nullptr;
    int shrinkRounds = 0;
    for (;;)
    {
        bool placed = false;
        for (int mode = 0; mode < 3 && !placed; ++mode)
        {
            // Each attempt needs an empty tree. Deleting the old one invalidates the nodes in
            // sizes, which are reliable again only when InsertAll has placed everything.
            delete root;
            root = new TexturePackerNode(0, 0, (float)atlasWidth, (float)atlasHeight, TexturePackerNode::kEdgeAll);
            for (int i = 0; i < count; ++i)
                order[i] = i;
            SortOrder(order, sizes, mode);
            placed = InsertAll(*root, sizes, order, blockMode != kBlocksNone, padding);
        }
        if (placed)
            break;
        if (atlasWidth == (uint32_t)limit && atlasHeight == (uint32_t)limit)
        {
            if (++shrinkRounds > kMaxShrinkRounds)
            {
                delete root;
                return false;
            }
            // Both sides shrink together, 100x40 to 75x30, unless one is below 5. The atlas stays
            // at its maximum while this repeats.
            for (PackedSize& s : sizes)
                if (s.width >= 5 && s.height >= 5)
                {
                    s.width = s.width * 3 / 4;
                    s.height = s.height * 3 / 4;
                }
            // Scaled inputs can't be copied as blocks any more, so alignment to 4 is dropped as
            // well.
            blockMode = kBlocksNone;
        }
        else if (atlasWidth == (uint32_t)limit)
            atlasHeight *= 2;
        else if (atlasHeight == (uint32_t)limit || atlasWidth < atlasHeight)
            atlasWidth *= 2;
        else
            atlasHeight *= 2;
    }

    // Chosen only now because shrinking may have turned block mode off. The atlas is untouched
    // until a layout has been found.
    const int format = ChooseAtlasFormat(blockMode, allFourBit);
    if (!atlas.InitTexture((int)atlasWidth, (int)atlasHeight, format, anyMips ? (uint32_t)Texture2D::kMipChain : 0u, 1, -1, 0))
    {
        ErrorString("Unable to init atlas texture");
        delete root;
        return false;
    }
    const float aw = (float)atlasWidth, ah = (float)atlasHeight;
    for (int i = 0; i < count; ++i)
    {
        const PackedSize& s = sizes[i];
        const float x = s.node->x, y = s.node->y;
        // The size is the difference of the two normalised edges and excludes padding: 32 pixels
        // at x = 64 in a 256-wide atlas give 0.375 - 0.25 = 0.125.
        outRects[i] = Rectf(x / aw, y / ah, (s.width + x) / aw - x / aw, (s.height + y) / ah - y / ah);
    }

    atlas.MakeDataUnique();
    SharedTextureData* data = atlas.GetPixelData();
    // Clears padding, unused cells and the levels that the copies below don't reach.
    memset(data->GetData(), 0, data->GetDataSize());

    ImageBuffer scratch;
    for (int index : order)
    {
        if (blockMode != kBlocksNone)
            CopyBlocks(atlas, *textures[index], *sizes[index].node);
        else
            BlitLevels(atlas, *textures[index], sizes[index], scratch);
    }
    // Not earlier: both copy paths read cell positions through the nodes.
    delete root;
    return true;
}

bool TexturePacker::PackTextures(Texture2D& atlas, int maxSize, int count, Texture2D* const* textures, Rectf* outRects,
                                 int padding, bool apply, bool makeNoLongerReadable)
{
    maxSize = std::min(maxSize, GetGraphicsCaps().maxTextureSize);
    std::vector<Texture2D*> unique;
    // -1 marks a null input. The others hold the index of their texture in unique: a, b, a gives
    // 0, 1, 0.
    std::vector<int> uniqueIndex((size_t)std::max(count, 0), -1);
    for (int i = 0; i < count; ++i)
    {
        if (textures[i] == nullptr)
        {
            // Written before packing is tried, so a null input has its empty rectangle whatever
            // the outcome.
            outRects[i] = Rectf(0, 0, 0, 0);
            continue;
        }
        const auto found = std::find(unique.begin(), unique.end(), textures[i]);
        // For a new texture this is the current size of unique, the index it is about to get. It
        // must be taken before push_back, which can invalidate the iterator.
        uniqueIndex[i] = (int)(found - unique.begin());
        if (found == unique.end())
            unique.push_back(textures[i]);
    }
    // With no usable input the atlas keeps its size and content, yet apply still runs and the
    // result is true.
    if (!unique.empty())
    {
        std::vector<Rectf> uniqueRects(unique.size());
        if (!PackUnique(atlas, maxSize, (int)unique.size(), unique.data(), uniqueRects.data(), padding))
            return false;
        for (int i = 0; i < count; ++i)
            if (uniqueIndex[i] >= 0)
                outRects[i] = uniqueRects[uniqueIndex[i]];
    }
    if (apply)
        ApplyAtlas(atlas, makeNoLongerReadable);
    return true;
}

void TexturePacker::ApplyAtlas(Texture2D& atlas, bool makeNoLongerReadable)
{
    // Block atlases keep the levels CopyBlocks put there. The rebuild comes before readability is
    // given up, as it works on the atlas's pixels.
    if (!IsBlockCompressed(atlas.GetActiveFormat()))
        atlas.RebuildMipMap();
    if (makeNoLongerReadable)
        atlas.MarkNoLongerReadable();
    atlas.AwakeAfterLoad(0);
}
