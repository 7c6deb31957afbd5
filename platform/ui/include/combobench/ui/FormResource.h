#pragma once

#include <array>
#include <cstddef>

#include "combobench/ui/Controls.h"

namespace combobench::ui {

// A button of a form resource: its definition, the form's field that refers to it and the
// form's method that handles its clicks.
template <class Form>
struct TButtonResource {
  TButtonDefinition Definition;
  TButton* Form::*Field;
  void (Form::*OnClick)(TObject* Sender);
};

// What a form is made of: the window and its buttons.
template <class Form, std::size_t ButtonCount>
struct TFormResource {
  TFormDefinition Definition;
  std::array<TButtonResource<Form>, ButtonCount> Buttons;
};

// Creates the resource's buttons on `form` and binds each to its field and handler.
template <class Form, std::size_t ButtonCount>
void LoadButtons(Form& form, const TFormResource<Form, ButtonCount>& resource) {
  for (const auto& entry : resource.Buttons) {
    TButton& button = form.AddButton(entry.Definition);
    form.*entry.Field = &button;
    button.OnClick = [&form, handler = entry.OnClick](TObject* Sender) { (form.*handler)(Sender); };
  }
}

}  // namespace combobench::ui
