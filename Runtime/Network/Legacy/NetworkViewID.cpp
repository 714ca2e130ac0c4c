// View IDs' text form and the batch allocator.
#include "Runtime/Network/Legacy/NetworkViewID.h"

#include <stdio.h>

#include <algorithm>

std::string NetworkViewID::ToString() const
{
    char text[64];
    if (type == kScene)
        snprintf(text, sizeof(text), "SceneID: %u Level Prefix: %u", id, levelPrefix);
    else
        snprintf(text, sizeof(text), "AllocatedID: %u", id);
    return text;
}

void NetworkViewIDAllocator::Reset(uint32_t batchSize, uint32_t minimumViewIDs, int32_t serverPlayer,
                                   int32_t ownPlayer)
{
    // FindOwner and GetInitialBatchCount divide by the batch size, so a zero falls back to the
    // default here.
    m_BatchSize = batchSize ? batchSize : (uint32_t)kDefaultBatchSize;
    // At least 1, because GetInitialBatchCount subtracts one in unsigned arithmetic. With 100 IDs
    // in batches of 50 it gives 99 / 50 + 1 = 2 batches.
    m_MinimumViewIDs = minimumViewIDs ? minimumViewIDs : 1;
    m_ServerPlayer = serverPlayer;
    m_OwnPlayer = ownPlayer;
    m_OwnBatches.clear();
    m_FreeRanges.clear();
    m_BatchOwners.clear();
}

void NetworkViewIDAllocator::AddBatch(uint32_t index)
{
    m_OwnBatches.push_back(index);
    m_FreeRanges.push_back(Range{index * m_BatchSize, m_BatchSize});
}

uint32_t NetworkViewIDAllocator::NewBatchFor(int32_t player)
{
    // The batch's index is its position in this table, so entries must stay in place for
    // FindOwner.
    m_BatchOwners.push_back(player);
    return (uint32_t)(m_BatchOwners.size() - 1);
}

int32_t NetworkViewIDAllocator::FindOwner(const NetworkViewID& viewID) const
{
    if (viewID.type == NetworkViewID::kScene)
        return m_ServerPlayer;
    uint32_t batch = viewID.id / m_BatchSize;
    // Without own batches the owner table decides: with batches of 50, ID 120 lies in batch 2.
    // With own batches, an ID outside them counts as the server's.
    if (m_OwnBatches.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    return std::find(m_OwnBatches.begin(), m_OwnBatches.end(), batch) != m_OwnBatches.end() ? m_OwnPlayer
                                                                                            : m_ServerPlayer;
}
