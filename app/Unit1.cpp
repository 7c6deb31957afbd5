#include "app/Unit1.h"

#include "app/Unit1Form.h"
#include "enumeration/MaskEnumerator.h"
#include "enumeration/TupleEnumerator.h"
#include "enumeration/WordEnumerator.h"

namespace combobench {

TForm1* Form1 = nullptr;

TForm1::TForm1() : TForm(Form1Resource().Definition) { ui::LoadButtons(*this, Form1Resource()); }

void TForm1::EnumAllValues(TDataList& DA) { combobench::EnumAllValues(DA); }

void TForm1::Button1Click(ui::TObject*) {
  RunTimed([this] { EnumAllValues(DA); }, MaskRepetitions, MaskDivisor, MaskMessageFormat);
}

void TForm1::Button2Click(ui::TObject*) {
  RunTimed([] { EnumAllTuples(); }, TupleRepetitions, TupleDivisor, TupleMessageFormat);
}

void TForm1::Button3Click(ui::TObject*) {
  RunTimed([] { EnumAllWords(); }, WordRepetitions, WordDivisor, WordMessageFormat);
}

}  // namespace combobench
