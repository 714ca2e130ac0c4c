/*
 * Links class attachments into one singly linked list during static initialisation, without
 * allocating; readers walk it later from GetFirst through GetNext.
 */
#include "Runtime/Objects/BaseObjects/TypeRecord.h"

namespace
{
    // Constant-initialised, so attachments may link in from any static initialiser.
    constinit const ClassAttachment* s_FirstClassAttachment = nullptr;
}

ClassAttachment::ClassAttachment(int32_t attachedClassID, const char* attachedClassName, TypeRecord* attachedRecord,
                                 ObjectFactoryFunction attachedFactory, int32_t attachedSize,
                                 ClassHookFunction initialize, ClassHookFunction postInitialize,
                                 ClassHookFunction cleanup)
    : classID(attachedClassID), className(attachedClassName), record(attachedRecord), factory(attachedFactory),
      size(attachedSize), initializeClass(initialize), postInitializeClass(postInitialize), cleanupClass(cleanup),
      m_Next(s_FirstClassAttachment)
{
    // The initialiser list has already saved the old head in m_Next, so the newest attachment
    // comes first and the walk runs against construction order.
    s_FirstClassAttachment = this;
}

const ClassAttachment* ClassAttachment::GetFirst()
{
    return s_FirstClassAttachment;
}
