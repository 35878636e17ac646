/*
 * Keeps a process-wide list of living forms, which their constructors and destructors maintain.
 */
#include "Host.h"

#include <algorithm>

namespace forms {
namespace {

// Built on first use, so even a static form finds it ready.
std::vector<Form*>& liveForms() {
    static std::vector<Form*> forms;
    return forms;
}

} // namespace

Form::Form() {
    liveForms().push_back(this);
}

Form::~Form() {
    auto& forms = liveForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

const std::vector<Form*>& openForms() {
    return liveForms();
}

} // namespace forms
