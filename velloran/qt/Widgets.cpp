/*
 * Supplies the size hints, window behaviour and unit conversions that the views share. Sizes are
 * computed from font metrics or from the logical dpi the caller passes, so they follow the font
 * and the screen. Window behaviour is attached to a widget the caller already has, and the
 * remembered position lives in an event filter owned by that window.
 */
#include "Widgets.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <cmath>
#include <optional>

namespace qtui {

void SizedTextEdit::setSizeInCharacters(int columns, int lines) {
    columns_ = columns;
    lines_ = lines;
    // Layouts cache the hint, so they must be told it changed.
    updateGeometry();
}

QSize SizedTextEdit::sizeHint() const {
    if (columns_ <= 0 || lines_ <= 0)
        return QPlainTextEdit::sizeHint();
    const QFontMetrics metrics(font());
    const int frame = 2 * frameWidth();
    const int margins = 2 * static_cast<int>(document()->documentMargin());
    // Room for the scroll bar is counted even while it is hidden, so its appearance takes no
    // columns away.
    return {columns_ * metrics.averageCharWidth() + margins + frame +
                verticalScrollBar()->sizeHint().width(),
            lines_ * metrics.lineSpacing() + margins + frame};
}

QHBoxLayout* rightAligned(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    return row;
}

void pressButtonsOnEnter(QWidget* window) {
    // Reaches only buttons that exist now, at any depth, so call it after they are created.
    for (QPushButton* button : window->findChildren<QPushButton*>())
        button->setAutoDefault(true);
}

namespace {

class ReopensInPlace : public QObject {
  public:
    explicit ReopensInPlace(QWidget* window) : QObject(window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWidget*>(watched);
        // The window's own hiding and showing; a window manager's (minimising) moves nothing.
        if (event->type() == QEvent::Hide && !event->spontaneous())
            place_ = window->frameGeometry().topLeft();
        else if (event->type() == QEvent::Show && !event->spontaneous() && place_)
            window->move(*place_); // before the window is mapped: it shows there at once
        return false;
    }

  private:
    // Empty until the first hide, so the first showing keeps the toolkit's position.
    std::optional<QPoint> place_;
};

} // namespace

void reopenInPlace(QWidget* window) {
    window->installEventFilter(new ReopensInPlace(window));
}

int titleBarWidth(const QString& title) {
    const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    return metrics.horizontalAdvance(title) + 8 * metrics.height();
}

int twipsToPixels(int twips, double logicalDpi) {
    // 120 twips give 8 pixels at 96 dpi and 12 at 144.
    return static_cast<int>(std::lround(twips / 15.0 * logicalDpi / 96.0));
}

int pixelsToTwips(int pixels, double logicalDpi) {
    // Rounding makes round trips inexact: at 96 dpi, 100 twips become 7 pixels, which come back as
    // 105.
    return static_cast<int>(std::lround(pixels * 15.0 * 96.0 / logicalDpi));
}

} // namespace qtui
