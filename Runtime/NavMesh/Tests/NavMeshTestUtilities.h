#pragma once
// What the tile store's tests share: a store that keeps the tile bytes it was given alive
// for as long as it lives, and small readers of links and tile fields.

#include <string.h>

#include <memory>
#include <vector>

#include "Runtime/NavMesh/Store/NavMesh.h"
#include "Runtime/NavMesh/Tests/Support/NavTileBuilder.h"

namespace navmesh_test_utilities
{
    struct LinkView
    {
        PolygonRef target;
        int edge;
        int side;
        int rangeMin;
        int rangeMax;
    };

    class TestStore
    {
    public:
        // Declared first, destroyed last: the store reads the bytes until it goes.
        std::vector<std::unique_ptr<std::vector<uint8_t>>> bytes;
        NavMesh store;

        int32_t AddSurface(float tileWidth, int32_t agentTypeID = 0, const Vector3f& position = Vector3f(0, 0, 0),
                           const Quaternionf& rotation = Quaternionf::identity)
        {
            return store.AddSurface(4, navtest::SettingsForTileWidth(tileWidth, agentTypeID), position, rotation);
        }

        // The store's status; ref is the tile's reference on success.
        NavMeshStatus AddBytes(int32_t surface, std::vector<uint8_t> data, PolygonRef* ref = nullptr)
        {
            bytes.push_back(std::make_unique<std::vector<uint8_t>>(std::move(data)));
            std::vector<uint8_t>& kept = *bytes.back();
            return store.AddTile(kept.data(), int32_t(kept.size()), 0, surface, ref);
        }

        // The tile's reference, 0 when it was refused.
        PolygonRef Add(int32_t surface, const navtest::NavTileDescription& tile)
        {
            PolygonRef ref = 0;
            return NavMeshStatusFailed(AddBytes(surface, navtest::WriteNavTile(tile), &ref)) ? 0 : ref;
        }

        // A polygon's (or connection's) links in list order.
        std::vector<LinkView> Links(PolygonRef ref) const
        {
            std::vector<LinkView> out;
            for (const PolyLink* link = store.GetFirstLink(ref); link != nullptr; link = store.GetLink(link->next))
                out.push_back(LinkView{link->target, link->edge, link->side, link->rangeMin, link->rangeMax});
            return out;
        }

        // The links of a polygon that lead into another tile.
        std::vector<LinkView> LinksOutOfTile(PolygonRef ref) const
        {
            std::vector<LinkView> out;
            for (const LinkView& link : Links(ref))
                if (!IsOffMeshConnectionRef(link.target) && !PolygonRefsShareTile(link.target, ref))
                    out.push_back(link);
            return out;
        }
    };

    // Header fields of tile bytes, by offset.
    template<class T>
    void PutAt(std::vector<uint8_t>& bytes, size_t offset, T value)
    {
        memcpy(bytes.data() + offset, &value, sizeof(T));
    }

    template<class T>
    T GetAt(const std::vector<uint8_t>& bytes, size_t offset)
    {
        T value;
        memcpy(&value, bytes.data() + offset, sizeof(T));
        return value;
    }

    inline NavMeshHeader HeaderOf(const std::vector<uint8_t>& bytes)
    {
        return GetAt<NavMeshHeader>(bytes, 0);
    }

    inline NavMeshTileLayout LayoutOf(const std::vector<uint8_t>& bytes)
    {
        NavMeshTileLayout layout{};
        ComputeNavMeshTileLayout(HeaderOf(bytes), layout);
        return layout;
    }
}
