// SpringJoint: its settings on the kit's distance joint, a body held on the spring, the
// validation and the stored form without an axis.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace spring_joint_tests
{
    class SpringJointTest : public physicstest::PhysicsFixture
    {
    };

    TEST_F(SpringJointTest, SettingsReachTheKitAndTheSpringHoldsTheBody)
    {
        GameObject* go = Make("hanging", {"SphereCollider", "Rigidbody", "SpringJoint"}, nullptr, Vector3f(0, 5, 0));
        Morva::SpringJoint* joint = Get<Morva::SpringJoint>(go);
        ASSERT_NE(nullptr, joint->GetKitJoint());
        ASSERT_EQ(physicskit::kJointDistance, joint->GetKitJoint()->getType());
        physicskit::DistanceJoint& kit = *static_cast<physicskit::DistanceJoint*>(joint->GetKitJoint());
        EXPECT_EQ(10.0f, kit.getStiffness());  // the Reset values
        EXPECT_EQ(0.2f, kit.getDamping());
        EXPECT_EQ(0.025f, kit.getTolerance());
        EXPECT_EQ(14, kit.getDistanceJointFlags());

        // From a kit minimum above the new maximum both land where asked.
        kit.setMinDistance(5.0f);
        kit.setMaxDistance(6.0f);
        joint->SetMinDistance(1.0f);
        joint->SetMaxDistance(2.0f);
        EXPECT_EQ(1.0f, kit.getMinDistance());
        EXPECT_EQ(2.0f, kit.getMaxDistance());

        // Anchored to the world one unit up, a stiff spring holds the 1 kg body two units
        // below its anchor, stretched by its weight.
        joint->SetAutoConfigureConnectedAnchor(false);
        joint->SetConnectedAnchor(Vector3f(0, 6, 0));
        joint->SetSpring(500.0f);
        joint->SetDamper(20.0f);
        Step(300);
        EXPECT_NEAR(6.0f - 2.0f - 9.81f / 500.0f, T(go).GetPosition().y, 0.03f);
    }

    TEST(SpringJointData, ResetValidationAndTheStoredForm)
    {
        managertest::ScopedObject<Morva::SpringJoint> joint;
        joint->Reset();
        EXPECT_EQ(10.0f, joint->GetSpring());
        EXPECT_EQ(0.2f, joint->GetDamper());
        EXPECT_EQ(0.025f, joint->GetTolerance());
        EXPECT_EQ(0.0f, joint->GetMinDistance());
        EXPECT_EQ(0.0f, joint->GetMaxDistance());

        joint->SetTolerance(0.0f);
        joint->SetSpring(-1.0f);
        joint->SetMinDistance(5.0f);
        joint->SetMaxDistance(1e38f);
        joint->CheckConsistency();
        EXPECT_EQ(1e-20f, joint->GetTolerance());
        EXPECT_EQ(0.0f, joint->GetSpring());
        EXPECT_EQ(5.0f, joint->GetMinDistance());  // not put in order
        EXPECT_EQ(3.4028236e36f, joint->GetMaxDistance());

        const std::string tree = managertest::DumpTreeOf(*joint);
        EXPECT_EQ(std::string::npos, tree.find("m_Axis")) << tree;
        size_t at = 0;
        for (const char* field : {"m_ConnectedBody", "m_Anchor", "m_AutoConfigureConnectedAnchor", "m_ConnectedAnchor",
                                  "m_Spring", "m_Damper", "m_MinDistance", "m_MaxDistance", "m_Tolerance", "m_BreakForce",
                                  "m_EnablePreprocessing"})
        {
            const size_t found = tree.find(field, at);
            ASSERT_NE(std::string::npos, found) << field << "\n" << tree;
            at = found;
        }
    }
}  // namespace spring_joint_tests
