#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"

#include "Runtime/Objects/BaseObjects/ClassList.h"

MORVA_ADD_CLASS_ROW(ManagerTestTexture2D, "", 901700, 28, false);  // Texture2D
MORVA_ADD_CLASS_ROW(ManagerTestFont, "", 901701, 128, false);      // Font
MORVA_ADD_CLASS_ROW(ManagerTestMaterial, "", 901702, 21, false);   // Material
MORVA_ADD_CLASS_ROW(ManagerTestScript, "", 901703, 115, false);    // ManagedScript
MORVA_ADD_CLASS_ROW(ManagerTestAsset, "", 901704, 130, false);     // NamedObject

std::vector<InstanceID>& managertest::AwakeOrder()
{
    static std::vector<InstanceID> s_Order;
    return s_Order;
}

void ManagerTestAsset::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    managertest::AwakeOrder().push_back(GetInstanceID());
}

void ManagerTestScript::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    managertest::AwakeOrder().push_back(GetInstanceID());
}
