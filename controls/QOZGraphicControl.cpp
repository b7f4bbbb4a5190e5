/*
 * Implements a graphic control that owns a bevel created from the class GetBevelClass answers and
 * routes the bevel's change notice to GetChange.
 */
#include "controls/QOZGraphicControl.h"

#include "graphics/QOZBevel.h"
#include "vcl/TypInfo.h"

PUBLISHED(TQOZGraphicControl) { b.property(u"Bevel", &TQOZGraphicControl::Bevel, &TQOZGraphicControl::SetBevel); }

TQOZGraphicControl::TQOZGraphicControl(TComponent* AOwner) : TQOZBaseGraphicControl(AOwner) { CreateBevel(); }

void TQOZGraphicControl::CreateBevel() {
    if (FBevel) {
        FBevel->SetOnChange(TNotifyEvent());
        delete FBevel;
    }
    FBevel = static_cast<TQOZBevel*>(GetBevelClass()->Create(this));
    FBevel->SetOnChange(TNotifyEvent(this, &TQOZGraphicControl::GetChange));
}

TQOZGraphicControl::~TQOZGraphicControl() {
    FBevel->SetOnChange(TNotifyEvent());
    delete FBevel;
    FBevel = nullptr;
}

TClass TQOZGraphicControl::GetBevelClass() { return TQOZBevel::StaticClass(); }

void TQOZGraphicControl::SetBevel(TQOZBevel* Value) {
    // Copies Value's settings into the owned bevel rather than taking Value itself.
    FBevel->Assign(Value);
    Perform(CM_QOZBEVELCHANGED, 0, 0);
}

Integer TQOZGraphicControl::BevelExt() { return FBevel->GetBevelExtend(); }

void TQOZGraphicControl::Paint() {
    if (ComponentState().Contains(csLoading)) return;
    // Paints the bevel when there is content or the bevel takes space; otherwise the base control
    // paints.
    if (!GetEmpty() || BevelExt() != 0) FBevel->PaintBevel(Canvas(), ClientRect(), Transparent());
    else TQOZBaseControl::Paint();
}
