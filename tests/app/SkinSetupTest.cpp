/*
 * Tests reading the stored skin settings at start-up and the skin setup dialog. Each test uses its
 * own temporary folder holding a bin/skins folder and a config file. The dialog is pointed at
 * these through ExeDir and OpenSettings, and its messages are captured by the scripted host UI. A
 * skin is applied as the application style sheet, which is global, so it is cleared after every
 * test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "platform/ScriptedHostUi.h"
#include "platform/ui/SkinData.h"
#include "studio/app/SkinSetupUnit.h"

namespace {

// A failed ASSERT here returns only from this helper, so the calling test still runs and fails on
// its later checks.
void Write(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

class SkinSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        ExeDir = Dir.filePath("bin");
        IniPath = Dir.filePath("config/VexoShow.conf");
        QDir().mkpath(ExeDir + "/skins");
    }
    // Without this, a style sheet applied by one test would show up in the next test's checks of
    // qApp->styleSheet().
    void TearDown() override { qApp->setStyleSheet(QString()); }

    // Each call returns a fresh QSettings on the same file. Values written through one reach the
    // file when it is destroyed, which is why writers are scoped in blocks before anything is read
    // back.
    std::unique_ptr<QSettings> Settings() const {
        return std::make_unique<QSettings>(IniPath, QSettings::IniFormat);
    }
    // The dialog is created on the heap because Cancel deletes it by itself; the other tests
    // delete it explicitly.
    TSknSetupFrm* NewDialog(TSkinData& skin) {
        auto* dlg = new TSknSetupFrm(skin);
        dlg->ExeDir = ExeDir;
        dlg->OpenSettings = [this] { return Settings(); };
        dlg->SetHostUi(&Ui);
        return dlg;
    }

    ScriptedHostUi Ui;
    QTemporaryDir Dir;
    QString ExeDir, IniPath;
};

// A skin left active from before is switched off and its file cleared when the settings hold
// nothing; the file is created but stays empty.
TEST_F(SkinSetupTest, FirstStartLeavesTheSkinOffAndCreatesTheSettings) {
    TSkinData skin;
    skin.SetSkinFile("stale.skn");
    skin.SetActive(true);
    auto settings = Settings();
    LoadSkinSettings(*settings, skin);
    EXPECT_FALSE(skin.Active());
    EXPECT_TRUE(skin.SkinFile().isEmpty());
    EXPECT_TRUE(QFile::exists(IniPath));
    EXPECT_TRUE(settings->allKeys().isEmpty());
}

// Only a readable switch of 1 with an existing file activates the skin. A switch of 0 keeps the
// file but leaves the skin off. An unreadable switch, no path or a missing file clears both.
TEST_F(SkinSetupTest, StartUpAppliesAStoredSkinOnlyWhenItsFileExistsAndTheValuesRead) {
    const QString file = ExeDir + "/skins/Blue.skn";
    Write(file, "QWidget { background: #102030; }");
    struct Case {
        QVariant Path, IsSkin;
        bool Active;
        QString SkinFile;
    } cases[] = {
        {file, 1, true, file},
        {file, 0, false, file},
        {file, "x", false, ""},                     // unreadable switch
        {QVariant(), 1, false, ""},                 // no path
        {ExeDir + "/skins/Gone.skn", 1, false, ""}, // file gone: ignored
    };
    for (const Case& c : cases) {
        // Removing the file gives each case only its own keys.
        QFile::remove(IniPath);
        {
            auto s = Settings();
            if (c.Path.isValid()) s->setValue("path", c.Path);
            s->setValue("isskin", c.IsSkin);
        }
        TSkinData skin;
        LoadSkinSettings(*Settings(), skin);
        EXPECT_EQ(skin.Active(), c.Active)
            << c.Path.toString().toStdString() << " " << c.IsSkin.toString().toStdString();
        EXPECT_EQ(skin.SkinFile(), c.SkinFile);
        // The applied sheet ends with the file's text, so the check uses endsWith rather than
        // equality.
        if (c.Active)
            EXPECT_TRUE(qApp->styleSheet().endsWith("QWidget { background: #102030; }"));
        else
            EXPECT_TRUE(qApp->styleSheet().isEmpty());
    }
}

// Only names ending in .skn are listed, in any letter case, and the dir.skn folder is not. They
// sort without regard to case: A, b, C. With no skin in use the first one is offered.
TEST_F(SkinSetupTest, ListsTheSkinFilesSortedAndPreviewsTheChoice) {
    for (const char* name : {"b.skn", "A.skn", "c.SKN.txt", "notes.txt", "C.skn"})
        Write(ExeDir + "/skins/" + name, "QPushButton { color: red; }");
    QDir().mkpath(ExeDir + "/skins/dir.skn");
    TSkinData skin;
    QPointer<TSknSetupFrm> dlg = NewDialog(skin);
    dlg->FormShow();
    QStringList listed;
    for (int i = 0; i < dlg->ComboBox1->count(); ++i)
        listed << dlg->ComboBox1->itemText(i);
    EXPECT_EQ(listed, QStringList({"A.skn", "b.skn", "C.skn"}));
    EXPECT_EQ(dlg->ComboBox1->currentText(), "A.skn");
    EXPECT_TRUE(dlg->RadioSkin->isChecked());

    dlg->ComboBox1->setCurrentIndex(1);
    // Changing the choice previews it at once, activating the skin and applying its sheet.
    dlg->ComboBox1Change();
    EXPECT_TRUE(skin.Active());
    EXPECT_EQ(skin.SkinFile(), ExeDir + "/skins/b.skn");
    EXPECT_TRUE(qApp->styleSheet().endsWith("QPushButton { color: red; }"));

    // Cancel keeps the preview and stores nothing; the dialog is gone afterwards.
    dlg->show();
    dlg->Button2->click();
    // This runs the pending deferred delete, so the QPointer turns null only if Cancel really
    // deleted the dialog.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dlg.isNull());
    EXPECT_TRUE(skin.Active());
    EXPECT_FALSE(Settings()->contains("path"));
}

// The switch stored is 1 or 0, following the radio buttons, and a following start-up reproduces
// the same state.
TEST_F(SkinSetupTest, OkStoresThePathAndTheSwitchThatTheNextStartReads) {
    Write(ExeDir + "/skins/Red.skn", "QWidget { color: red; }");
    for (bool withSkin : {true, false}) {
        TSkinData skin;
        TSknSetupFrm* dlg = NewDialog(skin);
        dlg->FormShow();
        (withSkin ? dlg->RadioSkin : dlg->RadioNoSkin)->setChecked(true);
        dlg->Button1Click();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        delete dlg;
        auto s = Settings();
        EXPECT_EQ(s->value("path").toString(), ExeDir + "/skins/Red.skn");
        EXPECT_EQ(s->value("isskin").toInt(), withSkin ? 1 : 0);
        EXPECT_EQ(skin.Active(), withSkin);

        TSkinData next;
        LoadSkinSettings(*Settings(), next);
        EXPECT_EQ(next.Active(), withSkin);
    }
}

// With no skin chosen, the stored path is the skins folder itself, ending in a slash.
TEST_F(SkinSetupTest, EmptySkinsFolderStoresThePathOfTheFolder) {
    TSkinData skin;
    TSknSetupFrm* dlg = NewDialog(skin);
    dlg->FormShow();
    EXPECT_EQ(dlg->ComboBox1->count(), 0);
    dlg->Button1Click();
    delete dlg;
    EXPECT_EQ(Settings()->value("path").toString(), ExeDir + "/skins/");
}

TEST_F(SkinSetupTest, TypedNamesStayInsideTheSkinsFolder) {
    Write(ExeDir + "/skins/Red.skn", "QWidget { color: red; }");
    TSkinData skin;
    TSknSetupFrm* dlg = NewDialog(skin);
    // Only the file name of the typed text is kept, so ../../elsewhere/Red.skn becomes
    // bin/skins/Red.skn.
    dlg->ComboBox1->setEditText("../../elsewhere/Red.skn");
    dlg->Button1Click();
    delete dlg;
    EXPECT_EQ(Settings()->value("path").toString(), ExeDir + "/skins/Red.skn");
}

// A name the skins folder does not hold is refused with a message: the skin in use, the stored
// settings and the list stay as they are, and the dialog stays open for another choice.
TEST_F(SkinSetupTest, AnUnknownSkinIsRefusedAndChangesNothing) {
    const QString dark = ExeDir + "/skins/Dark.skn";
    Write(dark, "QWidget { background: #101010; }");
    {
        auto s = Settings();
        s->setValue("path", dark);
        s->setValue("isskin", 1);
    }
    TSkinData skin;
    skin.SetSkinFile(dark);
    skin.SetActive(true);
    // Both a plain unknown name and one with parent folders are refused. The message names only
    // the file part, so "passwd" for the second.
    for (const char* typed : {"Purple.skn", "../../etc/passwd"}) {
        SCOPED_TRACE(typed);
        Ui.Messages.clear();
        TSknSetupFrm* dlg = NewDialog(skin);
        dlg->FormShow();
        dlg->ComboBox1->setEditText(typed);
        dlg->ComboBox1Change();
        dlg->Button1Click();
        ASSERT_EQ(Ui.Messages.size(), 1u);
        EXPECT_TRUE(Ui.Messages[0].Text.contains(QFileInfo(typed).fileName()));
        EXPECT_EQ(Ui.Messages[0].Caption, "警告");
        EXPECT_NE(dlg->result(), QDialog::Accepted);
        // The typed name is not added to the list, which still holds only Dark.skn.
        EXPECT_EQ(dlg->ComboBox1->count(), 1);
        delete dlg;
        EXPECT_EQ(skin.SkinFile(), dark);
        EXPECT_TRUE(skin.Active());
        EXPECT_TRUE(qApp->styleSheet().endsWith("QWidget { background: #101010; }"));
        EXPECT_EQ(Settings()->value("path").toString(), dark);
    }
}

// The dialog opens on the skin in use and its switch, not on the first file of the folder.
TEST_F(SkinSetupTest, ShowsTheSkinInUse) {
    for (const char* name : {"Blue.skn", "Dark.skn"})
        Write(ExeDir + "/skins/" + name, "QWidget { color: red; }");
    const struct {
        QString file;
        bool active;
        const char* shown;
        bool skinChecked;
    } rows[] = {
        {ExeDir + "/skins/Dark.skn", true, "Dark.skn", true},
        {ExeDir + "/skins/Dark.skn", false, "Dark.skn", false},
        {QString(), false, "Blue.skn", true},
        {Dir.filePath("Dark.skn"), true, "Blue.skn", true}, // not the folder's: the first is offered
    };
    // Rows: Dark on shows Dark with the skin radio checked, and Dark off shows the no-skin radio.
    // No file, or a file outside the skins folder, offers the first file, Blue, with the skin
    // radio checked.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file.toStdString() + (row.active ? " on" : " off"));
        TSkinData skin;
        skin.SetSkinFile(row.file);
        skin.SetActive(row.active);
        TSknSetupFrm* dlg = NewDialog(skin);
        dlg->FormShow();
        EXPECT_EQ(dlg->ComboBox1->currentText(), row.shown);
        EXPECT_EQ(dlg->RadioSkin->isChecked(), row.skinChecked);
        EXPECT_EQ(dlg->RadioNoSkin->isChecked(), !row.skinChecked);
        delete dlg;
    }
}

TEST_F(SkinSetupTest, SettingsThatCannotBeWrittenLeaveTheSkinOff) {
    Write(ExeDir + "/skins/Red.skn", "QWidget { color: red; }");
    TSkinData skin;
    TSknSetupFrm* dlg = NewDialog(skin);
    // A folder named like the config file cannot be opened as a file, so storing the choice fails.
    dlg->OpenSettings = [this] {
        // A folder where the settings file should be cannot be written.
        QDir().mkpath(Dir.filePath("blocked.conf"));
        return std::make_unique<QSettings>(Dir.filePath("blocked.conf"), QSettings::IniFormat);
    };
    dlg->FormShow();
    dlg->Button1Click();
    delete dlg;
    // When storing fails, OK leaves the skin off and its file cleared rather than using a choice
    // that was never saved.
    EXPECT_FALSE(skin.Active());
    EXPECT_TRUE(skin.SkinFile().isEmpty());
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST_F(SkinSetupTest, SkinFilesThatCannotBeReadLeaveTheOwnLook) {
    const QString big = ExeDir + "/skins/Big.skn";
    Write(big, QByteArray(TSkinData::MaxSkinFileSize + 1, ' '));
    TSkinData skin;
    // The three cases are a file one byte over the size limit, a folder, and a missing file. Each
    // yields an empty sheet even though the skin is set active.
    for (const QString& file : {big, ExeDir + "/skins", ExeDir + "/skins/None.skn"}) {
        skin.SetSkinFile(file);
        skin.SetActive(true);
        EXPECT_TRUE(skin.StyleSheet().isEmpty()) << file.toStdString();
        EXPECT_TRUE(qApp->styleSheet().isEmpty());
    }
}

} // namespace
