// The persistent manager tests' classes: rows, transfers and the journal.
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/PersistenceTestSupport.h"

// A row names the class, its ID (equal to kClassID in the declaration), the ID of its base class
// and whether it is abstract. Only the last of the four is.
MORVA_ADD_CLASS_ROW(PersistenceThing, "", 900600, 18, false);
MORVA_ADD_CLASS_ROW(PersistenceManagerThing, "", 900601, 6, false);
MORVA_ADD_CLASS_ROW(PersistenceComponentThing, "", 900602, 2, false);
MORVA_ADD_CLASS_ROW(PersistenceStrippedThing, "", 900603, 18, true);

namespace persistencetest
{
    Journal& GetJournal()
    {
        // Built on first use and shared by all tests of the process, which is why the fixture
        // clears it before and after each one.
        static Journal s_Journal;
        return s_Journal;
    }

    void RecordRead(Object& object)
    {
        Journal& journal = GetJournal();
        std::function<void(Object&)> hook;
        {
            std::lock_guard<std::mutex> lock(journal.mutex);
            journal.reads.push_back(object.GetInstanceID());
            // The hook is copied under the lock and run after its release. A hook that called
            // Reads() would otherwise lock the same mutex twice and hang, and Clear() may drop the
            // original while the copy runs.
            hook = journal.readHook;
        }
        if (hook)
            hook(object);
    }

    void RecordAwake(Object& object, int mode)
    {
        Journal& journal = GetJournal();
        std::lock_guard<std::mutex> lock(journal.mutex);
        journal.awakes.push_back({object.GetInstanceID(), mode});
    }
}

template<class TransferFunction>
void PersistenceThing::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsReading())
    {
        // Done before the fields below are transferred, so a hook still sees m_Value, m_Link and
        // m_Direct as they were before the read.
        ++m_Reads;
        persistencetest::RecordRead(*this);
    }
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Link, "m_Link");
    transfer.Transfer(m_Direct, "m_Direct");
}
MORVA_IMPLEMENT_TRANSFERS(PersistenceThing)

template<class TransferFunction>
void PersistenceManagerThing::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Reads of this class are not journalled; only its wake-ups are.
    transfer.Transfer(m_Value, "m_Value");
}
MORVA_IMPLEMENT_TRANSFERS(PersistenceManagerThing)

template<class TransferFunction>
void PersistenceComponentThing::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
}
MORVA_IMPLEMENT_TRANSFERS(PersistenceComponentThing)

template<class TransferFunction>
void PersistenceStrippedThing::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
}
MORVA_IMPLEMENT_TRANSFERS(PersistenceStrippedThing)
