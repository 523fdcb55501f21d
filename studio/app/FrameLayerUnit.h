#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class IGridDialogHost;

/// The beat-layer dialog ("节拍图层"): the grid layers of the editor, with adding, opening and
/// removing layers. Not modal; freed when closed.
class TFrameLayerFrm : public QDialog {
    Q_OBJECT
public:
    explicit TFrameLayerFrm(IGridDialogHost* editor, QWidget* parent = nullptr);
    ~TFrameLayerFrm() override;

    /// The list holds "第%d层" per layer, the current layers selected.
    void Refresh();
    /// A click in the list: the first selected layer becomes the only current one.
    void ListBox1Click();
    /// "添加新图层": the new-grid dialog for an added layer.
    void AddClick();
    /// "打开新图层": files opened into a new layer.
    void OpenClick();
    /// "删除图层": removes the first selected layer (layer 0 when none is selected).
    void DeleteClick();

    QListWidget* ListBox1 = nullptr;
    QPushButton* ButtonAdd = nullptr;
    QPushButton* ButtonOpen = nullptr;
    QPushButton* ButtonDelete = nullptr;

private:
    /// Shows the current layer from its first beat.
    void ShowCurrentLayer();
    IGridDialogHost* Editor;
};
