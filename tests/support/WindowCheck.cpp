/*
 * Layout checks on shown Qt windows for gtest tests. CutControls shows the window, walks its child
 * widgets and reports each control that lies outside the window, is smaller than its least size,
 * or shows a shortened placeholder. ShownPlaceholder finds that placeholder from the edit's own
 * paint geometry. UnseenEdges compares two captures along a rectangle's sides, and
 * ExpectFolderRefusedOverWindow answers a modal box with a timer while a deferred open runs.
 */
#include "support/WindowCheck.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/ui/WhenShown.h"

namespace WindowCheck {

namespace {

// A scroll area between the widget and the window means the widget's position follows scrolling,
// so lying outside the window is not counted as cut.
bool InsideScrollArea(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
    return false;
}

// Controls a user types into or clicks (not their own parts: a spin box's edit, a tab bar's
// scroll buttons).
bool IsControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w);
}

// A button without text (a colour swatch, a picture) has nothing to cut.
bool ShowsText(const QWidget* w) {
    auto* b = qobject_cast<const QAbstractButton*>(w);
    return !b || !b->text().isEmpty();
}

// The report label is the class name, then a button's quoted text, then the object name, e.g.
// QPushButton "OK" okButton.
QString Name(const QWidget* w) {
    QString name = QString::fromUtf8(w->metaObject()->className());
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) name += QStringLiteral(" \"%1\"").arg(b->text());
    if (!w->objectName().isEmpty()) name += QStringLiteral(" ") + w->objectName();
    return name;
}

} // namespace

// Rebuilds the frame option the edit paints with, so the style returns the same contents
// rectangle; less the text margins and 4 pixels, that width bounds the elision, e.g. a 100-pixel
// area leaves 96.
QString ShownPlaceholder(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth =
        edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (edit.isReadOnly()) option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    const QRect area = edit.style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, &edit)
                           .marginsRemoved(edit.textMargins());
    return edit.fontMetrics().elidedText(edit.placeholderText(), Qt::ElideRight, area.width() - 4);
}

std::string CutControls(QWidget& window) {
    window.show();
    QApplication::processEvents();
    QStringList cut;
    const QRect whole = window.rect();
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // Hidden widgets, separate windows such as popups, and widgets that scroll are skipped.
        if (!w->isVisible() || w->isWindow() || InsideScrollArea(w, &window)) continue;
        // The widget's rectangle in window coordinates, compared with the window's own rectangle
        // at 0,0.
        const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
        // A control of no size (a picture box with nothing to show yet) has nothing to cut.
        if (!r.isEmpty() && !whole.contains(r))
            cut << QStringLiteral("%1 at %2,%3 %4x%5 outside %6x%7")
                       .arg(Name(w))
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height())
                       .arg(whole.width())
                       .arg(whole.height());
        // A control drawn smaller than it can be has its text or frame cut.
        const bool control = IsControl(w) && ShowsText(w) && !IsControl(w->parentWidget()) &&
                             !qobject_cast<QTabBar*>(w->parentWidget());
        // A widget without a layout can give an invalid hint, and the isValid test below treats
        // that as nothing to check.
        QSize least = w->minimumSizeHint();
        // A push button's least width is the style's wish for a dialog button (80 pixels); what
        // can be cut is its text.
        if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty()) {
            const QFontMetrics m(b->font());
            // E.g. a hint of 80x24, text 30 pixels wide and a font 16 pixels high give a least
            // size of 38x20.
            least = QSize(std::min(least.width(), m.horizontalAdvance(b->text()) + 8),
                          std::min(least.height(), m.height() + 4));
        }
        if (control && least.isValid() && (w->height() < least.height() || w->width() < least.width()))
            cut << QStringLiteral("%1 of %2x%3 below its least size %4x%5")
                       .arg(Name(w))
                       .arg(w->width())
                       .arg(w->height())
                       .arg(least.width())
                       .arg(least.height());
        // An empty line edit shows its placeholder, which it ends with "…" when its text area is
        // narrower, by a fraction of a pixel too.
        if (auto* edit = qobject_cast<const QLineEdit*>(w);
            edit && control && edit->text().isEmpty() && !edit->placeholderText().isEmpty()) {
            const QString shown = ShownPlaceholder(*edit);
            if (shown != edit->placeholderText())
                cut << QStringLiteral("%1 shows \"%2\" of its placeholder \"%3\"")
                           .arg(Name(w), shown, edit->placeholderText());
        }
    }
    // One report per line; no reports give an empty string.
    return cut.join(QLatin1Char('\n')).toStdString();
}

QStringList UnseenEdges(const QImage& before, const QImage& after, QPoint a, QPoint b) {
    // A band counts as marked when any pixel's summed red, green and blue change reaches 96: white
    // to black is 765, while a grey step of 30 per channel is 90 and does not count.
    auto marked = [&](const QRect& band) {
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x) {
                const QColor p = before.pixelColor(x, y), q = after.pixelColor(x, y);
                if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                        std::abs(p.blue() - q.blue()) >= 96)
                    return true;
            }
        return false;
    };
    // Each band is 3 pixels deep from its side and stops 3 pixels short of the corners, so a mark
    // that belongs to another edge at a corner does not count.
    const std::pair<const char*, QRect> bands[] = {
        {"left", QRect(QPoint(a.x(), a.y() + 3), QPoint(a.x() + 2, b.y() - 3))},
        {"right", QRect(QPoint(b.x() - 2, a.y() + 3), QPoint(b.x(), b.y() - 3))},
        {"top", QRect(QPoint(a.x() + 3, a.y()), QPoint(b.x() - 3, a.y() + 2))},
        {"bottom", QRect(QPoint(a.x() + 3, b.y() - 2), QPoint(b.x() - 3, b.y()))},
    };
    QStringList unseen;
    for (const auto& [edge, band] : bands)
        if (!marked(band)) unseen << QString::fromUtf8(edge);
    return unseen;
}

QStringList HiddenTabs(const QWidget& window, const QTabWidget& tabs) {
    QStringList hidden;
    const QTabBar* bar = tabs.tabBar();
    for (int i = 0; i < tabs.count(); ++i) {
        const QRect tab = bar->tabRect(i);
        // A tab is hidden when it is not inside the bar, or when, shifted by the bar's place in
        // the window, it is not inside the window.
        if (!bar->rect().contains(tab) || !window.rect().contains(tab.translated(bar->mapTo(&window, QPoint(0, 0)))))
            hidden << tabs.tabText(i);
    }
    return hidden;
}

int TitleBarWidth(const QString& title) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // E.g. a 200-pixel title at a 16-pixel font height gives 248.
    return metrics.horizontalAdvance(title) + 3 * metrics.height();
}

void SetPointSize(QWidget& widget, int points) {
    if (points == 0) return;
    QFont font = widget.font();
    font.setPointSize(points);
    widget.setFont(font);
}

void ExpectFolderRefusedOverWindow(QWidget& window, const QString& folder, const std::function<bool()>& open) {
    QString text;
    QWidget* parent = nullptr;
    QPoint boxCentre;
    QTimer answer;
    // A zero-interval timer fires on each pass of any event loop, including the box's modal loop,
    // so it can read and accept the box while open is still inside it.
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            parent = box->parentWidget();
            boxCentre = box->geometry().center();
            box->accept();
        }
    });
    answer.start();
    bool ran = false, opened = true;
    RunWhenShown(&window, [&] {
        ran = true;
        opened = open();
    });
    // One event pass before showing; open must not have run yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran) << "the file waits for the window";
    window.show();
    // Up to 200 passes of at most 10 ms each for the deferred open to run.
    for (int i = 0; i < 200 && !ran; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(ran);
    EXPECT_FALSE(opened);
    EXPECT_EQ(text, QStringLiteral("无法打开文件“%1”：这是一个文件夹，不是文件").arg(folder));
    EXPECT_EQ(parent, &window);
    // The box centre must be within 4 pixels of the window centre, measured as Manhattan distance.
    EXPECT_LE((boxCentre - window.geometry().center()).manhattanLength(), 4);
}

} // namespace WindowCheck
