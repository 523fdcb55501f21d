// The designer window's commands: menus, tool bar, keys, tool panel and right panel pages. The
// operations on the document live in the engine units; these handlers collect the window's
// input and call them.
#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QToolButton>

#include "platform/ui/ImgView.h"
#include "studio/app/ImgDesignView.h"
#include "studio/app/MainUnit.h"
#include "studio/app/SkinSetupUnit.h"
#include "studio/vector/Design.h"
#include "studio/vector/GraphicBitmap.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"

namespace {

const QString PictureFilter = QStringLiteral("图片文件(*.bmp;*.jpg;*.jpeg;*.png)|*.bmp;*.jpg;*.jpeg;*.png");

// Saves the picture through a temporary file renamed over the target.
bool SaveImage(const QImage& image, const QString& file, const char* format) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    if (!image.save(&out, format)) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace

void TMainFrm::BindCommands() {
    auto redraw = [this](void (TDesign::*op)()) {
        return [this, op] {
            (Design.get()->*op)();
            RedrawCanvas();
        };
    };
    BindCommand(QStringLiteral("关闭"), [this] { close(); });
    BindCommand(QStringLiteral("恢复"), redraw(&TDesign::Undo));
    BindCommand(QStringLiteral("撤销"), redraw(&TDesign::Redo));
    BindCommand(QStringLiteral("复制"), [this] { Design->CopySelection(); });
    BindCommand(QStringLiteral("剪切"), redraw(&TDesign::CutSelection));
    BindCommand(QStringLiteral("粘贴"), redraw(&TDesign::Paste));
    BindCommand(QStringLiteral("删除  (Del)"), redraw(&TDesign::Delete));
    BindCommand(QStringLiteral("成组(Ctrl+G)"), redraw(&TDesign::GroupSelection));
    BindCommand(QStringLiteral("解组(Ctrl+Shift+G)"), [this] { UngroupClick(); });
    BindCommand(QStringLiteral("全选"), [this] { ActionSelectAllExecute(); });
    BindCommand(QStringLiteral("反选(Ctrl+Shift+I)"), redraw(&TDesign::InvertSelection));
    BindCommand(QStringLiteral("转为灯带"), [this] {
        Design->SetLightStrip(true);
        RedrawCanvas();
    });
    BindCommand(QStringLiteral("撤销灯带"), [this] {
        Design->SetLightStrip(false);
        RedrawCanvas();
    });
    BindCommand(QStringLiteral("转为遮罩层(Ctrl+M)"), redraw(&TDesign::MakeMask));
    BindCommand(QStringLiteral("撤销遮罩层(Ctrl+Shift+M)"), redraw(&TDesign::RemoveMask));
    BindCommand(QStringLiteral("转为alpha通道图片"), [this] {
        Design->SetAlphaPictures(true);
        RedrawCanvas();
    });
    BindCommand(QStringLiteral("恢复到普通图片"), [this] {
        Design->SetAlphaPictures(false);
        RedrawCanvas();
    });
    BindCommand(QStringLiteral("合并图片"), redraw(&TDesign::MergePictures));
    BindCommand(QStringLiteral("网格设计区"), [this] { ActionWanggeExecute(); });
    BindCommand(QStringLiteral("播放"), [this] { PlayExecute(); });
    BindCommand(QStringLiteral("移动"), [this] { ShowTransformPage(0, 0); });
    BindCommand(QStringLiteral("旋转"), [this] { ShowTransformPage(0, 1); });
    BindCommand(QStringLiteral("镜像"), [this] { ShowTransformPage(0, 2); });
    BindCommand(QStringLiteral("同心图形"), [this] { ShowTransformPage(0, 0); });
    BindCommand(QStringLiteral("图层管理"), [this] { ShowTransformPage(1, -1); });
    BindCommand(QStringLiteral("添加音乐"), [this] { AddMusicClick(); });
    BindCommand(QStringLiteral("删除音乐"), [this] { DeleteMusicClick(); });
    BindCommand(QStringLiteral("更换皮肤"), [this] { SkinClick(); });
    BindCommand(QStringLiteral("提取图片"), [this] { ExtractPictureClick(); });
    BindCommand(QStringLiteral("加载空中玫瑰"), [this] {
        const QString file = FHost->OpenFileName(QStringLiteral("加载空中玫瑰"), PictureFilter);
        if (file.isEmpty()) return;
        TBusyCursor busy(FHost);
        Design->ImportSkyRose(file);
        RedrawCanvas();
    });

    // The tool panel.
    connect(SBPointer, &QToolButton::clicked, this, &TMainFrm::SBPointerClick);
    connect(SBRatote, &QToolButton::clicked, this, &TMainFrm::SBRatoteClick);
    connect(SpeedButton3, &QToolButton::clicked, this, &TMainFrm::SpeedButton3Click);
    const std::pair<QToolButton*, uint8_t> kinds[] = {
        {SBLine, dkLine},     {SBRect, dkRectangle}, {SBEllipse, dkEllipse}, {SBPolyGon, dkPolygon},
        {SBPolyStar, dkStar}, {SBBezier, dkBezier},  {SBArc, dkArc},         {SBPolyLines, dkPolyLine}};
    for (const auto& [button, kind] : kinds)
        connect(button, &QToolButton::clicked, this, [this, b = button, k = kind] { DrawKindClick(k, b); });
    connect(SBImage, &QToolButton::clicked, this, &TMainFrm::SBImageClick);
    connect(SBFont, &QToolButton::clicked, this, &TMainFrm::SBFontClick);
    connect(ColorGrid1, &TColorGrid::Change, this, &TMainFrm::ColorGrid1Change);
    connect(CheckBox1, &QCheckBox::clicked, this, &TMainFrm::CheckBox1Click);
}

void TMainFrm::SelectTool(QToolButton* button) {
    if (button) button->setChecked(true);
}

void TMainFrm::SBPointerClick() {
    SelectTool(SBPointer);
    if (Design->GetRubberBand()) SetFrameRotate(false);
    Design->SetEditMode(emPointer);
    RedrawCanvas();
}

void TMainFrm::SBRatoteClick() {
    SelectTool(SBRatote);
    SetFrameRotate(true);
    Design->SetEditMode(emRotate);
    RedrawCanvas();
}

void TMainFrm::SpeedButton3Click() {
    SelectTool(SpeedButton3);
    Design->SetEditMode(emNodes);
    RedrawCanvas();
}

void TMainFrm::DrawKindClick(uint8_t kind, QToolButton* button) {
    SelectTool(button);
    Design->SetDrawKind(kind);
    RedrawCanvas();
}

void TMainFrm::SBImageClick() {
    SelectTool(SBImage);
    Design->SetEditMode(emPointer);
    const QString file = FHost->OpenFileName(QStringLiteral("输入图片"), PictureFilter);
    if (!file.isEmpty()) {
        TBusyCursor busy(FHost);
        Design->ImportPicture(file);
    }
    SelectTool(SBPointer);
    RedrawCanvas();
}

void TMainFrm::ColorGrid1Change() {
    const uint32_t colour = ColorGrid1->ForegroundColor();
    for (TGraphicBase* shape : Design->GetSelectionList()) {
        shape->SetPenColor(colour);
        shape->SetBrushColor(colour);
        shape->SetFilled(CheckBox1->isChecked());
    }
    RedrawCanvas();
}

void TMainFrm::CheckBox1Click() {
    for (TGraphicBase* shape : Design->GetSelectionList())
        shape->SetFilled(CheckBox1->isChecked());
    RedrawCanvas();
}

void TMainFrm::ActionSelectAllExecute() {
    // Only for the designer while it is the active window, whatever routed the shortcut here.
    if (!ActiveForm || ActiveForm() != this) return;
    Design->SelectAll();
    RedrawCanvas();
}

void TMainFrm::UngroupClick() {
    Design->Ungroup();
    if (SBRatote->isChecked()) SBPointerClick();
    RedrawCanvas();
}

void TMainFrm::ShowTransformPage(int outer, int inner) {
    PageControl1->setCurrentIndex(outer);
    if (outer == 0 && inner >= 0) PageControl2->setCurrentIndex(inner);
    if (ToolPanelCollapsed()) ExpandToolPanel();
}

void TMainFrm::AddMusicClick() {
    const QString file =
        FHost->OpenFileName(QStringLiteral("添加音乐"), QStringLiteral("音乐文件(*.mp3)|*.mp3"));
    // The dialog only offers files that exist; a vanished one is not taken.
    if (file.isEmpty() || !QFileInfo(file).isFile()) return;
    MusicPath = QFileInfo(file).absoluteFilePath();
}

void TMainFrm::DeleteMusicClick() {
    MusicPath.clear();
}

void TMainFrm::SkinClick() {
    // Made when none is open; the dialog frees itself when it closes.
    if (!SkinFrm) {
        SkinFrm = new TSknSetupFrm(SkinData1, this);
        SkinFrm->OpenSettings = OpenSettings;
    }
    ExecDialog(*SkinFrm);
}

void TMainFrm::ExtractPictureClick() {
    const auto& selection = Design->GetSelectionList();
    if (selection.size() != 1) return;
    auto* picture = dynamic_cast<TGraphicBitmap*>(selection.front());
    if (!picture || picture->Picture.Empty()) return;
    const QString file = FHost->SaveFileName(QStringLiteral("提取图片"),
                                             QStringLiteral("Png文件(*.png)|*.png|位图文件(*.bmp)|*.bmp"),
                                             QString(), QStringLiteral("png"));
    if (file.isEmpty()) return;
    const TBitmap32& bits = picture->Picture;
    // The pixels' words are 0xAARRGGBB, the layout of a 32-bit ARGB image.
    const QImage argb(reinterpret_cast<const uchar*>(bits.Bits()), bits.Width(), bits.Height(),
                      bits.Width() * 4, QImage::Format_ARGB32);
    bool ok;
    if (file.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive))
        ok = SaveImage(argb.convertToFormat(QImage::Format_RGB888), file, "BMP");
    else
        ok = SaveImage(argb.copy(), file, "PNG");
    if (!ok) FHost->Error(QStringLiteral("无法保存文件 %1").arg(QFileInfo(file).fileName()));
}

// ---- keys and zoom

void TMainFrm::ImgViewKeyDown(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier,
               alt = mods & Qt::AltModifier;
    const uint8_t mode = Design->GetEditMode();
    event->accept();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (mode == emPerspective) {
            Design->SetEditMode(emPointer);
            Design->ApplyPerspective();
            RedrawCanvas();
        }
        return;
    }
    if (key == Qt::Key_Escape) {
        if (mode == emPerspective) {
            Design->SetEditMode(emPointer);
            Design->CancelPerspective();
            RedrawCanvas();
        }
        return;
    }
    if (key == Qt::Key_Space) {
        PanFlag = true;
        DesignView->SetCursor(252);
        return;
    }
    if (key == Qt::Key_Delete) {
        Design->Delete();
        RedrawCanvas();
        return;
    }
    switch (key) {
    case Qt::Key_A:
        DrawKindClick(dkArc, SBArc);
        return;
    case Qt::Key_E:
        DrawKindClick(dkEllipse, SBEllipse);
        return;
    case Qt::Key_L:
        DrawKindClick(dkLine, SBLine);
        return;
    case Qt::Key_N:
        DrawKindClick(dkPolyLine, SBPolyLines);
        return;
    case Qt::Key_P:
        DrawKindClick(dkBezier, SBBezier);
        return;
    case Qt::Key_R:
        DrawKindClick(dkRectangle, SBRect);
        return;
    case Qt::Key_B:
        SpeedButton3Click();
        return;
    case Qt::Key_I:
        SBImageClick();
        return;
    case Qt::Key_V:
        SBPointerClick();
        return;
    case Qt::Key_T:
        if (ctrl && mode == emPointer) {
            Design->BeginPerspective();
            RedrawCanvas();
        } else if (!ctrl && mode == emDraw) {
            SBFontClick();
        }
        return;
    default:
        break;
    }
    const bool plus = key == Qt::Key_Equal || (key == Qt::Key_Plus && (mods & Qt::KeypadModifier));
    const bool minus = key == Qt::Key_Minus;
    if (ctrl && plus) {
        ZoomIn();
        return;
    }
    if (ctrl && minus) {
        ZoomOut();
        return;
    }
    int dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    default:
        event->ignore();
        return;
    }
    if (shift)
        KeyMove(dx, dy);
    else if (ctrl)
        KeyResize(dx, dy);
    else if (alt) {
        if (dy != 0) KeyPreviousNext(dy < 0);
    } else
        KeyMove(dx * 10, dy * 10);
}

void TMainFrm::ShowScale() {
    const QString text = QStringLiteral("%1%").arg(std::lround(ViewScale() * 100));
    if (ScaleCombo->currentText() != text) ScaleCombo->setEditText(text);
}

void TMainFrm::ZoomIn() {
    SetViewScale(std::min(ViewScale() * 1.1, 8.0));
}

void TMainFrm::ZoomOut() {
    SetViewScale(std::max(ViewScale() / 1.1, 0.2));
}

void TMainFrm::ScaleComboChange() {}

void TMainFrm::PropertyClick() {}

void TMainFrm::SBFontClick() {}

void TMainFrm::SetFrameRotate(bool) {}

void TMainFrm::KeyMove(int, int) {}

void TMainFrm::KeyResize(int, int) {}

void TMainFrm::KeyPreviousNext(bool) {}
