#pragma once
// Remapping an ordered map keyed by references: every key goes through the remapping
// transfer under keyName, in map order, and an entry whose key changed is re-inserted under
// its new key. True when any entry moved.
#include <utility>
#include <vector>

template<class TransferFunction, class Map>
bool RemapMapKeys(TransferFunction& transfer, Map& map, const char* keyName)
{
    std::vector<std::pair<typename Map::key_type, typename Map::mapped_type>> moved;
    for (auto it = map.begin(); it != map.end();)
    {
        typename Map::key_type reference = it->first;
        transfer.Transfer(reference, keyName);
        if (reference != it->first)
        {
            moved.emplace_back(reference, std::move(it->second));
            it = map.erase(it);
        }
        else
            ++it;
    }
    for (auto& entry : moved)
        map.emplace(entry.first, std::move(entry.second));
    return !moved.empty();
}
