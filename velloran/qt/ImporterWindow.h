// The window of a batch importer: of fixed size, the form's Frame1 at the top and Create
// Prompts and Exit at the bottom right; its close box and Escape unload the form. It belongs
// to the main window (one taskbar entry, minimised with it).
#pragma once

#include "FormView.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace qtui {

template <class F> class ImporterWindow : public QWidget {
  protected:
    // The window puts its controls into frame1_ and below it into layout_, then calls finish().
    ImporterWindow(F& form, QtHost& host, const char* name, QWidget* owner)
        // A dialog to the window manager: transient for its owner, the one kind of window
        // that the toolkit marks so.
        : QWidget(owner, Qt::Dialog), view_(form, host, this) {
        setObjectName(name);
        layout_ = new QVBoxLayout(this);
        // The window keeps the size its contents ask for: a fixed border.
        layout_->setSizeConstraint(QLayout::SetFixedSize);
        view_.bindTitle(form.Caption);
        frame1_ = view_.template add<QGroupBox>(this, "Frame1", form.Frame1);
        layout_->addWidget(frame1_);
        view_.unloadOnClose();
        reopenInPlace(this);
    }

    // Adds the buttons below the window's own controls, and shows the form. The tip says what
    // Create Prompts builds, which takes a while.
    void finish(const char* createTip) {
        F& form = view_.form;
        auto* create = view_.button(this, "cmdCreatePrompts", form.cmdCreatePrompts,
                                    &F::cmdCreatePrompts_Click);
        create->setToolTip(createTip);
        layout_->addLayout(
            rightAligned({create, view_.button(this, "cmdExit", form.cmdExit, &F::cmdExit_Click)}));
        pressButtonsOnEnter(this);
        view_.show();
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Cancel)) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    FormView<F> view_;
    QVBoxLayout* layout_;
    QGroupBox* frame1_;
};

} // namespace qtui
