#pragma once

#include <QDialog>

class QPushButton;
class QSpinBox;

namespace forge {

class TMainFrm;

/// "调整网格大小": the cell size of the current layer and the canvas.
class TchangeSizeFrm : public QDialog {
    Q_OBJECT
public:
    explicit TchangeSizeFrm(TMainFrm* main);

    QSpinBox* celw;
    QSpinBox* celh;
    QPushButton* OkButton;
    QPushButton* CancelButton;

    void OkButtonClick();

private:
    TMainFrm* Main;
};

} // namespace forge
