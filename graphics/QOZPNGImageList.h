#pragma once
// An image list of PNG images. Only its accessor is used: the graphic buttons consult it.

#include "vcl/ImgList.h"

#include <memory>

class TQOZObjectList;
class TPngImage;

class TQOZPNGImageList : public TCustomImageList {
    DECLARE_CLASS(TQOZPNGImageList, TCustomImageList)
public:
    explicit TQOZPNGImageList(TComponent* AOwner);
    ~TQOZPNGImageList() override;

    // The image at Index; null when Index is negative or not below the count.
    TPngImage* GetPNGs(Integer Index);
    // The list of images (the list owns them).
    TQOZObjectList* PngList() const { return FPngList.get(); }

private:
    std::unique_ptr<TQOZObjectList> FPngList;
};
