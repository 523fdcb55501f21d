#include "studio/app/XSpinEdit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr int SpinButtonWidth = 15;
constexpr int SpinButtonHeight = 17;
/// The system's border height that the edit's minimum height counts four times.
constexpr int BorderHeight = 1;

/// The user's locale, without thousands separators: they are neither written nor accepted.
QLocale NumberLocale() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

} // namespace

TSpinButton::TSpinButton(QWidget* parent) : QWidget(parent) {
    UpButton = new QToolButton(this);
    DownButton = new QToolButton(this);
    UpButton->setArrowType(Qt::UpArrow);
    DownButton->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {UpButton, DownButton}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setAutoRaise(false);
    }
    connect(UpButton, &QToolButton::clicked, this, [this] { Clicked(true); });
    connect(DownButton, &QToolButton::clicked, this, [this] { Clicked(false); });
    setFocusPolicy(Qt::NoFocus);
    resize(SpinButtonWidth, SpinButtonHeight);
}

void TSpinButton::Clicked(bool up) {
    if (FocusControl && FocusControl->isEnabled() && FocusControl->isVisible())
        FocusControl->setFocus(Qt::MouseFocusReason);
    const auto& handler = up ? OnUpClick : OnDownClick;
    if (handler) handler();
}

void TSpinButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int half = height() / 2;
    UpButton->setGeometry(0, 0, width(), half);
    DownButton->setGeometry(0, half, width(), height() - half);
}

TXSpinEdit::TXSpinEdit(QWidget* parent) : QLineEdit(parent) {
    Button = new TSpinButton(this);
    Button->FocusControl = this;
    Button->OnUpClick = [this] { Up(); };
    Button->OnDownClick = [this] { Down(); };
    setText(QStringLiteral("0"));
    // The arrows move to the right edge with the first resize (on showing).
    setMinimumHeight(MinHeight());
}

long double TXSpinEdit::Value() const {
    bool ok = false;
    const double v = NumberLocale().toDouble(text().trimmed(), &ok);
    // "inf" and "nan" parse but are no number a user can step or store.
    if (!ok || !std::isfinite(v)) return MinValue;
    return v;
}

void TXSpinEdit::SetValue(long double value) {
    const double v = static_cast<double>(CheckValue(value));
    // Fixed notation while the whole part fits 15 digits, as the precision allows.
    if (std::isfinite(v) && std::fabs(v) < 1e15)
        setText(NumberLocale().toString(v, 'f', 2));
    else
        setText(NumberLocale().toString(v, 'g', 15));
}

long double TXSpinEdit::CheckValue(long double x) const {
    if (MinValue == MaxValue) return x;
    if (x < MinValue) return MinValue;
    if (x > MaxValue) return MaxValue;
    return x;
}

void TXSpinEdit::SetEditorEnabled(bool enabled) {
    FEditorEnabled = enabled;
    setAcceptDrops(enabled);
}

void TXSpinEdit::Up() {
    if (isReadOnly())
        Beep();
    else
        SetValue(Value() + Increment);
}

void TXSpinEdit::Down() {
    if (isReadOnly())
        Beep();
    else
        SetValue(Value() - Increment);
}

bool TXSpinEdit::IsValidChar(QChar key) const {
    const char16_t c = key.unicode();
    const QString decimal = NumberLocale().decimalPoint();
    bool valid = c == u'+' || c == u'-' || (c >= u'0' && c <= u'9') ||
                 (decimal.size() == 1 && key == decimal[0]) || (c < 32 && c != 13);
    if (!FEditorEnabled && valid && (c >= 32 || c == 8)) valid = false;
    return valid;
}

int TXSpinEdit::MinHeight() const {
    const int textHeight = fontMetrics().height();
    const int systemHeight = QFontMetrics(QApplication::font()).height();
    return 4 * BorderHeight + textHeight + std::min(textHeight, systemHeight) / 4 + 2;
}

void TXSpinEdit::Beep() {
    QApplication::beep();
}

template <class F> void TXSpinEdit::Locked(F handler) {
    if (FEditorEnabled || isReadOnly()) {
        handler();
        return;
    }
    // The edit's own read-only mode keeps selection, copying and moving the caret but refuses
    // every change of the text.
    setReadOnly(true);
    handler();
    setReadOnly(false);
}

void TXSpinEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up)
        Up();
    else if (event->key() == Qt::Key_Down)
        Down();
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        event->accept();
        return;
    }
    // Delete is a key, not a character: it reaches the edit (locked while the editor is off).
    const QString typed = event->text();
    if (!typed.isEmpty() && event->key() != Qt::Key_Delete && typed[0] != QChar(0x7f) &&
        !IsValidChar(typed[0])) {
        Beep();
        // Enter is refused here but still reaches the window, which may press its default button.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            event->ignore();
        else
            event->accept();
        return;
    }
    Locked([&] { QLineEdit::keyPressEvent(event); });
}

void TXSpinEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Composed text is typed text: each character must be valid.
    const QString committed = event->commitString();
    bool valid = FEditorEnabled;
    for (QChar c : committed)
        valid = valid && IsValidChar(c);
    if (!committed.isEmpty() && !valid) {
        event->accept();
        Beep();
        return;
    }
    if (!FEditorEnabled) {
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void TXSpinEdit::contextMenuEvent(QContextMenuEvent* event) {
    Locked([&] { QLineEdit::contextMenuEvent(event); });
}

void TXSpinEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the selection on X11.
    Locked([&] { QLineEdit::mouseReleaseEvent(event); });
}

void TXSpinEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (AutoSelect && QApplication::mouseButtons() == Qt::NoButton) selectAll();
}

void TXSpinEdit::focusOutEvent(QFocusEvent* event) {
    const long double v = Value();
    if (CheckValue(v) != v) SetValue(v);
    QLineEdit::focusOutEvent(event);
}

void TXSpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    SetEditRect();
}

void TXSpinEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        setMinimumHeight(MinHeight());
        SetEditRect();
    }
}

void TXSpinEdit::SetEditRect() {
    if (!Button) return;
    const int w = Button->width();
    if (hasFrame())
        Button->setGeometry(width() - w - 5, 0, w, std::max(0, height() - 5));
    else
        Button->setGeometry(width() - w, 1, w, std::max(0, height() - 3));
    // The text ends two pixels before the arrows.
    setTextMargins(0, 0, std::max(0, width() - Button->x() + 2), 0);
}
