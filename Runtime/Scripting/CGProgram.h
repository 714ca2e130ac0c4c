#pragma once
// [SECTION] CGProgram (class 109): a shader program source asset, carried only.
// A text asset with two program texts of its own, neither serialized: its stored form is
// exactly the text asset's. Nothing in the player makes or reads one; a loaded one answers
// its text asset fields and the second program text (empty).

#include "Runtime/Scripting/TextAsset.h"

class CGProgram : public TextAsset
{
    MORVA_OBJECT_CLASS(CGProgram, TextAsset)
public:
    enum { kClassID = 109 };
    CGProgram(MemLabelIdentifier label, CreationMode mode) : TextAsset(label, mode), m_FirstProgram(label), m_SecondProgram(label) {}

    const core::string& GetProgramText() const { return m_SecondProgram; }

protected:
    ~CGProgram() override {}

private:
    core::string m_FirstProgram;
    core::string m_SecondProgram;
};
