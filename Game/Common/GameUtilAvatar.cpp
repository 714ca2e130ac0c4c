// GameUtil's avatar helpers: the asset names of the parts.
#include "Game/Common/GameUtil.h"

#include "Platform/ClassLibrary/String.h"

namespace game
{
    namespace
    {
        using StringRef = GameUtil::StringRef;
        StringRef Text(const char* utf8) { return StringRef(QuoraxStringNew(utf8)); }

        struct PartNames
        {
            int32_t id;
            const char* mesh;
            const char* material;
        };
        // The parts of slots 2, 3, 12 and 13 by id.
        constexpr PartNames kSlot2[] = {
            { 1, "hair_a", "hair_a_1" }, { 2, "hair_a", "hair_a_2" }, { 3, "hair_b", "hair_b_3" }, { -1, "hair_b", "hair_b_0" },
        };
        constexpr PartNames kSlot3[] = {
            { 1, "legs_1", "legs_1" }, { 2, "legs_2", "legs_2" }, { 3, "legs_3", "legs_3" }, { 4, "legs_4", "legs_4" },
            { 5, "legs_5", "legs_5" }, { 6, "legs_6", "legs_6" }, { -1, "legs_0", "legs_0" },
        };
        constexpr PartNames kSlot12[] = {
            { 1, "hair_c", "hair_c_1" }, { 2, "hair_c", "hair_c_2" }, { 3, "hair_c", "hair_c_3" }, { -1, "hair_c", "hair_c_0" },
            { 4, "hair_d", "hair_d_4" }, { 5, "hair_d", "hair_d_5" }, { 6, "hair_d", "hair_d_6" },
        };
        constexpr PartNames kSlot13[] = {
            { 1, "legs_b1", "legs_b1" }, { 2, "legs_b2", "legs_b2" }, { 3, "legs_b3", "legs_b3" }, { 4, "legs_b4", "legs_b4" },
            { -1, "legs_b0", "legs_b0" },
        };

        template<size_t N>
        void FromTable(const PartNames (&table)[N], int32_t id, StringRef& mesh, StringRef& material)
        {
            for (const PartNames& p : table)
            {
                if (p.id == id)
                {
                    mesh = Text(p.mesh);
                    material = Text(p.material);
                    return;
                }
            }
        }
    }

    void GameUtil::PartAssetNames(int32_t slot, StringRef& mesh, StringRef& material, int32_t id)
    {
        switch (slot)
        {
            case 1:
            {
                const Ref<System::Object> n = Box(id == -1 ? 8 : id);
                mesh = System::String::Format(Text(kBodyMeshFormat), n);
                material = System::String::Format(Text(kBodyMaterialFormat), n);
                break;
            }
            case 11:
            {
                if (id == -1)
                {
                    mesh = Text(kSecondBodyMesh);
                    material = Text(kSecondBodyMaterial);
                    break;
                }
                const Ref<System::Object> n = Box(id == 8 ? 9 : id);
                mesh = System::String::Format(Text(kSecondBodyMeshFormat), n);
                material = System::String::Format(Text(kSecondBodyMaterialFormat), n);
                break;
            }
            case 2: FromTable(kSlot2, id, mesh, material); break;
            case 3: FromTable(kSlot3, id, mesh, material); break;
            case 12: FromTable(kSlot12, id, mesh, material); break;
            case 13: FromTable(kSlot13, id, mesh, material); break;
            default: break;
        }
    }
}
