/*
 * Declares the classes the streaming tests write out and read back. TStWidget carries one accessor
 * pair per value kind: integer, colour, boolean, enumeration, set, double, single, currency, date,
 * string, 64-bit integer, character, nested persistent, owned collection, component link, string
 * list and variant, plus two notify events. TStBevel and TStItem are the nested values a widget
 * holds. TStForm records the senders passed to WidgetClick, so a test can check which widget's
 * OnClick reached it. A widget can sit under another widget through ParentWidget, separately from
 * its component owner, and HasParent reports whether it does.
 */
#pragma once
// Component classes that publish every kind of value, for the streaming tests.

#include "vcl/Classes.h"

enum TStAlign { saNone, saTop, saBottom, saClient };
// Lists the enumerator names in declaration order, so each value of TStAlign is paired with its
// identifier text.
REGISTER_ENUM(TStAlign, saNone, saTop, saBottom, saClient)
enum TStOption { soOne, soTwo, soThree };
REGISTER_ENUM(TStOption, soOne, soTwo, soThree)
using TStOptions = TSet<TStOption>;

// A nested value object with two properties. Its Assign override is what TStWidget::SetBevel calls
// to copy an incoming bevel into the one the widget already holds.
class TStBevel : public TPersistent {
    DECLARE_CLASS(TStBevel, TPersistent)
public:
    int Width() const { return FWidth; }
    void SetWidth(int V) { FWidth = V; }
    TStAlign Mode() const { return FMode; }
    void SetMode(TStAlign V) { FMode = V; }
    void Assign(TPersistent* Source) override;
    int FWidth = 1;
    TStAlign FMode = saNone;
};

// A collection item with a caption and an integer. The owning TCollection is passed to the base
// constructor, so an item cannot be made on its own.
class TStItem : public TCollectionItem {
    DECLARE_CLASS(TStItem, TCollectionItem)
public:
    explicit TStItem(TCollection* C) : TCollectionItem(C) {}
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& V) { FCaption = V; }
    int Value() const { return FValue; }
    void SetValue(int V) { FValue = V; }
    void Assign(TPersistent* Source) override;
    String FCaption;
    int FValue = 0;
};

class TStWidget;

// A form: its children are the owned components without a parent widget.
class TStForm : public TComponent {
    DECLARE_CLASS(TStForm, TComponent)
public:
    explicit TStForm(TComponent* AOwner);
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& V) { FCaption = V; }
    // Appends each sender in call order, so a test can tell which widget fired and how many times
    // it did.
    void WidgetClick(TObject* Sender) { Clicks.push_back(Sender); }
    // Does nothing, so a handler that is only assigned and streamed has a target without affecting
    // any test state.
    void WidgetChange(TObject* Sender) {}
    String FCaption;
    std::vector<TObject*> Clicks;
};

class TStWidget : public TComponent {
    DECLARE_CLASS(TStWidget, TComponent)
public:
    explicit TStWidget(TComponent* AOwner);
    ~TStWidget() override;

    int Count() const { return FCount; }
    void SetCount(int V) { FCount = V; }
    TColor Color() const { return FColor; }
    void SetColor(TColor V) { FColor = V; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool V) { FEnabled = V; }
    TStAlign Align() const { return FAlign; }
    void SetAlign(TStAlign V) { FAlign = V; }
    TStOptions Options() const { return FOptions; }
    void SetOptions(TStOptions V) { FOptions = V; }
    double Ratio() const { return FRatio; }
    void SetRatio(double V) { FRatio = V; }
    Single Scale() const { return FScale; }
    void SetScale(Single V) { FScale = V; }
    Currency Price() const { return FPrice; }
    void SetPrice(Currency V) { FPrice = V; }
    TDateTime When() const { return FWhen; }
    void SetWhen(TDateTime V) { FWhen = V; }
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& V) { FCaption = V; }
    Int64 Big() const { return FBig; }
    void SetBig(Int64 V) { FBig = V; }
    Char Accel() const { return FAccel; }
    void SetAccel(Char V) { FAccel = V; }
    TStBevel* Bevel() const { return FBevel.get(); }
    // Copies into the held bevel through Assign instead of taking ownership of V. FBevel must
    // therefore already hold an object before this setter runs.
    void SetBevel(TStBevel* V) { FBevel->Assign(V); }
    TOwnedCollection* Items() const { return FItems.get(); }
    // Like SetBevel, this copies the items of V into the collection the widget owns, so the
    // pointer returned by Items stays the same.
    void SetItems(TOwnedCollection* V) { FItems->Assign(V); }
    TStWidget* Link() const { return FLink; }
    void SetLink(TStWidget* V);
    TStrings* Notes() const { return FNotes.get(); }
    // Replaces the content of the owned string list with that of V, and keeps the list object
    // itself.
    void SetNotes(TStrings* V) { FNotes->Assign(V); }
    Variant Data() const { return FData; }
    void SetData(Variant V) { FData = V; }
    TNotifyEvent OnClick;
    TNotifyEvent OnChange;

    // Parented children, as controls have.
    TStWidget* ParentWidget = nullptr;
    // True only while ParentWidget is set. A widget that is only owned by a component reports no
    // parent.
    bool HasParent() const override { return ParentWidget != nullptr; }
    TComponent* GetParentComponent() const override;
    void ReadState(TReader* Reader) override;
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void DefineProperties(TFiler* Filer) override;
    void Loaded() override;

    int FCount = 0;
    TColor FColor = 0x1FFFFFFF; // clNone
    bool FEnabled = true;
    TStAlign FAlign = saNone;
    // A new widget starts with the set holding just soOne, not the empty set.
    TStOptions FOptions{soOne};
    double FRatio = 0;
    Single FScale = 0;
    Currency FPrice;
    TDateTime FWhen = 0;
    String FCaption;
    Int64 FBig = 0;
    Char FAccel = u'\0';
    // Owned nested objects. The three setters above assign through these pointers and never reset
    // them.
    std::unique_ptr<TStBevel> FBevel;
    std::unique_ptr<TOwnedCollection> FItems;
    // Not owned: a plain pointer to another widget, set through the declared SetLink.
    TStWidget* FLink = nullptr;
    std::unique_ptr<TStringList> FNotes;
    Variant FData;
    // extra data through DefineProperties
    TBytes Blob;
    // Filled alongside Blob from the data defined in DefineProperties, outside the accessor-based
    // properties.
    std::vector<String> Lines;
    int LoadedCalls = 0;
    bool LoadedSawLink = false; // references are in place before Loaded
};

void RegisterStreamingTestClasses();
