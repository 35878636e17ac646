// The value types a form's controls are made of. A form changes them; a view shows them.
#pragma once

#include <string>
#include <vector>

namespace forms {

// Font as a language asks for it: a face name and the character set number beside it.
struct ControlFont {
    std::string name;
    int charset = 0;
};

struct Control {
    bool Visible = true;
    bool Enabled = true;
    ControlFont Font;
};

struct TextBox : Control {
    std::string Text;
};

struct Label : Control {
    std::string Caption;
    bool Bold = false;
    bool Link = false; // blue and underlined, clicked like a link
};

struct CommandButton : Control {
    std::string Caption;
};

struct Frame : Control {
    std::string Caption;
};

struct MenuItem : Control {
    std::string Caption;
    bool Checked = false;
    bool Separator = false;
    std::string Tag; // a text the program keeps with the item
};

struct Picture : Control {
    std::string File; // the image, a file name in the program folder
};

struct OptionButton : Control {
    std::string Caption;
    bool Value = false;
};

struct CheckBox : Control {
    std::string Caption;
    bool Value = false;
};

struct ComboBox : Control {
    std::vector<std::string> Items;
    std::vector<long> ItemData; // one number per item, beside its text
    int ListIndex = -1;         // -1: nothing selected
    std::string text() const {
        return ListIndex >= 0 && ListIndex < static_cast<int>(Items.size())
                   ? Items[static_cast<size_t>(ListIndex)]
                   : std::string();
    }
};

// A count shown as progress: Value of Max.
struct ProgressCount : Control {
    long Value = 0;
    long Max = 0;
};

} // namespace forms
