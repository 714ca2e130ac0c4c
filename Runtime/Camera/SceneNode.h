#pragma once
// [SECTION] SceneNode: one renderer's record in the renderer scene and in the lists of
// draw-once renderers. Culling jobs read these arrays; nothing else of a renderer is
// touched while they run.
//
//   offset  0  BaseRenderer*        the renderer's render-side part (null: an empty slot)
//           8  int32 layer          the renderer's layer when it was added
//          12  int32 occlusion      index of its occlusion object, -1 none
//          16  uint16 LOD manager   index of the LOD group manager (0 the scene's)
//          18  uint8 LOD level mask levels of its group that list the renderer
//          19  uint8                0
//          20  uint32 flags         SceneNodeFlagBits (RenderingConstants.h)

#include <stddef.h>
#include <stdint.h>

class BaseRenderer;

struct SceneNode
{
    BaseRenderer* renderer;
    int32_t layer;
    int32_t occlusionIndex;
    uint16_t lodManagerIndex;
    uint8_t lodLevelMask;
    uint8_t reserved;
    uint32_t flags;
};
static_assert(sizeof(SceneNode) == 24 && offsetof(SceneNode, layer) == 8 && offsetof(SceneNode, occlusionIndex) == 12 &&
              offsetof(SceneNode, lodManagerIndex) == 16 && offsetof(SceneNode, lodLevelMask) == 18 &&
              offsetof(SceneNode, flags) == 20);
