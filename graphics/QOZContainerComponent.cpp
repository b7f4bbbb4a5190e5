/*
 * Implements the image-list, streaming and theme handling of the non-visual component base. The
 * component registers a change link with the list it refers to and asks that list for free
 * notification, so the list's changes reach GetIMLChange and its destruction reaches
 * SetImageList(nullptr). Streaming keeps a global list out of the ImageList property and writes
 * its name to the Internal property instead.
 */
#include "graphics/QOZContainerComponent.h"

#include "graphics/QOZCont.h"
#include "graphics/QOZThemes.h"
#include "vcl/Filer.h"
#include "vcl/ImgList.h"

PUBLISHED(TQOZContainerComponent) {
    b.property(u"ImageList", &TQOZContainerComponent::ImageList, &TQOZContainerComponent::SetImageList)
        .stored(&TQOZContainerComponent::HasControl);
    b.property(u"ImageIndex", &TQOZContainerComponent::ImageIndex, &TQOZContainerComponent::SetImageIndex)
        .defaultValue(0);
    b.property(u"ListIndex", &TQOZContainerComponent::ListIndex, &TQOZContainerComponent::SetListIndex)
        .defaultValue(0);
    b.property(u"ThemeMode", &TQOZContainerComponent::ThemeMode, &TQOZContainerComponent::SetThemeMode)
        .defaultValue(ttmPlatform);
    b.property(u"ThemeGlobalMode", &TQOZContainerComponent::ThemeGlobalMode,
               &TQOZContainerComponent::SetThemeGlobalMode)
        .defaultValue(false);
}

TQOZContainerComponent::TQOZContainerComponent(TComponent* AOwner)
    : TQOZCustomComponent(AOwner), FChangeLink(std::make_unique<TChangeLink>()) {
    FChangeLink->OnChange = TNotifyEvent(this, &TQOZContainerComponent::ImageListChanged);
}

// The change link leaves the list it is registered with as it goes.
TQOZContainerComponent::~TQOZContainerComponent() { FChangeLink.reset(); }

void TQOZContainerComponent::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    // Internal is written only when CheckCont finds a global list; reading it replaces the list
    // with whatever the name resolves to, null included.
    Filer->DefineProperty(
        u"Internal", TReaderProc([this](TReader* r) { SetImageList(QOZReadGlobalIdent(r)); }),
        TWriterProc([this](TWriter* w) { QOZWriteGlobalIdent(w, FImageList); }), CheckCont());
    // No writer and a false store flag: CtlXP is taken from old streams but never written back.
    Filer->DefineProperty(u"CtlXP", TReaderProc([this](TReader* r) { SetCtlXP(r->ReadBoolean()); }), TWriterProc(),
                          false);
}

void TQOZContainerComponent::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // Dropping the reference keeps the component from touching a list that is being destroyed.
    if (Operation == opRemove && AComponent && AComponent == FImageList) SetImageList(nullptr);
}

void TQOZContainerComponent::SetImageList(TCustomImageList* Value) {
    // A list that is going away has let its links go already.
    if (FImageList && FChangeLink->Sender() == FImageList) FImageList->UnRegisterChanges(FChangeLink.get());
    FImageList = Value;
    if (Value) {
        Value->RegisterChanges(FChangeLink.get());
        Value->FreeNotification(this);
    }
    // Reported even when Value equals the current list.
    GetIMLChange(nullptr);
}

void TQOZContainerComponent::SetIndex(int Index, Integer Value) {
    Integer& field = Index == 0 ? FIndex : FListIndex;
    // Negative values are ignored, so SetImageIndex(-1) keeps the old index; a change is reported
    // only while a list is assigned.
    if (Value == field || Value < 0) return;
    field = Value;
    if (FImageList) GetIMLChange(nullptr);
}

void TQOZContainerComponent::SetCtlXP(bool Value) {
    // QOZCtlXP maps false to ttmNone and true to ttmPlatform; nothing is set when CtlXP already
    // reads the same.
    if (Value != CtlXP()) SetThemeMode(QOZCtlXP[Value ? 1 : 0]);
}

TQOZThemeMode TQOZContainerComponent::UseThemeMode() const {
    return QOZThemeServices()->UseTheme(FThemeGlobalMode ? QOZApplication->ThemeGlobalMode() : FThemeMode);
}

bool TQOZContainerComponent::HasControl() const {
    if (!FImageList) return false;
    // QOZContainerExists is checked first, so this test never creates the global container; with
    // no container, any assigned list is stored.
    return !QOZContainerExists() || FImageList->Owner() != static_cast<TComponent*>(QOZContainer);
}

bool TQOZContainerComponent::CheckCont() const { return QOZIsGlobalIdent(FImageList); }
