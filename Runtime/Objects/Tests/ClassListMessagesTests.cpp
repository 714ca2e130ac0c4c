// The engine's messages as the class list executable links them (no test messages): every
// descriptor of the catalogue with its final index, options, parameter type and script
// parameter type name, checked as one table.
#include <gtest/gtest.h>

#include <string.h>

#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/TypeRecord.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"

// Holds the expected state of the engine's message descriptors in one constant table and compares
// the live descriptors with it. Both tests first number the messages through a temporary handler,
// because the lookup by index and the index checks rely on that numbering. The first test then
// walks the table and compares the descriptor found at each index with its row, resolving
// parameter types through the type registry. The second looks at the numbering from the other
// side: it scans the descriptors and checks that the supported ones take the front of the index
// range. The registry must already hold the built-in types when the tests run.
class Object;

namespace class_list_messages_tests
{

namespace
{
    // Within the table, the supported messages come first (0 to 11) and the others follow (12 to
    // 65), and both groups are sorted by name. A new message therefore shifts the index of those
    // behind it in its group, and a new supported one also shifts the whole second group.
    struct MessageRow
    {
        // The test looks the descriptor up by this value and not by the row's position, so a row
        // with a wrong index is compared with another message and fails on the name.
        int index;
        const char* name;
        // A set of bits, compared as a whole number. The bit with value 8 is the one
        // kMessageSupported tests: 13 is 8 + 5 and has it, while 5 and 1 do not.
        int options;
        const char* parameterType;  // a registered type's name; null: none
        // Set only in rows whose parameter type is "int", where it names the type that scripts see
        // in place of the plain number; null in the other rows.
        const char* scriptParameterTypeName;
    };

    // "[UNREGISTERED]" is the sprite-tiling property record, which is never registered.
    const MessageRow kMessages[] = {
        {0, "OnAnimatorIK", 13, "int", nullptr},
        {1, "OnAnimatorMove", 13, nullptr, nullptr},
        {2, "OnCollisionEnter", 9, "Collision", nullptr},
        {3, "OnCollisionEnter2D", 9, "Collision2D", nullptr},
        {4, "OnCollisionExit", 9, "Collision", nullptr},
        {5, "OnCollisionExit2D", 9, "Collision2D", nullptr},
        {6, "OnCollisionStay", 9, "Collision", nullptr},
        {7, "OnCollisionStay2D", 9, "Collision2D", nullptr},
        {8, "OnDidVelocityChange", 12, "Vector3f", nullptr},
        {9, "OnTransformChanged", 8, "int", nullptr},
        {10, "OnTriggerStay", 9, "Collider", nullptr},
        {11, "OnWillRenderObject", 13, nullptr, nullptr},
        {12, "ForceRecreateCollider", 0, nullptr, nullptr},
        {13, "OnAnimatorMoveBuiltin", 0, "RootMotionData", nullptr},
        {14, "OnApplicationFocus", 1, "bool", nullptr},
        {15, "OnApplicationPause", 1, "bool", nullptr},
        {16, "OnApplicationQuit", 1, nullptr, nullptr},
        {17, "OnBecameInvisible", 1, nullptr, nullptr},
        {18, "OnBecameVisible", 1, nullptr, nullptr},
        {19, "OnBeforeTransformParentChanged", 1, nullptr, nullptr},
        {20, "OnCanvasGroupChanged", 1, nullptr, nullptr},
        {21, "OnCanvasHierarchyChanged", 1, nullptr, nullptr},
        {22, "OnCompositeColliderAdded", 0, "CompositeCollider2D", nullptr},
        {23, "OnCompositeColliderRemoved", 0, "CompositeCollider2D", nullptr},
        {24, "OnConnectedToServer", 1, nullptr, nullptr},
        {25, "OnControllerColliderHit", 1, "ManagedObject", nullptr},
        {26, "OnDidAddComponent", 0, "Component", nullptr},
        {27, "OnDidDeleteMotion", 0, nullptr, nullptr},
        {28, "OnDidModifyAnimatorController", 0, nullptr, nullptr},
        {29, "OnDidModifyAvatar", 0, nullptr, nullptr},
        {30, "OnDidModifyMesh", 0, nullptr, nullptr},
        {31, "OnDidModifyMeshBounds", 0, nullptr, nullptr},
        {32, "OnDidModifyMeshDelete", 0, "Mesh", nullptr},
        {33, "OnDidModifyMotion", 0, nullptr, nullptr},
        {34, "OnDidModifyOverrideClip", 0, nullptr, nullptr},
        {35, "OnDidRemoveComponent", 0, "Component", nullptr},
        {36, "OnDisconnectedFromMasterServer", 1, "int", "NetworkDisconnection"},
        {37, "OnDisconnectedFromServer", 1, "int", "NetworkDisconnection"},
        {38, "OnFailedToConnect", 1, "int", "NetworkConnectionError"},
        {39, "OnFailedToConnectToMasterServer", 1, "int", "NetworkConnectionError"},
        {40, "OnJointBreak", 1, "float", nullptr},
        {41, "OnJointBreak2D", 1, "Joint2D", nullptr},
        {42, "OnLayersChanged", 0, nullptr, nullptr},
        {43, "OnLevelWasLoaded", 1, "int", nullptr},
        {44, "OnMasterServerEvent", 1, "int", "MasterServerEvent"},
        {45, "OnMeshFilterChanged", 0, nullptr, nullptr},
        {46, "OnParticleCollision", 1, "GameObject", nullptr},
        {47, "OnParticleTrigger", 1, nullptr, nullptr},
        {48, "OnPlayerConnected", 1, "int", "NetworkPlayer"},
        {49, "OnPlayerDisconnected", 1, "int", "NetworkPlayer"},
        {50, "OnPostRender", 5, nullptr, nullptr},
        {51, "OnPreCull", 5, nullptr, nullptr},
        {52, "OnPreRender", 5, nullptr, nullptr},
        {53, "OnRectTransformDimensionsChange", 1, nullptr, nullptr},
        {54, "OnRectTransformRemoved", 1, nullptr, nullptr},
        {55, "OnServerInitialized", 1, "int", "NetworkPlayer"},
        {56, "OnSetPolygon2D", 0, "Polygon2D", nullptr},
        {57, "OnSpriteTilingPropertyChange", 0, "[UNREGISTERED]", nullptr},
        {58, "OnTerrainChanged", 1, "int", "TerrainChangedFlags"},
        {59, "OnTransformChildrenChanged", 1, nullptr, nullptr},
        {60, "OnTransformParentChanged", 1, nullptr, nullptr},
        {61, "OnTriggerEnter", 1, "Collider", nullptr},
        {62, "OnTriggerEnter2D", 1, "Collider2D", nullptr},
        {63, "OnTriggerExit", 1, "Collider", nullptr},
        {64, "OnTriggerExit2D", 1, "Collider2D", nullptr},
        {65, "OnTriggerStay2D", 1, "Collider2D", nullptr},
    };

    // Numbers the messages as engine start does; numbering is idempotent, so it does not
    // matter whether the executable's start-up numbered them already.
    void NumberMessages()
    {
        // The handler may go out of scope right away: the tests read the indices from the message
        // descriptors, not from the handler. TypeOf needs no more than the forward declaration of
        // Object above.
        MessageHandler handler;
        handler.Initialize(GetTypeRegistry(), *::TypeOf<Object>());
    }
}

TEST(ClassListMessages, EveryMessageHasTheIndexOptionsAndParameterOfTheTable)
{
    NumberMessages();
    const EngineMessageList& messages = GetEngineMessages();
    // Comparing the sizes first catches a message that has no row, which the loop over the rows
    // would never visit.
    ASSERT_EQ(messages.size(), sizeof(kMessages) / sizeof(kMessages[0]));
    ASSERT_EQ(messages.size(), (size_t)kEngineMessageCount);

    for (const MessageRow& row : kMessages)
    {
        SCOPED_TRACE(row.name);
        const EngineMessage* message = GetEngineMessageByIndex(row.index);
        // An ASSERT leaves the whole test, not just this round of the loop, so after a null
        // descriptor the remaining rows go unchecked. The EXPECT checks below let the loop go on.
        ASSERT_NE(message, nullptr);
        EXPECT_STREQ(message->name, row.name);
        EXPECT_EQ(message->index, row.index);
        EXPECT_EQ(message->options, row.options);
        if (row.scriptParameterTypeName == nullptr)
        {
            // No name has to be a null pointer; an empty string would fail here.
            EXPECT_EQ(message->scriptParameterTypeName, nullptr);
        }
        else
        {
            EXPECT_STREQ(message->scriptParameterTypeName, row.scriptParameterTypeName);
        }

        // The null case has to come first, since strcmp below must not be given a null pointer.
        if (row.parameterType == nullptr)
        {
            EXPECT_EQ(message->parameterType, nullptr);
        }
        else if (strcmp(row.parameterType, "[UNREGISTERED]") == 0)
        {
            // A lookup by name cannot find a type that was never registered, so the record is
            // compared with the one its own accessor returns. Such a record has no runtime type
            // index either.
            ASSERT_EQ(message->parameterType, GetSpriteTilingPropertyType());
            EXPECT_STREQ(message->parameterType->className, "[UNREGISTERED]");
            EXPECT_FALSE(message->parameterType->HasRuntimeTypeIndex());
        }
        else
        {
            const TypeRecord* registered = GetTypeRegistry().FindTypeByName(row.parameterType);
            ASSERT_NE(registered, nullptr) << row.parameterType;
            // Compares addresses: the descriptor must point to the very record the registry holds,
            // not to another one with the same name.
            EXPECT_EQ(message->parameterType, registered) << row.parameterType;
        }
    }
}

TEST(ClassListMessages, TwelveSupportedMessagesHoldTheLowestIndices)
{
    NumberMessages();
    EXPECT_EQ(GetSupportedMessageCount(), 12);
    int withOption8 = 0;
    for (const EngineMessage* message : GetEngineMessages())
    {
        if (message->HasOption(kMessageSupported))
        {
            ++withOption8;
            // The bound and the count below work together. As indices are distinct, twelve
            // supported messages that all lie below 12 must fill 0 to 11 without a gap.
            EXPECT_LT(message->index, 12) << message->name;
        }
    }
    EXPECT_EQ(withOption8, 12);
}

}  // namespace class_list_messages_tests
