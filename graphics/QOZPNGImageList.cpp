/*
 * Wraps a list of PNG images, which the list owns and frees, and returns them by index; an
 * out-of-range index gives null.
 */
#include "graphics/QOZPNGImageList.h"

#include "core/QOZObjectList.h"
#include "vcl/PngImage.h"

IMPLEMENT_CLASS(TQOZPNGImageList)

TQOZPNGImageList::TQOZPNGImageList(TComponent* AOwner)
    : TCustomImageList(AOwner), FPngList(std::make_unique<TQOZObjectList>()) {
    FPngList->SetAutoClearObjects(true);
}

TQOZPNGImageList::~TQOZPNGImageList() = default;

TPngImage* TQOZPNGImageList::GetPNGs(Integer Index) {
    // Checked first, because the list's Get is not relied on for the range check.
    if (Index < 0 || Index >= FPngList->Count()) return nullptr;
    return static_cast<TPngImage*>(FPngList->Get(Index));
}
