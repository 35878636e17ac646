// A window's tie to its form: the bindings of its widgets, and the form's handlers run from
// them through the host.
#pragma once

#include "Binding.h"
#include "QtHost.h"
#include "Widgets.h"

#include <QAbstractButton>
#include <QAction>
#include <QPushButton>

namespace qtui {

template <class F> class FormView : public Bindings {
  public:
    using Handler = void (F::*)();

    FormView(F& shown, QtHost& host, QWidget* window)
        : Bindings(host, shown, window), form(shown) {}

    // A widget for a control: named as the control is, and bound to it.
    template <class W, class C> W* add(QWidget* parent, const char* name, C& control) {
        W* widget = named<W>(parent, name);
        bind(widget, control);
        return widget;
    }
    // A push button for a command button, that runs the handler when clicked.
    QPushButton* button(QWidget* parent, const char* name, const forms::CommandButton& control,
                        Handler handler) {
        auto* widget = add<QPushButton>(parent, name, control);
        onClick(widget, handler);
        return widget;
    }

    // Runs a handler through the host (QtHost::run): every window shows what it changed.
    void run(Handler handler) {
        host_.run([&form = form, handler] { (form.*handler)(); });
    }
    void onClick(QAbstractButton* widget, Handler handler) {
        connect(widget, &QAbstractButton::clicked, this, [this, handler] { run(handler); });
    }
    void onTrigger(QAction* action, Handler handler) {
        connect(action, &QAction::triggered, this, [this, handler] { run(handler); });
    }
    // The window's close box unloads the form.
    void unloadOnClose() {
        onClose([&form = form] { form.Form_Unload(); });
    }

    F& form;
};

} // namespace qtui
