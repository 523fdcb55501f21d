#pragma once

#include <QIcon>
#include <QString>

class QDialog;
class QLayout;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

/// Small pieces the programs' dialogs are built from.
namespace DialogKit {

/// A spin box with its range and starting value.
QSpinBox* Spin(QWidget* parent, int min, int max, int value);

/// Lays out a dialog as its body above a right-aligned row of "确定" (the default button) and
/// the cancel button; the caller connects both.
void AddButtons(QDialog* dialog, QLayout* body, QPushButton*& ok, QPushButton*& cancel,
                const QString& cancelText = QStringLiteral("取消"));

/// Adds a page to `tabs` with its fields (`body`) above its own right-aligned "确定" and "取消";
/// the caller connects both.
QWidget* AddTabPage(QTabWidget* tabs, const QString& caption, QLayout* body, QPushButton*& ok,
                    QPushButton*& cancel);

/// An icon that shows a short text (a glyph or two) centred: the direction buttons' pictures.
QIcon GlyphIcon(const QString& glyph);

/// The least width a window needs for the window system to show `title` whole: it draws the
/// title in a font like the application's, often bold, beside an icon and up to three buttons.
int TitleBarWidth(const QString& title);

} // namespace DialogKit
