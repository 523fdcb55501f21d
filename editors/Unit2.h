#pragma once

#include <vector>

#include <QStringList>
#include <QWidget>

class IWiringHost;
class QLabel;

/// The wiring information window: one label per wiring line of the cell under the mouse.
/// Labels are made as needed and kept while the window lives.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(IWiringHost* host, QWidget* parent = nullptr);

    /// Hides every label, makes labels until there is one more than lines, and shows line i
    /// (with five blanks appended) in label i.
    void ShowList(const QStringList& lines);
    /// Shows the window. The first time it stands in the top right corner of `area` (the
    /// editor's grid view), so that it hides none of the editor's menus and tool bars; then
    /// wherever the user puts it.
    void ShowOver(const QWidget* area);

    std::vector<QLabel*> Labels;
    int LabelCount = 0;

protected:
    /// Closing tells the host (which unchecks "显示线路信息").
    void closeEvent(QCloseEvent* event) override;

private:
    IWiringHost* Host;
    bool Placed = false;
};
