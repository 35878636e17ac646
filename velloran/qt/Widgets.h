// Small pieces the windows are built from.
#pragma once

#include <QPlainTextEdit>
#include <QWidget>
#include <initializer_list>

class QHBoxLayout;

namespace qtui {

// A widget that draws a form's control, named as the control is.
template <class W> W* named(QWidget* parent, const char* name) {
    auto* widget = new W(parent);
    widget->setObjectName(name);
    return widget;
}

// A text box that asks its layout for room for so many characters and lines of its font,
// rather than the toolkit's fixed size, so a window's first size follows the font and the
// screen's scale.
class SizedTextEdit : public QPlainTextEdit {
  public:
    using QPlainTextEdit::QPlainTextEdit;
    void setSizeInCharacters(int columns, int lines);
    QSize sizeHint() const override;

  private:
    int columns_ = 0;
    int lines_ = 0;
};

// A row that keeps its widgets together at its right end.
QHBoxLayout* rightAligned(std::initializer_list<QWidget*> widgets);

// Lets Enter press a focused button of a window that is not a dialog, as it does in dialogs.
void pressButtonsOnEnter(QWidget* window);

// A window that opens again where it was when it was last hidden, frame and all. Left to the
// toolkit, a dialog is centred over its owner anew at each opening, and once the window
// manager has framed it the centring counts the frame: it moves down by a title bar.
void reopenInPlace(QWidget* window);

// How wide a window must be for its title bar to show the title whole: the title in the title
// bar's font, and room for about four of the window's buttons.
int titleBarWidth(const QString& title);

// Twips to pixels: 15 twips a pixel at 96 dpi, scaled with the screen's logical dpi.
int twipsToPixels(int twips, double logicalDpi);
int pixelsToTwips(int pixels, double logicalDpi);

} // namespace qtui
