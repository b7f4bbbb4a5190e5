#pragma once
// The application's shared resource lists and the routines through which image-showing
// controls reach an image in any kind of image list: the library's lists address an image by
// list index and image index, the platform's by image index alone.

#include "core/QOZClass.h"
#include "graphics/QOZGraph.h"

class TCustomImageList;
class TQOZBitmapList;
class TQOZImageList;
class TQOZWaveList;
class TQOZStringList;
class TReader;
class TWriter;

// Owns one bitmap, image, string and wave list. Writing a list property copies the given
// list's content into the container's own list.
class TQOZContainer : public TQOZBaseController {
    DECLARE_CLASS(TQOZContainer, TQOZBaseController)
public:
    explicit TQOZContainer(TComponent* AOwner);
    ~TQOZContainer() override;

    // A container being designed mirrors each change of its lists into the global one.
    void GetChange(TObject* Sender) override;

    TQOZBitmapList* BitmapList() const { return FBitmapList; }
    void SetBitmapList(TQOZBitmapList* Value);
    TQOZImageList* ImageList() const { return FImageList; }
    void SetImageList(TQOZImageList* Value);
    TQOZWaveList* WaveList() const { return FWaveList; }
    void SetWaveList(TQOZWaveList* Value);
    TQOZStringList* StringList() const { return FStringList; }
    void SetStringList(TQOZStringList* Value);

private:
    TQOZBitmapList* FBitmapList = nullptr;
    TQOZImageList* FImageList = nullptr;
    TQOZWaveList* FWaveList = nullptr;
    TQOZStringList* FStringList = nullptr;
};

// The single global container, created on first use and kept until QOZFreeContainer.
struct TQOZContainerRef {
    TQOZContainer* operator->() const;
    TQOZContainer& operator*() const { return *operator->(); }
    operator TQOZContainer*() const { return operator->(); }
};
extern const TQOZContainerRef QOZContainer;
bool QOZContainerExists();
void QOZFreeContainer();

// Background and transparent colour when a caller asks for none: red 255, green 1, blue 255.
inline constexpr TColor QOZDefaultImageListTransparentColor = 0x00FF01FF;
// Display names of the two shared image lists.
extern const String QOZ_ICGLOBALBML;
extern const String QOZ_ICGLOBALIML;

// Image-list routines. aList may be a library list, a platform list or null; ListIndex is
// ignored for platform lists.
bool QOZIMLIsValidItem(TCustomImageList* aList, Integer ListIndex, Integer ImageIndex);
Integer QOZIMLItemWidth(TCustomImageList* aList, Integer ListIndex);
Integer QOZIMLItemHeight(TCustomImageList* aList, Integer ListIndex);
TRect QOZIMLItemRect(TCustomImageList* aList, Integer ListIndex, Integer ImageIndex);
HPALETTE QOZIMLPalette(TCustomImageList* aList, Integer ListIndex);
// A TQOZImageList counts its strips for ListIndex -1 and a strip's images otherwise (-1
// past the end); other lists count their bitmaps or images.
Integer QOZIMLCount(TCustomImageList* aList, Integer ListIndex);
// One image into ABitmap. For a platform list the bitmap gets alpha when the list has 32-bit
// images without a background, else FillColor (or the default transparent colour for clNone)
// as its background and transparent colour.
void QOZIMLItemBitmap(TCustomImageList* aList, Integer ListIndex, Integer ImageIndex, TBitmap* ABitmap,
                      TColor FillColor);
void QOZIMLClipDraw(TCanvas* Canvas, const TRect& target, Word flags, Integer pos, TColor transColor,
                    TCustomImageList* aList, Integer ListIndex, Integer index);

// The bitmap list or the image list of the global container.
bool QOZIsGlobalIdent(TCustomImageList* aList);
// An assigned list that holds single images: neither a strip list nor a collection-based list.
bool QOZIsSingleItemImageList(TCustomImageList* aList);
// No collection-based image list exists on this platform: always false.
bool QOZIsCollectionImageList(TCustomImageList* aList);

// The "Internal" stream property of components that may refer to a global list: the
// container-file signature text ("QOZBML30", "QOZIML30") of the list, nothing for another
// list; reading answers the global list or null (exact comparison).
void QOZWriteGlobalIdent(TWriter* Writer, TCustomImageList* aList);
TCustomImageList* QOZReadGlobalIdent(TReader* Reader);
