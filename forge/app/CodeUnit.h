#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

namespace forge {

/// "查看代码": the code listing of the program in a read-only text box; closing it empties the box.
class TCodeFrm : public QDialog {
    Q_OBJECT
public:
    explicit TCodeFrm(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    void SetLines(const QStringList& lines);

protected:
    void hideEvent(QHideEvent* event) override;
};

} // namespace forge
