/*
 * Builds one table of muscle curve names with their CRC32 ids and answers lookups by index and by
 * id. The order in which the constructor adds names is the entry numbering that muscle clips use
 * in their index arrays, so it has to agree with the entry constants in MuscleClip.h. The table is
 * built on the first lookup and only read afterwards.
 */
#include "Runtime/Animation/Kinetra/MuscleCurveNames.h"

#include <string.h>

#include "Runtime/Animation/Kinetra/Human.h"
#include "Runtime/Core/Utilities/CRC32.h"

namespace kinetra
{
    namespace
    {
        // Includes the terminator, so a name holds at most 47 characters.
        enum : size_t { kMuscleCurveNameLength = 48 };

        struct MuscleCurveTable
        {
            char names[kMuscleCurveCount][kMuscleCurveNameLength];
            uint32_t ids[kMuscleCurveCount];

            MuscleCurveTable()
            {
                int32_t next = 0;
                auto add = [&](const char* a, const char* b = "", const char* c = "", const char* d = "") {
                    char* out = names[next];
                    out[0] = '\0';
                    // strncat writes its terminator beyond the given limit, hence the − 1. A
                    // longer name is cut, and its id is taken from the cut text.
                    strncat(out, a, kMuscleCurveNameLength - 1);
                    strncat(out, b, kMuscleCurveNameLength - 1 - strlen(out));
                    strncat(out, c, kMuscleCurveNameLength - 1 - strlen(out));
                    strncat(out, d, kMuscleCurveNameLength - 1 - strlen(out));
                    ids[next] = CRC32End(CRC32Update(CRC32Begin(), out, strlen(out)));
                    ++next;
                };
                const char* const kTranslation[] = {".x", ".y", ".z"};
                const char* const kRotation[] = {".x", ".y", ".z", ".w"};
                // Adds seven entries, translation before rotation: MotionT.x is 0 and MotionQ.w is
                // 6.
                auto addTransform = [&](const char* name) {
                    for (const char* axis : kTranslation)
                        add(name, "T", axis);
                    for (const char* axis : kRotation)
                        add(name, "Q", axis);
                };
                addTransform("Motion");
                addTransform("Root");
                // The order fixes the goal numbers: the feet land at 14 and 21, where
                // ComputeClipMotion reads them, and the hands at 28 and 35.
                const int32_t kGoalBones[] = {kLeftFoot, kRightFoot, kLeftHand, kRightHand};
                for (int32_t bone : kGoalBones)
                    addTransform(GetHumanBoneName(bone));
                for (int32_t muscle = 0; muscle < kBodyMuscleCount; ++muscle)
                    add(GetMuscleName(muscle));
                const char* const kHands[] = {"LeftHand.", "RightHand."};
                for (const char* hand : kHands)
                {
                    for (int32_t finger = 0; finger < kFingerCount; ++finger)
                    {
                        for (int32_t fingerMuscle = 0; fingerMuscle < kFingerMuscleCount; ++fingerMuscle)
                            add(hand, GetFingerName(finger), ".", GetFingerMuscleName(fingerMuscle));
                    }
                }
                for (int32_t dof = 0; dof < kTranslationDoFCount; ++dof)
                {
                    for (const char* axis : kTranslation)
                        add(GetHumanBoneName(GetTranslationDoFBone(dof)), "TDOF", axis);
                }
            }
        };

        const MuscleCurveTable& GetTable()
        {
            // C++ initialises a local static once, even when several threads make the first call
            // together.
            static const MuscleCurveTable table;
            return table;
        }
    }

    // The index is not checked and must lie in 0 to kMuscleCurveCount − 1.
    const char* GetMuscleCurveName(int32_t index) { return GetTable().names[index]; }

    // Scans in table order, so the first entry with the id wins; an unknown id gives −1.
    int32_t FindMuscleCurveIndex(uint32_t id)
    {
        const MuscleCurveTable& table = GetTable();
        for (int32_t i = 0; i < kMuscleCurveCount; ++i)
        {
            if (table.ids[i] == id)
                return i;
        }
        return -1;
    }
}
