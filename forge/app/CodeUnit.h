#pragma once

#include <functional>
#include <vector>

#include <QDialog>

class QListView;
class TLineData;

namespace forge {

class TCodeListModel;
class TLayer;

/// "查看代码": the code listing of the program, read only, one row per beat. The rows are made
/// from the beats as they are shown, so the whole listing scrolls from the first beat to the
/// last in the memory of the rows on screen; closing the window lets the listing go.
class TCodeFrm : public QDialog {
    Q_OBJECT
public:
    explicit TCodeFrm(QWidget* parent = nullptr);

    /// Lists the beats of the layer `layer` returns, for these channels.
    void SetListing(std::function<const TLayer*()> layer, std::vector<TLineData> channels);
    /// While shown, the rows follow the program's beats (their count and their cells).
    void Refresh();

    QListView* List;
    TCodeListModel* Model;

protected:
    void hideEvent(QHideEvent* event) override;
};

} // namespace forge
