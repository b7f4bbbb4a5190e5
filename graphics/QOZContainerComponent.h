#pragma once
// The non-visual base of the library's dialog components: what the control roots give
// controls, for a component without a window - an image-list reference with list and image
// index, followed through the image list's change links, and a theme mode.

#include "core/QOZClass.h"

class TCustomImageList;
class TChangeLink;

// CtlXP of older streams as a theme mode: false ttmNone, true ttmPlatform.
inline constexpr TQOZThemeMode QOZCtlXP[2] = {ttmNone, ttmPlatform};

class TQOZContainerComponent : public TQOZCustomComponent {
    DECLARE_CLASS(TQOZContainerComponent, TQOZCustomComponent)
public:
    explicit TQOZContainerComponent(TComponent* AOwner);
    ~TQOZContainerComponent() override;

    // "Internal" names a global image list; the old "CtlXP" is read and never written.
    void DefineProperties(TFiler* Filer) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // For descendants: a theme change reached the component.
    virtual void DoThemeChange() {}
    // The image list or its indexes changed (Sender null).
    virtual void GetIMLChange(TObject* Sender) {}

    TCustomImageList* ImageList() const { return FImageList; }
    // Always re-registers and reports, even for the current list.
    void SetImageList(TCustomImageList* Value);
    Integer ImageIndex() const { return FIndex; }
    Integer ListIndex() const { return FListIndex; }
    // Index 0 ImageIndex, 1 ListIndex: negative values and unchanged ones are ignored.
    void SetIndex(int Index, Integer Value);
    void SetImageIndex(Integer Value) { SetIndex(0, Value); }
    void SetListIndex(Integer Value) { SetIndex(1, Value); }
    TObject* UserData() const { return FUserData; }
    void SetUserData(TObject* Value) { FUserData = Value; }
    TQOZThemeMode ThemeMode() const { return FThemeMode; }
    void SetThemeMode(TQOZThemeMode Value) { FThemeMode = Value; }
    bool ThemeGlobalMode() const { return FThemeGlobalMode; }
    void SetThemeGlobalMode(bool Value) { FThemeGlobalMode = Value; }
    bool CtlXP() const { return FThemeMode == ttmPlatform; }
    void SetCtlXP(bool Value);

    // The mode the theme services grant: the application's global mode with
    // ThemeGlobalMode, else ThemeMode.
    TQOZThemeMode UseThemeMode() const;
    bool IsThemed() const { return UseThemeMode() != ttmNone; }
    // ImageList is stored as a reference only when it is assigned and not a global list.
    bool HasControl() const;
    bool CheckCont() const;

private:
    void ImageListChanged(TObject* Sender) { GetIMLChange(Sender); }

    TCustomImageList* FImageList = nullptr;
    Integer FIndex = 0;
    Integer FListIndex = 0;
    std::unique_ptr<TChangeLink> FChangeLink;
    TObject* FUserData = nullptr;
    TQOZThemeMode FThemeMode = ttmPlatform;
    bool FThemeGlobalMode = false;
};
