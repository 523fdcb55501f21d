// The designer's tool letters work wherever the focus is in its window, except in a field that
// types text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include "platform/ScriptedHostUi.h"
#include "platform/ui/ImgView.h"
#include "studio/app/MainUnit.h"
#include "studio/vector/Design.h"

namespace {

struct Designer {
    QTemporaryDir Dir;
    ScriptedHostUi Ui;
    TMainFrm Frm;
    Designer() {
        Frm.OpenSettings = [this] {
            return std::make_unique<QSettings>(Dir.filePath("VexoShow.conf"), QSettings::IniFormat);
        };
        Frm.SetHostUi(&Ui);
        Frm.resize(1000, 800);
        Frm.show();
        Frm.ExpandToolPanel();
        QApplication::processEvents();
    }
    // A key typed into a control, as the keyboard delivers it (through the application).
    void Type(QWidget* target, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(target, &release);
    }
    QToolButton* Checked() const { return qobject_cast<QToolButton*>(Frm.ToolGroup->checkedButton()); }
};

} // namespace

TEST(ToolKeys, TheToolLettersWorkFromEveryControlButFields) {
    Designer d;
    TMainFrm& f = d.Frm;
    auto* moveApply = f.findChild<QPushButton*>(QStringLiteral("MoveApply"));
    ASSERT_NE(moveApply, nullptr);
    // Where the focus lands after a movie is opened (the layers page), a button and the pages.
    f.PageControl1->setCurrentIndex(1);
    struct Case {
        QWidget* Target;
        int Key;
        const char* Text;
        QToolButton* Tool;
    };
    const Case cases[] = {
        {f.CheckListBox1, Qt::Key_E, "e", f.SBEllipse}, {f.CheckListBox1, Qt::Key_R, "r", f.SBRect},
        {f.CheckListBox1, Qt::Key_V, "v", f.SBPointer}, {moveApply, Qt::Key_L, "l", f.SBLine},
        {f.PageControl1, Qt::Key_P, "p", f.SBBezier},   {f.CheckBox1, Qt::Key_A, "a", f.SBArc},
        {f.SBRect, Qt::Key_N, "n", f.SBPolyLines},      {f.ImgView, Qt::Key_B, "b", f.SpeedButton3},
        {f.ScaleCombo, Qt::Key_V, "v", f.SpeedButton3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Target->metaObject()->className()) + " " + c.Text);
        d.Type(c.Target, c.Key, QString::fromUtf8(c.Text));
        EXPECT_EQ(d.Checked(), c.Tool);
    }
    EXPECT_EQ(f.Design()->GetEditMode(), emNodes);

    // Letters typed into fields stay text and leave the tool alone.
    d.Type(f.Edit1, Qt::Key_V, QStringLiteral("v"));
    EXPECT_TRUE(f.Edit1->text().contains(QLatin1Char('v')));
    QWidget* spinField = f.SpinEditMoveH->findChild<QLineEdit*>();
    ASSERT_NE(spinField, nullptr);
    d.Type(f.SpinEditMoveH, Qt::Key_R, QStringLiteral("r"));
    d.Type(spinField, Qt::Key_E, QStringLiteral("e"));
    f.SpinEditMoveH->selectAll();
    d.Type(f.SpinEditMoveH, Qt::Key_5, QStringLiteral("5"));
    EXPECT_EQ(f.SpinEditMoveH->text(), QStringLiteral("5"));
    EXPECT_EQ(d.Checked(), f.SpeedButton3);
    EXPECT_EQ(f.Design()->GetEditMode(), emNodes);
}
