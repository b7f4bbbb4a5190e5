/*
 * Implements the free routines through which a control reaches the background behind it via
 * IQOZBackground. Each routine first checks whether the parent is a form. If it is, only the
 * form's first non-control background component is consulted; otherwise the parent itself is
 * queried. QOZBackUpdate goes the other way, telling a container's background children to rebuild.
 */
#include "controls/intfQOZBackGround.h"

#include "core/QOZClass.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"

namespace {

// True only when the component supports the interface and a non-null pointer came back; Intf is
// reset first.
bool Query(TComponent* C, IQOZBackground*& Intf) {
    Intf = nullptr;
    return QOZSupports<IQOZBackground>(C, IQOZBackground::IID, Intf) && Intf;
}

TCustomForm* ParentForm(TControl* Control) {
    return Control ? dynamic_cast<TCustomForm*>(Control->Parent()) : nullptr;
}

} // namespace

bool QOZCheckForFormBackgroundComponent(TCustomForm* Form, IQOZBackground*& Intf) {
    Intf = nullptr;
    if (!Form) return false;
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        TComponent* c = Form->Components(i);
        // Controls are skipped, so only non-visual components can give the form's background.
        if (dynamic_cast<TControl*>(c)) continue;
        if (Query(c, Intf)) return true;
    }
    return false;
}

TBitmap* QOZBackBitmap(TControl* Control) {
    if (!Control) return nullptr;
    IQOZBackground* b = nullptr;
    if (TCustomForm* form = ParentForm(Control))
        return QOZCheckForFormBackgroundComponent(form, b) ? b->BackBitmap() : nullptr;
    return Query(Control->Parent(), b) ? b->BackBitmap() : nullptr;
}

bool QOZBackBitmapCheck(TControl* Control) {
    IQOZBackground* own = nullptr;
    // A control that does not itself answer the interface never uses a background.
    if (!Query(Control, own)) return false;
    IQOZBackground* b = nullptr;
    // A form's background component decides alone: the control's own setting is not asked.
    if (TCustomForm* form = ParentForm(Control))
        return QOZCheckForFormBackgroundComponent(form, b) && b->BackBitmapCheck();
    // Outside the form case, a control must have transparency set to use its parent's background.
    if (!own->isTransparentSet()) return false;
    return Query(Control->Parent(), b) && b->BackBitmapCheck();
}

void QOZBackMapPoint(TControl* Control, const TPoint& Pt, TPoint& Result) {
    Result = Pt;
    if (!Control) return;
    IQOZBackground* b = nullptr;
    if (TCustomForm* form = ParentForm(Control)) {
        // The form's background lies in the form's client coordinates.
        if (QOZCheckForFormBackgroundComponent(form, b))
            Result = TPoint(Control->Left() + Pt.X, Control->Top() + Pt.Y);
        return;
    }
    if (Query(Control->Parent(), b)) {
        // The parent maps the control's top-left into its background's coordinates, and Pt is
        // added to that.
        TPoint m = b->BackMapPoint(TPoint(Control->Left(), Control->Top()));
        Result = TPoint(Pt.X + m.X, Pt.Y + m.Y);
    }
}

HPALETTE QOZBackBitmapPalette(TControl* Control) {
    if (!QOZBackBitmapCheck(Control)) return nullptr;
    TBitmap* bmp = QOZBackBitmap(Control);
    return bmp ? bmp->Palette() : nullptr;
}

void QOZBackUpdate(TControl* Sender, TComponent* Container) {
    IQOZBackground* b = nullptr;
    // Container is asked first, then Sender; whichever answers lists the children to refresh.
    if (!Query(Container, b) && !Query(Sender, b)) return;
    for (Integer i = 0; i < b->BackControlCount(); ++i) {
        TControl* child = b->BackControl(i);
        IQOZBackground* cb = nullptr;
        // Sender is skipped so the control that started the update is not rebuilt by its own
        // notice.
        if (child != Sender && Query(child, cb)) cb->BackUpdate();
    }
}

// The control is both container and sender, so its background children update but it does not.
void QOZBackUpdate(TControl* Control) { QOZBackUpdate(Control, Control); }
