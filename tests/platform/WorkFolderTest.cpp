/*
 * Checks the per-process work folder: it is made inside the user folder, both have owner-only
 * permissions, its name begins with the process id, and repeated calls return the same path until
 * it is removed. Making a new one also clears folders left behind by processes that are no longer
 * running.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

#include "platform/WorkFolder.h"

TEST(WorkFolder, PrivatePerProcessFolderRemovedOnRequest) {
    const QString folder = WorkFolder::ProcessFolder();
    ASSERT_TRUE(folder.endsWith('/'));
    // A second call returns the same folder and does not create another one.
    EXPECT_EQ(WorkFolder::ProcessFolder(), folder);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(WorkFolder::UserFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QFileInfo(folder).fileName().isEmpty());
    EXPECT_TRUE(QDir(folder).dirName().startsWith(QString::number(QCoreApplication::applicationPid())));

    WorkFolder::RemoveProcessFolder();
    EXPECT_FALSE(QDir(folder).exists());
    // After removal, the next call makes a fresh folder under a different name.
    EXPECT_NE(WorkFolder::ProcessFolder(), folder);
}

TEST(WorkFolder, StaleFoldersOfDeadProcessesAreRemoved) {
    WorkFolder::RemoveProcessFolder();
    // This folder is named like one belonging to another process, and it is created by hand.
    const QString stale = WorkFolder::UserFolder() + "999999999-deadbeef";
    QDir().mkpath(stale);
    // Creating this process's folder sweeps the stale one away.
    WorkFolder::ProcessFolder();
    EXPECT_FALSE(QDir(stale).exists());
}
