/*
 * Connects the window's three buttons to the enumerators: each click hands RunTimed a workload and
 * that button's settings, so the function given to the constructor decides how the passes are
 * performed.
 */
#include "combobench/app/Unit1.h"

#include "combobench/app/Unit1Form.h"
#include "combobench/enumeration/MaskEnumerator.h"
#include "combobench/enumeration/TupleEnumerator.h"
#include "combobench/enumeration/WordEnumerator.h"

namespace combobench {

TForm1* Form1 = nullptr;

TForm1::TForm1(TimedRun run) : TForm(Form1Resource().Definition), RunTimed(std::move(run)) {
  ui::LoadButtons(*this, Form1Resource());
}

// The qualification matters: unqualified, the name would find this member and recurse.
void TForm1::EnumAllValues(TDataList& DA) { combobench::EnumAllValues(DA); }

void TForm1::Button1Click(ui::TObject*) {
  RunTimed([this] { EnumAllValues(DA); }, MaskRun);
}

void TForm1::Button2Click(ui::TObject*) {
  RunTimed([] { EnumAllTuples(); }, TupleRun);
}

void TForm1::Button3Click(ui::TObject*) {
  RunTimed([] { EnumAllWords(); }, WordRun);
}

}  // namespace combobench
