#include "Widgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <cmath>

namespace qtui {

QHBoxLayout* rightAligned(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    return row;
}

void pressButtonsOnEnter(QWidget* window) {
    for (QPushButton* button : window->findChildren<QPushButton*>())
        button->setAutoDefault(true);
}

int twipsToPixels(int twips, double logicalDpi) {
    return static_cast<int>(std::lround(twips / 15.0 * logicalDpi / 96.0));
}

int pixelsToTwips(int pixels, double logicalDpi) {
    return static_cast<int>(std::lround(pixels * 15.0 * 96.0 / logicalDpi));
}

} // namespace qtui
