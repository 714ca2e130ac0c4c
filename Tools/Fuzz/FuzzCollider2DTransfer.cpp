// The 2D colliders' stored forms: bytes through the binary, byte-swapped and converting
// readers of each collider class into a collider on a live game object (under a rigidbody
// or on the ground), then its consistency check, its awake and one world step: whatever
// the data, no fault and nothing the physics library asserts on.
//
// Input: byte class (box, circle, capsule, edge, polygon, composite), byte reader (binary,
// swapped, converting by the class's own tree; bit 2: under a rigidbody; bit 3: a second
// collider to touch), byte awake mode, then the object's data (the game object reference
// is not read).
//
// Each input leaves nothing alive; what one input may build is bounded instead. The guard-page
// heap gives every live allocation two of the process's 65,530 mappings, and libFuzzer's own
// records of its corpus live there too, so an auto-tiled box or polygon laying its outline
// over up to nine slices of 16,383 tiles each (a piece per tile and outline point) would
// exhaust them on its own. Colliders beyond kFuzzColliderMaxPieces are read and checked, not
// woken.
#include <math.h>
#include <string.h>

#include <box2d/b2_world.h>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Mesh/SpriteTilingMesh.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Physics2D/Colliders/BoxCollider2D.h"
#include "Runtime/Physics2D/Colliders/CapsuleCollider2D.h"
#include "Runtime/Physics2D/Colliders/CircleCollider2D.h"
#include "Runtime/Physics2D/Colliders/CompositeCollider2D.h"
#include "Runtime/Physics2D/Colliders/EdgeCollider2D.h"
#include "Runtime/Physics2D/Colliders/PolygonCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    constexpr size_t kFuzzColliderMaxPieces = 4096;

    // The tiles an auto-tiled collider's outline is laid over, as the outline counts them:
    // every slice once, a tiled one per tile, none for a slice of more tiles than the
    // renderer's mesh holds.
    size_t TileCount(const ColliderTilingExtension& tiling)
    {
        if (!tiling.IsTiling())
            return 1;
        const SpriteTilingProperties& p = tiling.GetTilingSnapshot();
        TilingSlice slices[SpriteTilingMesh::kMaxSlices];
        int count = 0;
        SpriteTilingMesh::ComputeSlices(p.border, Vector2f(0.0f, 0.0f), p.drawSize, p.spriteSize, slices, count);
        size_t tiles = 0;
        for (int i = 0; i < count; ++i)
        {
            if (p.drawMode != kSpriteDrawModeTiled)
            {
                ++tiles;
                continue;
            }
            const Vector2f n = SpriteTilingMesh::TileCounts(slices[i], p.threshold, p.adaptive, false);
            const float cells = ceilf(n.x) * ceilf(n.y);
            if (cells <= (float)(SpriteTilingMesh::kMaxVertices / 4))
                tiles += (size_t)cells;
        }
        return tiles;
    }

    // At most a piece per tile and outline point.
    bool WithinBounds(Collider2D& collider, const TypeRecord* type)
    {
        if (type == TypeOf<BoxCollider2D>())
            return TileCount(static_cast<BoxCollider2D&>(collider)) <= kFuzzColliderMaxPieces;
        if (type != TypeOf<PolygonCollider2D>())
            return true;
        const PolygonCollider2D& polygon = static_cast<PolygonCollider2D&>(collider);
        size_t points = 0;
        for (size_t i = 0; i < polygon.GetPoints().GetPathCount(); ++i)
            points += polygon.GetPoints().GetPath(i).size();
        return TileCount(polygon) * (points > 0 ? points : 1) <= kFuzzColliderMaxPieces;
    }

    const TypeRecord* ColliderType(uint8_t selector)
    {
        switch (selector % 6)
        {
        case 0: return TypeOf<BoxCollider2D>();
        case 1: return TypeOf<CircleCollider2D>();
        case 2: return TypeOf<CapsuleCollider2D>();
        case 3: return TypeOf<EdgeCollider2D>();
        case 4: return TypeOf<PolygonCollider2D>();
        default: return TypeOf<CompositeCollider2D>();
        }
    }

    GameObject* MakeObject(const char* name, GameObject* parent)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        if (parent != nullptr)
            go->QueryTransform()->SetParent(parent->QueryTransform(), false);
        return go;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    // The sprite tiling of auto-tiled colliders runs as a job.
    InitializeJobSystem(1);
    InitializePhysics2DModule();
    Physics2DSettings* settings = static_cast<Physics2DSettings*>(
        Object::CreateInstanceOfType(TypeOf<Physics2DSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    settings->AwakeAfterLoad(0);
    SetGameManager(kPhysics2DSettingsSlot, settings);
    g_IsWorldPlayingThisFrame = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const TypeRecord* type = ColliderType(input.Byte());
    const uint8_t reader = input.Byte();
    const int awakeMode = input.Byte() & 31;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_without_fill(input.Left(), true);
    if (input.Left() != 0)
        memcpy(bytes.data(), input.Rest(), input.Left());

    GameObject* root = MakeObject("Root", nullptr);
    if ((reader & 4) != 0)
        AddComponent(*root, TypeOf<Rigidbody2D>());
    GameObject* holder = MakeObject("Collider", root);
    Collider2D* collider = static_cast<Collider2D*>(AddComponent(*holder, type));
    GameObject* other = nullptr;
    if ((reader & 8) != 0)
    {
        other = MakeObject("Other", nullptr);
        AddComponent(*other, TypeOf<CircleCollider2D>());
    }

    if (collider != nullptr)
    {
        switch (reader % 3)
        {
        case 0: ReadObjectFromMemory(*collider, bytes, kSkipGameObjectReference); break;
        case 1: ReadObjectFromMemory(*collider, bytes, kSkipGameObjectReference, nullptr, true); break;
        default:
        {
            // The class's own tree: the read checks every field against the data.
            TypeTree tree;
            GenerateTypeTree(*collider, tree);
            MemoryCacheReader cacher(bytes);
            ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kSkipGameObjectReference,
                                            kMemTempAlloc);
            collider->TransferConvertingRead(transfer);
            transfer.End();
            break;
        }
        }
        collider->CheckConsistency();
        if (WithinBounds(*collider, type))
            collider->AwakeAfterLoad(awakeMode);
    }
    // A library step of its own (no time manager runs here), then the manager's step with
    // its write-back and contact callbacks.
    if (Physics2DState* state = Physics2DState::Get())
        state->GetWorld()->Step(0.02f, 8, 3);
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->Simulate();
    // Everything made here goes; the world is left with its ground body.
    if (other != nullptr)
        DestroyObjectImmediate(other);
    DestroyObjectImmediate(root);
    fuzz::ReleaseFreedShadow();
    return 0;
}
