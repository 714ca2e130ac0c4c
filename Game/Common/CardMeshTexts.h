#pragma once
// The error texts of the card mesh.

namespace game::card_mesh_texts
{
    inline constexpr const char* kNoAtlasForCard = "CardMesh.SetCard: no card atlas";
    inline constexpr const char* kNoMesh = "CardMesh.SetCell: the card has no mesh";
    inline constexpr const char* kNoAtlas = "CardMesh.SetCell: no card atlas";
    inline constexpr const char* kRefreshWithoutMesh = "CardMesh.Refresh: the card has no mesh";
}
