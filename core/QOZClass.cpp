#include "core/QOZClass.h"

IMPLEMENT_CLASS(TQOZObject)
IMPLEMENT_CLASS(TQOZMargins)

// ---------------------------------------------------------------------------------------------
TQOZObject::TQOZObject(TPersistent* AOwner) : FOwner(AOwner) {}

void TQOZObject::GetChange(TObject* Sender) { Change(); }

void TQOZObject::Change() {
    if (FOnChange && FUpdate == 0) FOnChange(this);
}

String TQOZObject::GetSetStr() { return String(); }

void TQOZObject::EndUpdate(bool Notify) {
    FUpdate = 0;
    if (Notify) Change();
}

// ---------------------------------------------------------------------------------------------
TQOZMargins::TQOZMargins(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom)
    : FTop(ATop), FLeft(ALeft), FRight(ARight), FBottom(ABottom) {}

TQOZMargins::TQOZMargins(const TRect& R) : TQOZMargins(R.Left, R.Top, R.Right, R.Bottom) {}

void TQOZMargins::Assign(TPersistent* Source) {
    if (auto* m = dynamic_cast<TQOZMargins*>(Source)) {
        FLeft = m->FLeft;
        FTop = m->FTop;
        FRight = m->FRight;
        FBottom = m->FBottom;
        return;
    }
    inherited::Assign(Source);
}

void TQOZMargins::Change() {
    if (FOnChange) FOnChange(this);
}

void TQOZMargins::SetInteger(int Index, Integer Value) {
    Integer* field = nullptr;
    switch (Index) {
    case 0: field = &FLeft; break;
    case 1: field = &FTop; break;
    case 2: field = &FRight; break;
    case 3: field = &FBottom; break;
    default: return;
    }
    if (*field == Value) return;
    *field = Value;
    Change();
}
