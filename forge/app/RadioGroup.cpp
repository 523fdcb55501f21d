#include "forge/app/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace forge {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int itemIndex, int columns,
                         QWidget* parent)
    : QGroupBox(caption, parent), Group(new QButtonGroup(this)) {
    auto* grid = new QGridLayout(this);
    // Rows per column, rounded up. For example, 5 items in 2 columns gives (5+1)/2 = 3, so items 0
    // to 2 fill column 0 and items 3 and 4 fill column 1.
    const int perColumn = (int(items.size()) + columns - 1) / std::max(columns, 1);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        Group->addButton(b, i);
        grid->addWidget(b, i % std::max(perColumn, 1), i / std::max(perColumn, 1));
        Buttons.push_back(b);
    }
    // The starting choice is made before the connect, so it emits no `Changed`.
    SetItemIndex(itemIndex);
    connect(Group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // idToggled fires for the button switched off as well as the one switched on. Filtering on
        // `on` gives one `Changed` per new choice.
        if (on) emit Changed(id);
    });
}

int TRadioGroup::ItemIndex() const {
    return Group->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    // An out-of-range index is ignored and the current choice stays.
    if (index >= 0 && index < Count()) Buttons[size_t(index)]->setChecked(true);
}

void TRadioGroup::SetItems(const QStringList& items) {
    for (int i = 0; i < Count() && i < items.size(); ++i)
        Buttons[size_t(i)]->setText(items[i]);
}

} // namespace forge
