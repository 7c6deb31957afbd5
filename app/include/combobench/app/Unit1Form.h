#pragma once

#include "combobench/app/Unit1.h"
#include "combobench/ui/FormResource.h"

namespace combobench {

// TForm1's form: geometry in design pixels at 240 pixels per inch.
const ui::TFormResource<TForm1, 3>& Form1Resource();

}  // namespace combobench
