/*
 * Checks copying and moving by making chosen handler calls fail, then looking at the files left,
 * the log and the call counts. Handlers are mounted on a/ and b/, so the first folder of a path
 * decides whether a move starts as a rename or has to copy and delete. Faults are placed by call
 * number, counted from the creation of the handler, which is why later stages of a test add to
 * Calls(). The numbers thus depend on the order of a move: back up the destination, copy, rename a
 * source directory, delete it, delete the backup.
 */
#include "Runtime/Files/Tests/FileOperationsTestSupport.h"

#include "Runtime/Files/FileOperations.h"

namespace file_move_tests
{

using namespace filetest;

namespace
{
    typedef FaultInjectingHandler Faulty;

    // Two fault-injecting handlers, a/ and b/ below the test folder, so that a move between
    // them crosses handlers and a move inside one stays with its handler.
    class FileMoves : public FileOperationsFixture
    {
    protected:
        void SetUp() override
        {
            // The base prepares the test folder that Path() refers to, so it has to run before the
            // handlers get their paths.
            FileOperationsFixture::SetUp();
            m_A = std::make_unique<Faulty>(Path("a/"));
            m_B = std::make_unique<Faulty>(Path("b/"));
            Mount(*m_A);
            Mount(*m_B);
            MakeFolder("a");
            MakeFolder("b");
        }
        // A file at the top, one further down and an empty folder. The empty folder shows that
        // folders are copied for themselves and not just as parents of files.
        void MakeTree(const std::string& relative)
        {
            MakeFile(relative + "/top", "top");
            MakeFile(relative + "/sub/inner", "inner");
            MakeFolder(relative + "/sub/empty");
        }
        void ExpectTree(const std::string& relative)
        {
            EXPECT_EQ(ReadAll(Path(relative + "/top")), "top");
            EXPECT_EQ(ReadAll(Path(relative + "/sub/inner")), "inner");
            EXPECT_TRUE(std::filesystem::is_directory(Path(relative + "/sub/empty")));
        }
        bool Move(const std::string& from, const std::string& to, uint32_t options = 0)
        {
            FileSystemEntry fromEntry(Path(from).c_str());
            FileSystemEntry toEntry(Path(to).c_str());
            return MoveFileOrDirectory(fromEntry, toEntry, options);
        }
        bool Copy(const std::string& from, const std::string& to, uint32_t options = 0)
        {
            FileSystemEntry fromEntry(Path(from).c_str());
            FileSystemEntry toEntry(Path(to).c_str());
            return CopyFileOrDirectory(fromEntry, toEntry, options);
        }
        // The undo of a failed move failed too, so a copy is left at the destination while the
        // source is still whole.
        std::string CleanupError(const std::string& from, const std::string& to) const
        {
            return "Unable to cleanup copied data after failed file move operation from '" + Path(from) + "' to '" + Path(to) + "'.";
        }
        // The original place could not be restored; the last path tells the user where the
        // surviving data lies.
        std::string RollbackError(const std::string& from, const std::string& to, const std::string& backup) const
        {
            return "Error while rolling data back after failed file move operation from '" + Path(from) + "' to '" + Path(to) +
                   "'. Backup is located at '" + Path(backup) + "'";
        }

        // Owned by the fixture object, which is destroyed after TearDown has run, so the mounted
        // handlers stay valid through the base's cleanup.
        std::unique_ptr<Faulty> m_A;
        std::unique_ptr<Faulty> m_B;
    };
}

TEST_F(FileMoves, CopyOfAFileAcrossHandlersStreamsIt)
{
    std::string big(200000, 0);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31 + 7);  // more than three buffers' worth
    MakeFile("a/f", big);
    MakeFile("a/empty");
    EXPECT_TRUE(Copy("a/f", "b/f"));
    EXPECT_EQ(ReadAll(Path("b/f")), big);
    EXPECT_TRUE(Copy("a/empty", "b/empty"));
    EXPECT_TRUE(std::filesystem::is_regular_file(Path("b/empty")));
    // A handler's own Copy is not used when the other side belongs to a different handler; the
    // data passes through reads and writes.
    EXPECT_EQ(m_A->Calls(Faulty::kCopy) + m_B->Calls(Faulty::kCopy), 0);

    EXPECT_TRUE(Copy("a/f", "a/g"));  // one handler: its own Copy
    EXPECT_EQ(m_A->Calls(Faulty::kCopy), 1);
    EXPECT_EQ(ReadAll(Path("a/g")), big);

    EXPECT_FALSE(Copy("a/missing", "b/x"));
    const std::string tooLong = "a/" + std::string(1100, 'n');
    EXPECT_FALSE(Copy(tooLong, "b/x"));  // no handler for a cut path
}

TEST_F(FileMoves, CopyFailsOnAZeroByteReadOrAShortWrite)
{
    MakeFile("a/f", "0123456789");
    // The size says 15 while 10 bytes can be read. The copy has to fail on the empty read: neither
    // loop for the missing 5 bytes nor report a short file as complete.
    m_A->OverstateSizeBy(5);  // the source ends before its size: reads run dry
    EXPECT_FALSE(Copy("a/f", "b/f"));
    m_A->OverstateSizeBy(0);

    // A write that takes fewer bytes than it was given counts as a failure, even if no error is
    // reported.
    m_B->ShortenWrites(true);
    EXPECT_FALSE(Copy("a/f", "b/g"));
    m_B->ShortenWrites(false);
    EXPECT_TRUE(Copy("a/f", "b/h"));
    EXPECT_EQ(ReadAll(Path("b/h")), "0123456789");
}

TEST_F(FileMoves, CopyOfADirectoryReplacesItsMembers)
{
    MakeTree("a/tree");
    MakeFile("b/tree/top", "older and longer");
    MakeFile("b/tree/stray", "kept: only members are replaced");
    EXPECT_TRUE(Copy("a/tree", "b/tree"));
    ExpectTree("b/tree");
    EXPECT_TRUE(PathExists(Path("b/tree/stray")));

    // Without the option a copy merges into an existing folder; with it the old folder is deleted
    // beforehand, and "stray" goes with it.
    EXPECT_TRUE(Copy("a/tree", "b/tree", kCopyReplace));  // the destination goes first
    ExpectTree("b/tree");
    EXPECT_FALSE(PathExists(Path("b/tree/stray")));
}

TEST_F(FileMoves, CopyRefusesALinkedDirectoryInsideTheTree)
{
    MakeFile("a/tree/file", "x");
    // The link points back at the folder it lies in.
    std::filesystem::create_directory_symlink(Path("a/tree"), Path("a/tree/loop"));
    EXPECT_FALSE(Copy("a/tree", "b/tree"));  // following it would never end
}

TEST_F(FileMoves, SameHandlerMoveIsOneRename)
{
    MakeTree("a/tree");
    EXPECT_TRUE(Move("a/tree", "a/moved"));
    ExpectTree("a/moved");
    EXPECT_FALSE(PathExists(Path("a/tree")));
    // One Move and nothing opened, copied or deleted: the cost does not grow with the size of the
    // tree.
    EXPECT_EQ(m_A->Calls(Faulty::kMove), 1);
    EXPECT_EQ(m_A->Calls(Faulty::kCopy), 0);
    EXPECT_EQ(m_A->Calls(Faulty::kOpen), 0);
    EXPECT_EQ(m_A->Calls(Faulty::kDelete), 0);
}

TEST_F(FileMoves, SameHandlerRenameFailureEndsTheMove)
{
    MakeFile("a/f", "x");
    // Access denied is a refusal and not a sign that renaming is impossible here, so copying is
    // not tried as a way round it.
    m_A->FailNth(Faulty::kMove, 1, kFileErrorAccessDenied);
    EXPECT_FALSE(Move("a/f", "a/g"));
    EXPECT_EQ(m_A->Calls(Faulty::kOpen), 0);  // no copy was tried
    EXPECT_EQ(ReadAll(Path("a/f")), "x");
    EXPECT_FALSE(PathExists(Path("a/g")));
}

TEST_F(FileMoves, SameHandlerRenameAcrossDevicesFallsBackToCopying)
{
    MakeFile("a/f", "payload");
    // This code says that the rename cannot work between the two places, which is the case where
    // copying and deleting is the right way on.
    m_A->FailNth(Faulty::kMove, 1, kFileErrorDifferentDevice);
    EXPECT_TRUE(Move("a/f", "a/g"));
    EXPECT_EQ(ReadAll(Path("a/g")), "payload");
    EXPECT_FALSE(PathExists(Path("a/f")));
    EXPECT_EQ(m_A->Calls(Faulty::kCopy), 1);  // the handler's own copy
}

TEST_F(FileMoves, FileAcrossHandlersIsCopiedThenDeleted)
{
    MakeFile("a/f", "payload");
    EXPECT_TRUE(Move("a/f", "b/f"));
    EXPECT_EQ(ReadAll(Path("b/f")), "payload");
    EXPECT_FALSE(PathExists(Path("a/f")));
    EXPECT_EQ(m_A->Calls(Faulty::kMove) + m_B->Calls(Faulty::kMove), 0);
}

TEST_F(FileMoves, FileSourceThatCannotBeDeletedUndoesTheCopy)
{
    MakeFile("a/f", "payload");
    // By this time the copy is complete. The source's delete is the first one in a/, and when it
    // fails the copy in b/ is removed, so the file does not exist twice.
    m_A->FailNth(Faulty::kDelete, 1);
    LogCapture capture;
    EXPECT_FALSE(Move("a/f", "b/f"));
    EXPECT_EQ(ReadAll(Path("a/f")), "payload");
    EXPECT_FALSE(PathExists(Path("b/f")));
    // A failure that was undone completely is reported by the return value alone.
    EXPECT_TRUE(capture.entries.empty());

    // The first attempt used up some delete calls, so the next fault is counted from there. b/f is
    // gone again and the second attempt takes the same steps.
    m_A->FailNth(Faulty::kDelete, m_A->Calls(Faulty::kDelete) + 1);  // the source again
    m_B->FailNth(Faulty::kDelete, m_B->Calls(Faulty::kDelete) + 1);  // and the undo
    EXPECT_FALSE(Move("a/f", "b/f"));
    EXPECT_EQ(capture.Count(kLogTypeError, CleanupError("a/f", "b/f")), 1);
}

TEST_F(FileMoves, DirectoryAcrossHandlersIsCopiedAndTheSourceDeleted)
{
    MakeTree("a/tree");
    EXPECT_TRUE(Move("a/tree", "b/tree"));
    ExpectTree("b/tree");
    EXPECT_FALSE(PathExists(Path("a/tree")));
    EXPECT_FALSE(PathExists(Path("a/tree.tmp")));
    // Nothing moved between the handlers: the only rename is the source's own, to
    // "tree.tmp" inside a/, before it is deleted.
    EXPECT_EQ(m_B->Calls(Faulty::kMove), 0);
    EXPECT_EQ(m_A->Calls(Faulty::kMove), 1);
}

TEST_F(FileMoves, SourceRenameThatCannotHappenDeletesInPlace)
{
    // Both codes mean that a rename is not available, so the source is deleted under its own name
    // instead of as tree.tmp.
    const int32_t codes[] = { kFileErrorDifferentDevice, kFileErrorNotSupported };
    for (int32_t code : codes)
    {
        MakeTree("a/tree");
        // The count runs on through the loop, so the second round has to aim one call later.
        m_A->FailNth(Faulty::kMove, m_A->Calls(Faulty::kMove) + 1, code);
        // Replaces, because the second round finds the b/tree of the first.
        EXPECT_TRUE(Move("a/tree", "b/tree", kMoveReplace)) << code;
        ExpectTree("b/tree");
        EXPECT_FALSE(PathExists(Path("a/tree")));
        EXPECT_FALSE(PathExists(Path("a/tree.tmp")));
    }
}

TEST_F(FileMoves, SourceRenameFailingOtherwiseRemovesTheCopy)
{
    MakeTree("a/tree");
    // Fails the rename to tree.tmp. Nothing of the source has been deleted yet, so it is enough to
    // remove the copy.
    m_A->FailNth(Faulty::kMove, 1, kFileErrorAccessDenied);
    LogCapture capture;
    EXPECT_FALSE(Move("a/tree", "b/tree"));
    ExpectTree("a/tree");
    EXPECT_FALSE(PathExists(Path("b/tree")));
    EXPECT_TRUE(capture.entries.empty());

    m_A->FailNth(Faulty::kMove, m_A->Calls(Faulty::kMove) + 1, kFileErrorAccessDenied);
    // Aimed at the path instead of a call number, so it holds however many deletes come before it.
    m_B->FailDeletesOf(Path("b/tree"));
    EXPECT_FALSE(Move("a/tree", "b/tree"));
    EXPECT_EQ(capture.Count(kLogTypeError, CleanupError("a/tree", "b/tree")), 1);
}

TEST_F(FileMoves, SourceDeleteFailureCopiesTheSourceBack)
{
    MakeTree("a/tree");
    // Deleting tree.tmp fails after its first member went: the source is rebuilt.
    m_A->FailNth(Faulty::kDelete, 2);
    LogCapture capture;
    EXPECT_FALSE(Move("a/tree", "b/tree"));
    // Complete and under its old name, although part of it was already deleted: at that moment
    // b/tree was the one whole copy, and the missing data came from there.
    ExpectTree("a/tree");
    EXPECT_TRUE(capture.entries.empty());
}

TEST_F(FileMoves, SourceDeleteAndRestoreFailingIsLogged)
{
    MakeTree("a/tree");
    m_A->FailNth(Faulty::kDelete, 1);  // the recursive delete of tree.tmp
    m_B->FailNth(Faulty::kOpen, 3);    // after the two files' copies, copying back reads b/tree
    LogCapture capture;
    EXPECT_FALSE(Move("a/tree", "b/tree"));
    // The third path is the copy itself: it holds the whole tree and is named so that the user can
    // find it.
    EXPECT_EQ(capture.Count(kLogTypeError, RollbackError("a/tree", "b/tree", "b/tree")), 1);
}

TEST_F(FileMoves, FailedCopyRemovesThePartialCopy)
{
    MakeTree("a/tree");
    m_B->FailNth(Faulty::kOpen, 2);  // the second member's destination
    LogCapture capture;
    EXPECT_FALSE(Move("a/tree", "b/tree"));
    ExpectTree("a/tree");
    EXPECT_FALSE(PathExists(Path("b/tree")));
    EXPECT_TRUE(capture.entries.empty());

    // Plus 2 again, as each attempt opens the first member's destination before the second one's.
    m_B->FailNth(Faulty::kOpen, m_B->Calls(Faulty::kOpen) + 2);
    m_B->FailDeletesOf(Path("b/tree"));
    EXPECT_FALSE(Move("a/tree", "b/tree"));
    // The source is not touched until the copy is complete, so it survives even when the cleanup
    // fails.
    ExpectTree("a/tree");
    EXPECT_EQ(capture.Count(kLogTypeError, CleanupError("a/tree", "b/tree")), 1);
}

TEST_F(FileMoves, BackupIsKeptUntilTheMoveSucceeds)
{
    MakeFile("a/new", "new");
    MakeFile("b/dest", "old");
    LogCapture capture;
    EXPECT_TRUE(Move("a/new", "b/dest", kMoveKeepBackup));
    EXPECT_EQ(ReadAll(Path("b/dest")), "new");
    EXPECT_FALSE(PathExists(Path("b/dest.bak")));
    ASSERT_EQ(m_B->flagCalls.size(), 1u);  // the backup was marked temporary
    EXPECT_EQ(m_B->flagCalls[0].path, Path("b/dest.bak"));
    // In binary the mask is 1011 and the values are 0011: the two lowest bits are set, the fourth
    // is cleared, and the third is left as it was.
    EXPECT_EQ(m_B->flagCalls[0].mask, 11u);
    EXPECT_EQ(m_B->flagCalls[0].values, 3u);
    EXPECT_TRUE(capture.entries.empty());
}

TEST_F(FileMoves, BackupRestoresTheDestinationWhenTheCopyFails)
{
    MakeFile("a/new", "new");
    MakeFile("b/dest", "old");
    // The backup is made by a rename and opens nothing, so the first Open in b/ is the copy's
    // destination.
    m_B->FailNth(Faulty::kOpen, 1);  // the copy cannot write the destination
    LogCapture capture;
    EXPECT_FALSE(Move("a/new", "b/dest", kMoveKeepBackup));
    EXPECT_EQ(ReadAll(Path("b/dest")), "old");
    EXPECT_FALSE(PathExists(Path("b/dest.bak")));
    EXPECT_EQ(ReadAll(Path("a/new")), "new");
    EXPECT_TRUE(capture.entries.empty());
}

TEST_F(FileMoves, BackupOfADirectoryDestination)
{
    MakeTree("a/tree");
    MakeFile("b/tree/old", "old");
    // The first member is already written when the second fails. That partial tree has to go
    // before the backup can take its name back, hence the check for "top".
    m_B->FailNth(Faulty::kOpen, 2);
    EXPECT_FALSE(Move("a/tree", "b/tree", kMoveKeepBackup));
    EXPECT_EQ(ReadAll(Path("b/tree/old")), "old");
    EXPECT_FALSE(PathExists(Path("b/tree/top")));
    EXPECT_FALSE(PathExists(Path("b/tree.bak")));

    // The fault was for one call, so the same move now goes through. "old" is gone afterwards: a
    // move with a backup replaces the folder and does not merge into it.
    EXPECT_TRUE(Move("a/tree", "b/tree", kMoveKeepBackup));
    ExpectTree("b/tree");
    EXPECT_FALSE(PathExists(Path("b/tree/old")));
    EXPECT_FALSE(PathExists(Path("b/tree.bak")));
}

TEST_F(FileMoves, BackupErrorsAreLogged)
{
    MakeFile("a/new", "new");
    MakeFile("b/dest", "old");
    LogCapture capture;

    m_B->FailNth(Faulty::kDelete, 1);  // the backup's delete after success
    // Still true: the data has arrived, and a backup left behind is only worth a message.
    EXPECT_TRUE(Move("a/new", "b/dest", kMoveKeepBackup));
    EXPECT_EQ(capture.Count(kLogTypeError, "Unable to delete backup after file move operation from '" + Path("a/new") +
                                               "' to '" + Path("b/dest") + "'."), 1);
    EXPECT_TRUE(PathExists(Path("b/dest.bak")));
    // Removed by hand, so that the next move does not meet a leftover backup.
    std::filesystem::remove(Path("b/dest.bak"));

    MakeFile("a/new", "newer");
    // Each attempt renames once in b/ to make the backup and a second time to restore it, so the
    // restore is call moves + 2.
    const int moves = m_B->Calls(Faulty::kMove);
    m_B->FailNth(Faulty::kOpen, m_B->Calls(Faulty::kOpen) + 1);  // the copy fails
    m_B->FailNth(Faulty::kMove, moves + 2);                      // and so does the restore
    EXPECT_FALSE(Move("a/new", "b/dest", kMoveKeepBackup));
    EXPECT_EQ(capture.Count(kLogTypeError, RollbackError("a/new", "b/dest", "b/dest.bak")), 1);
    EXPECT_EQ(ReadAll(Path("b/dest.bak")), "new");  // where the message says
}

TEST_F(FileMoves, BackupOnlyForAnExistingDestination)
{
    MakeFile("a/new", "new");
    EXPECT_TRUE(Move("a/new", "b/dest", kMoveKeepBackup));
    EXPECT_TRUE(m_B->flagCalls.empty());
    // With nothing to protect, no rename is made and no flags are set in b/.
    EXPECT_EQ(m_B->Calls(Faulty::kMove), 0);

    // Option 3 is not the backup value: the destination is replaced without one.
    MakeFile("a/new", "again");
    // The options are compared as a whole value here, so 3 does not turn the backup on through one
    // of its bits.
    EXPECT_TRUE(Move("a/new", "b/dest", 3));
    EXPECT_EQ(ReadAll(Path("b/dest")), "again");
    EXPECT_TRUE(m_B->flagCalls.empty());
}

TEST_F(FileMoves, BackupRenameFailureStopsBeforeAnythingMoves)
{
    MakeFile("a/new", "new");
    MakeFile("b/dest", "old");
    // The backup comes before the copy. If it cannot be made, the move ends while both files are
    // still as they were.
    m_B->FailNth(Faulty::kMove, 1, kFileErrorAccessDenied);
    EXPECT_FALSE(Move("a/new", "b/dest", kMoveKeepBackup));
    EXPECT_EQ(ReadAll(Path("b/dest")), "old");
    EXPECT_EQ(ReadAll(Path("a/new")), "new");
}

}  // namespace file_move_tests
