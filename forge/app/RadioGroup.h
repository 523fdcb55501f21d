#pragma once

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace forge {

/// A framed group of radio buttons with one chosen item, laid out in `columns` columns.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, int itemIndex = 0, int columns = 1,
                QWidget* parent = nullptr);

    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const { return Buttons[size_t(index)]; }
    int Count() const { return int(Buttons.size()); }
    /// Shows new captions for the items (the count stays).
    void SetItems(const QStringList& items);

signals:
    void Changed(int index);

private:
    QButtonGroup* Group;
    std::vector<QRadioButton*> Buttons;
};

} // namespace forge
