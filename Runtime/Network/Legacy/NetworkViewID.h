#pragma once
// [SECTION] NetworkViewID and the view-ID allocator of the legacy network layer.
// A view ID is (level prefix, ID, type): type 0 IDs are handed out at run time in batches
// (batch k holds k * size to k * size + size - 1), type 1 IDs are stored with a scene and
// carry the scene's level prefix. The server keeps which player owns each batch; a client
// keeps the batches it owns. Main thread.

#include <stdint.h>

#include <string>
#include <vector>


struct NetworkViewID
{
    enum Type : uint32_t
    {
        kAllocated = 0,
        kScene = 1,
    };

    uint32_t levelPrefix = 0;
    uint32_t id = 0;
    uint32_t type = kAllocated;

    bool operator==(const NetworkViewID& other) const
    {
        return levelPrefix == other.levelPrefix && id == other.id && type == other.type;
    }
    bool operator!=(const NetworkViewID& other) const { return !(*this == other); }

    // "SceneID: %u Level Prefix: %u" for scene IDs, "AllocatedID: %u" otherwise.
    std::string ToString() const;

    // Stored without the level prefix.
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "NetworkViewID"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "m_ID");
        transfer.Transfer(type, "m_Type");
    }
};

class NetworkViewIDAllocator
{
public:
    enum
    {
        kDefaultBatchSize = 50,
        kDefaultMinimumViewIDs = 100,
    };

    struct Range
    {
        uint32_t start;
        uint32_t count;
    };

    NetworkViewIDAllocator() { Reset(kDefaultBatchSize, kDefaultMinimumViewIDs, 0, -1); }

    // Forgets every batch and free range.
    void Reset(uint32_t batchSize, uint32_t minimumViewIDs, int32_t serverPlayer, int32_t ownPlayer);
    // A batch this peer owns: its IDs become free ranges.
    void AddBatch(uint32_t index);
    // Server: a new batch owned by player; its index.
    uint32_t NewBatchFor(int32_t player);
    // The player owning an ID: scene IDs belong to the server; -1 beyond the owner table.
    int32_t FindOwner(const NetworkViewID& viewID) const;

    uint32_t GetBatchSize() const { return m_BatchSize; }
    uint32_t GetMinimumViewIDs() const { return m_MinimumViewIDs; }
    // Batches a new client gets: (minimum - 1) / size + 1.
    uint32_t GetInitialBatchCount() const { return (m_MinimumViewIDs - 1) / m_BatchSize + 1; }
    const std::vector<uint32_t>& GetOwnBatches() const { return m_OwnBatches; }
    const std::vector<Range>& GetFreeRanges() const { return m_FreeRanges; }

private:
    uint32_t m_BatchSize = kDefaultBatchSize;
    uint32_t m_MinimumViewIDs = kDefaultMinimumViewIDs;
    int32_t m_ServerPlayer = 0;
    int32_t m_OwnPlayer = -1;
    std::vector<uint32_t> m_OwnBatches;
    std::vector<Range> m_FreeRanges;
    std::vector<int32_t> m_BatchOwners;
};
