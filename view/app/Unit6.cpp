#include "view/app/Unit6.h"

#include <algorithm>
#include <cstdio>

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

#include "platform/ui/QtHostUi.h"
#include "view/app/ExportAviSelStepRange.h"
#include "view/app/Unit1.h"

namespace view {

TForm6::TForm6(HostUi* ui, TMainFrm& main, TExportAviSelStepRangeDlg& range, QWidget* parent)
    : QWidget(parent, Qt::Window), Ui(ui), Main(main), Range(range) {
    // Its boxes and its save dialog stand over this window: over the player they would bring the
    // player in front of it when they close. Over Qt's own boxes it has a host of its own.
    if (dynamic_cast<QtHostUi*>(ui)) {
        OwnUi = std::make_unique<QtHostUi>(this);
        Ui = OwnUi.get();
    }
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("AVI输出"));
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1->setMouseTracking(true);
    LabeledEdit1->installEventFilter(this);
    Button1 = new QPushButton(QStringLiteral("浏览"), this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setRange(1, 50);
    SpinEdit1->setValue(20);
    Gauge1 = new QProgressBar(this);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Button2 = new QPushButton(QStringLiteral("开始"), this);
    Button3 = new QPushButton(QStringLiteral("退出"), this);
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("输出AVI文件名        "), this));
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(LabeledEdit1, 1);
    nameRow->addWidget(Button1);
    layout->addLayout(nameRow);
    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(new QLabel(QStringLiteral("播放速度 (帧\\秒)       "), this));
    speedRow->addWidget(SpinEdit1);
    speedRow->addStretch();
    layout->addLayout(speedRow);
    layout->addWidget(new QLabel(QStringLiteral("制作AVI文件进度    "), this));
    layout->addWidget(Gauge1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    layout->addLayout(buttons);
}

void TForm6::ShowOutput() {
    // Each time it comes up it stands centred on the player, as the range dialog does; while it
    // is up it stays where the user put it.
    if (!isVisible()) CentreOnPlayer();
    show();
    raise();
}

void TForm6::CentreOnPlayer() {
    // The size it will show at, which a first show would otherwise only give it then.
    if (!testAttribute(Qt::WA_Resized)) adjustSize();
    // A hidden window has no frame yet: it is taken to get one like the player's.
    const QSize frame = (Main.frameGeometry().size() - Main.size()).expandedTo(QSize(0, 0));
    QRect outer(QPoint(0, 0), size() + frame);
    outer.moveCenter(Main.frameGeometry().center());
    // Centred on a player near the screen's edge it would stick out: it is moved back inside.
    if (const QScreen* screen = Main.screen()) {
        const QRect area = screen->availableGeometry();
        outer.moveLeft(
            std::clamp(outer.left(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())));
        outer.moveTop(
            std::clamp(outer.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    }
    move(outer.topLeft());
}

void TForm6::showEvent(QShowEvent*) {
    UpdateHint();
}

void TForm6::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window, as "退出" does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TForm6::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LabeledEdit1 && (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)) {
        UpdateHint();
        if (!LabeledEdit1->text().isEmpty())
            QToolTip::showText(QCursor::pos(), LabeledEdit1->text(), LabeledEdit1);
    }
    return QWidget::eventFilter(watched, event);
}

void TForm6::UpdateHint() {
    // The hint shows the whole file name, which the edit may be too narrow for.
    LabeledEdit1->setToolTip(LabeledEdit1->text());
}

void TForm6::Say(const QString& text, const QString& caption, TMsgIcon icon) {
    Ui->MessageBox(text, caption, icon);
    KeepInFront();
}

void TForm6::KeepInFront() {
    if (!isVisible()) return;
    raise();
    activateWindow();
}

void TForm6::Button1Click() {
    const QString name =
        Ui->SaveFileName(QStringLiteral("保存为AVI文件"), QStringLiteral("AVI文件(*.avi)|*.avi"),
                         LabeledEdit1->text(), QStringLiteral("avi"));
    KeepInFront();
    if (!name.isEmpty()) {
        LabeledEdit1->setText(name);
        UpdateHint();
    }
}

void TForm6::DrawExportFrame(int index, QImage& bitmap) {
    bitmap.fill(Qt::black);
    const TPlayerDocument* doc = Main.Document();
    TFrameRenderer& frames = Main.Renderer();
    if (Main.IsMovieMode())
        frames.RenderMovieFrame(*doc, index);
    else
        frames.RenderGridFrame(*doc, index);
    frames.Frame.EndPaint();
    QPainter p(&bitmap);
    if (!frames.Frame.IsEmpty()) p.drawImage(0, 0, frames.Frame.Bitmap());
    const QSize corner = Main.CornerSize();
    const QImage cornerPicture = Main.CornerPicture();
    if (!cornerPicture.isNull())
        p.drawImage(QRect(bitmap.width() - corner.width(), bitmap.height() - corner.height(), corner.width(),
                          corner.height()),
                    cornerPicture);
}

void TForm6::WriteAviFrames(TAviWriter& writer, int first, QImage& bitmap, int count) {
    try {
        DrawExportFrame(first, bitmap);
        if (Quality == 1)
            writer.OpenStream24(bitmap);
        else
            writer.OpenStream8(bitmap);
        for (int i = 1; i < count; ++i) {
            DrawExportFrame(first + i, bitmap);
            if (Quality == 1)
                writer.AddFrame24(bitmap, i);
            else
                writer.AddFrame8(bitmap, i);
            Gauge1->setValue(std::clamp((first + i) * 100 / std::max(1, End - 1), 0, 100));
            Gauge1->repaint();
        }
    } catch (...) {
        writer.CloseStream();
        throw;
    }
    writer.CloseStream();
}

void TForm6::Button2Click() {
    // Only the program or movie shown is written, never one an AVI video has replaced.
    if (!Main.CommandEnabled(EViewCmd::MakeAvi)) return;
    const QString fileName = LabeledEdit1->text();
    if (fileName.isEmpty()) {
        Say(QStringLiteral("你没有选择AVI文件"), QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    }
    int start = 0, end = 0;
    if (!Range.ReadRange(start, end)) return;
    const TPlayerDocument* doc = Main.Document();
    if (!doc) return;
    // The movie may have changed since the range was checked.
    const QString message = TExportAviSelStepRangeDlg::RangeMessage(start, end, doc->FrameCount());
    if (!message.isEmpty()) {
        Say(message, QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    }
    End = end;
    Quality = Range.Quality();
    QString written = fileName;
    try {
        const QScreen* screen = QGuiApplication::primaryScreen();
        TAviWriter writer(screen ? screen->geometry().width() : 640,
                          screen ? screen->geometry().height() : 480);
        writer.FrameTime = 1000 / SpinEdit1->value();
        writer.Stretch = true;
        Gauge1->setValue(0);

        // The picture, with room below it for the corner picture.
        const QSize picture = Main.PictureSize();
        const QSize corner = Main.CornerSize();
        const int width = picture.width();
        const int height = picture.height() + corner.height() + 15;
        if (width < 1 || picture.height() < 1 || width > TAviWriter::MaxSide ||
            height > TAviWriter::MaxSide || int64_t(width) * picture.height() > TPlayerLimits::MaxBitmapArea)
            throw EAviError("Failed to set AVI stream format", TAviWriter::SizeRefusal(width, height));
        QImage bitmap(width, height, QImage::Format_RGB32);
        if (bitmap.isNull()) throw EAviError("Failed to set AVI stream format", QStringLiteral("内存不足"));
        writer.Width = width;
        writer.Height = height;

        const int64_t saved = SavedBitmapSize(width, height, Quality == 1 ? 24 : 8);
        TBusyCursor busy(Ui);
        for (const TAviFilePart& part : PlanAviFiles(fileName, start, end, Range.Split(), saved)) {
            writer.FileName = written = part.FileName;
            WriteAviFrames(writer, part.First, bitmap, part.Count);
        }
    } catch (const EVexoError& e) {
        // A failed export ends as any long operation does: the progress goes back to 0.
        Gauge1->setValue(0);
        Main.RedrawPosition();
        // The user reads why in words of their own; the writer's text goes to the log.
        const auto* avi = dynamic_cast<const EAviError*>(&e);
        std::fprintf(stderr, "VexoView: AVI export failed: %s: %s\n", qPrintable(written), e.what());
        Say(QStringLiteral("无法制作AVI文件 %1：\n%2").arg(written, avi ? avi->Reason() : e.Message()),
            QStringLiteral("错误"), TMsgIcon::Error);
        return;
    }
    Main.RedrawPosition();
    Gauge1->setValue(100);
    Say(QStringLiteral("AVI文件制作完成"), QStringLiteral("信息"), TMsgIcon::Information);
}

} // namespace view
