/*
 * Defines streamable classes that between them carry many kinds of published value: integers, a
 * byte, an enum, a set, a boolean, a double, currency, a string, Int64, a char, a variant, a
 * nested persistent, an owned collection, a string list, a component reference, an event and a
 * binary defined property. TFzRoot owns TFzWidget children and hands each one to GetChildren,
 * which is how writing reaches them. RegisterFuzzClasses has to run before a stream is read so
 * that class names in it resolve. ReadFuzzRoot reads a binary stream into a fresh root and then
 * writes the resulting tree back out.
 */
#include "fuzz_components.h"

enum TFzMode { fmA, fmB, fmC };
// Registering the names lets the reader and writer turn fmA, fmB and fmC into identifiers and
// back, for Mode and for each member of Modes.
REGISTER_ENUM(TFzMode, fmA, fmB, fmC)
using TFzModes = TSet<TFzMode>;

namespace {
// Reached only through TFzWidget's Sub property, so its Width is read as a nested property of the
// widget.
class TFzSub : public TPersistent {
    DECLARE_CLASS(TFzSub, TPersistent)
public:
    int Width() const { return FWidth; }
    void SetWidth(int V) { FWidth = V; }
    int FWidth = 0;
};
PUBLISHED(TFzSub) { b.property(u"Width", &TFzSub::Width, &TFzSub::SetWidth).defaultValue(0); }

// The class that the widget's Items collection creates for each item in the stream.
class TFzItem : public TCollectionItem {
    DECLARE_CLASS(TFzItem, TCollectionItem)
public:
    explicit TFzItem(TCollection* C) : TCollectionItem(C) {}
    const String& Text() const { return FText; }
    void SetText(const String& V) { FText = V; }
    String FText;
};
PUBLISHED(TFzItem) { b.property(u"Text", &TFzItem::Text, &TFzItem::SetText); }

class TFzRoot : public TComponent {
    DECLARE_CLASS(TFzRoot, TComponent)
public:
    explicit TFzRoot(TComponent* AOwner) : TComponent(AOwner) {
        // A handler named Click that does nothing, so a stream can give OnClick a method name that
        // has something to resolve to.
        RegisterMethod(u"Click", TNotifyEvent([](TObject*) {}));
    }
    // Hands every owned component to Proc and ignores Root, so a written root lists each child it
    // owns.
    void GetChildren(TGetChildProc Proc, TComponent* Root) override {
        for (int i = 0; i < ComponentCount(); ++i) Proc(Components(i));
    }
};
IMPLEMENT_CLASS(TFzRoot)

class TFzWidget : public TComponent {
    DECLARE_CLASS(TFzWidget, TComponent)
public:
    // The sub-object, the collection (owned by this widget, with TFzItem as its item class) and
    // the string list are created here and owned through the unique_ptr fields, so their getters
    // never return null.
    explicit TFzWidget(TComponent* AOwner)
        : TComponent(AOwner), FSub(new TFzSub), FItems(new TOwnedCollection(this, TFzItem::StaticClass())),
          FLines(new TStringList) {}
    int Count() const { return FCount; }
    void SetCount(int V) { FCount = V; }
    Byte Small() const { return FSmall; }
    void SetSmall(Byte V) { FSmall = V; }
    TFzMode Mode() const { return FMode; }
    void SetMode(TFzMode V) { FMode = V; }
    TFzModes Modes() const { return FModes; }
    void SetModes(TFzModes V) { FModes = V; }
    bool Flag() const { return FFlag; }
    void SetFlag(bool V) { FFlag = V; }
    double Ratio() const { return FRatio; }
    void SetRatio(double V) { FRatio = V; }
    Currency Price() const { return FPrice; }
    void SetPrice(Currency V) { FPrice = V; }
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& V) { FCaption = V; }
    Int64 Big() const { return FBig; }
    void SetBig(Int64 V) { FBig = V; }
    Char Key() const { return FKey; }
    void SetKey(Char V) { FKey = V; }
    Variant Data() const { return FData; }
    void SetData(Variant V) { FData = V; }
    TFzSub* Sub() const { return FSub.get(); }
    // Copies only Width into the existing sub-object, so the pointer that Sub returns stays the
    // same across reads.
    void SetSub(TFzSub* V) { FSub->FWidth = V->FWidth; }
    TOwnedCollection* Items() const { return FItems.get(); }
    void SetItems(TOwnedCollection* V) { FItems->Assign(V); }
    TStrings* Lines() const { return FLines.get(); }
    void SetLines(TStrings* V) { FLines->Assign(V); }
    TFzWidget* Link() const { return FLink; }
    // Moves the free notification from the old target to the new one, so the target that is linked
    // now is the one whose destruction calls Notification on this widget.
    void SetLink(TFzWidget* V) {
        if (FLink) FLink->RemoveFreeNotification(this);
        FLink = V;
        if (V) V->FreeNotification(this);
    }
    // Clears the link when the linked widget goes away, so Link never returns a destroyed
    // component.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        inherited::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == FLink) FLink = nullptr;
    }
    // Blob is read by recording the size of its data and written as the single byte "x". It is
    // written only once a blob of nonzero size has been read. For example, a 5-byte blob sets
    // FBlobSize to 5, and writing back then emits Blob holding one byte.
    void DefineProperties(TFiler* Filer) override {
        inherited::DefineProperties(Filer);
        Filer->DefineBinaryProperty(
            u"Blob", TStreamProc([this](TStream* s) { FBlobSize = s->Size(); }),
            TStreamProc([](TStream* s) { s->WriteBuffer("x", 1); }), FBlobSize > 0);
    }
    TNotifyEvent OnClick;

    int FCount = 0;
    Byte FSmall = 0;
    TFzMode FMode = fmA;
    TFzModes FModes;
    bool FFlag = false;
    double FRatio = 0;
    Currency FPrice;
    String FCaption;
    Int64 FBig = 0;
    Char FKey = 0;
    Variant FData;
    std::unique_ptr<TFzSub> FSub;
    std::unique_ptr<TOwnedCollection> FItems;
    std::unique_ptr<TStringList> FLines;
    TFzWidget* FLink = nullptr;
    // Size of the last Blob that was read; it stays 0 until one arrives, and that keeps Blob out
    // of the written stream.
    Int64 FBlobSize = 0;
};
// Ratio, Price, Caption, Big, Data, the object properties, Link and OnClick have no default value
// given; the others name one that matches their field's initial value.
PUBLISHED(TFzWidget) {
    b.property(u"Count", &TFzWidget::Count, &TFzWidget::SetCount).defaultValue(0);
    b.property(u"Small", &TFzWidget::Small, &TFzWidget::SetSmall).defaultValue(0);
    b.property(u"Mode", &TFzWidget::Mode, &TFzWidget::SetMode).defaultValue(fmA);
    b.property(u"Modes", &TFzWidget::Modes, &TFzWidget::SetModes).defaultValue(TFzModes{});
    b.property(u"Flag", &TFzWidget::Flag, &TFzWidget::SetFlag).defaultValue(false);
    b.property(u"Ratio", &TFzWidget::Ratio, &TFzWidget::SetRatio);
    b.property(u"Price", &TFzWidget::Price, &TFzWidget::SetPrice);
    b.property(u"Caption", &TFzWidget::Caption, &TFzWidget::SetCaption);
    b.property(u"Big", &TFzWidget::Big, &TFzWidget::SetBig);
    b.property(u"Key", &TFzWidget::Key, &TFzWidget::SetKey).defaultValue(0);
    b.property(u"Data", &TFzWidget::Data, &TFzWidget::SetData);
    b.property(u"Sub", &TFzWidget::Sub, &TFzWidget::SetSub);
    b.property(u"Items", &TFzWidget::Items, &TFzWidget::SetItems);
    b.property(u"Lines", &TFzWidget::Lines, &TFzWidget::SetLines);
    b.property(u"Link", &TFzWidget::Link, &TFzWidget::SetLink);
    b.property(u"OnClick", &TFzWidget::OnClick);
}
} // namespace

void RegisterFuzzClasses() {
    // The fuzzer calls this for every input, and the static flag limits the registration to the
    // first call.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterClasses({TFzRoot::StaticClass(), TFzWidget::StaticClass()});
}

void ReadFuzzRoot(TStream* Binary) {
    // A stack root with no owner; when the function returns, its destructor frees whatever
    // components the read created under it.
    TFzRoot root(nullptr);
    try {
        TReader reader(Binary);
        // A read error can stop partway through, and the catch keeps whatever part of the tree was
        // already built.
        reader.ReadRootComponent(&root);
    } catch (const EReadError&) {
    }
    // and the tree it read writes back out
    TMemoryStream out;
    // Runs whether or not the read failed, so a partly read tree also goes through the writer.
    WriteComponent(&out, &root);
}
