#pragma once

#include <functional>

#include <QLineEdit>

class QToolButton;

/// The up-down arrow pair beside a spin edit: clicking an arrow reports it and hands the
/// keyboard focus to the control it serves.
class TSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit TSpinButton(QWidget* parent = nullptr);

    /// The control that takes the focus when an arrow is clicked.
    QWidget* FocusControl = nullptr;
    std::function<void()> OnUpClick;
    std::function<void()> OnDownClick;

    QToolButton* UpButton = nullptr;
    QToolButton* DownButton = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Clicked(bool up);
};

/// An edit box with arrows that holds a decimal number with a step and optional limits (the pen
/// width of the property sheet steps by 0.5).
class TXSpinEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TXSpinEdit(QWidget* parent = nullptr);

    /// Lower and upper limit; equal limits mean no limit.
    long double MinValue = 0;
    long double MaxValue = 0;
    /// Step of the arrows and the arrow keys.
    long double Increment = 1.0;
    /// On focus from the keyboard all text is selected.
    bool AutoSelect = true;

    /// The number in the text (locale's decimal separator); a text that is no number reads as
    /// `MinValue`.
    long double Value() const;
    /// Limits the value and shows it in fixed-point notation with two decimals.
    void SetValue(long double value);
    /// x itself when the limits are equal, otherwise x limited to `MinValue` … `MaxValue`.
    long double CheckValue(long double x) const;

    bool EditorEnabled() const { return FEditorEnabled; }
    /// Off: typing, cutting, pasting and deleting leave the text alone; the arrows still step.
    void SetEditorEnabled(bool enabled);

    /// Steps the value up by `Increment`; beeps when the edit is read-only.
    virtual void Up();
    /// Steps the value down by `Increment`; beeps when the edit is read-only.
    virtual void Down();
    /// "+", "-", digits, the decimal separator and control characters but Enter; with the editor
    /// off, backspace and printable characters are refused.
    virtual bool IsValidChar(QChar key) const;

    /// The lowest height that still shows the text and the arrows.
    int MinHeight() const;

    TSpinButton* Button = nullptr;

protected:
    /// Signals a refused key or step.
    virtual void Beep();

    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetEditRect();
    /// Runs the edit's own handling of an event with typing locked while the editor is off.
    template <class F> void Locked(F handler);

    bool FEditorEnabled = true;
};
