#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace forge {

class IOptionsHost;

/// "选项": switches the undo journals on or off.
class TOptionFrm : public QDialog {
    Q_OBJECT
public:
    explicit TOptionFrm(IOptionsHost* host, QWidget* parent = nullptr);

    QCheckBox* CheckBox1; ///< "撤消功能"
    QPushButton* OkButton;

    /// Both journals on exactly when "撤消功能" is ticked; off empties them.
    void OkButtonClick();

private:
    IOptionsHost* Host;
};

} // namespace forge
