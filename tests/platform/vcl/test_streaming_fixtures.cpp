/*
 * Defines the fixture classes the streaming tests read and write: published property tables with
 * defaults, a color identifier map for TColor, and handler registration on the form. Parentage is
 * kept apart from ownership. The form lists only widgets without a parent as its children, and
 * each widget lists the owner's widgets whose ParentWidget is itself, so written objects nest by
 * parent. Blob and Lines travel through DefineProperties, and Link uses free notifications so
 * destroying its target clears it.
 */
#include "test_streaming_fixtures.h"

namespace {
// Three entries, matching the count 3 passed below. clNone's value is also Color's default, so an
// unset color is not written.
const TIdentMapEntry kColors[] = {{0x000000FF, u"clRed"}, {0x00FF0000, u"clBlue"}, {0x1FFFFFFF, u"clNone"}};
bool ColorToIdent(Integer v, String& s) { return IntToIdent(v, s, kColors, 3); }
bool IdentToColor(const String& s, Integer& v) { return IdentToInt(s, v, kColors, 3); }
} // namespace

PUBLISHED(TStBevel) {
    // A value equal to defaultValue is left out of the stream; the tests check this for widget
    // properties.
    b.property(u"Width", &TStBevel::Width, &TStBevel::SetWidth).defaultValue(1);
    b.property(u"Mode", &TStBevel::Mode, &TStBevel::SetMode).defaultValue(saNone);
}
void TStBevel::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TStBevel*>(Source)) {
        FWidth = s->FWidth;
        FMode = s->FMode;
    } else {
        inherited::Assign(Source);
    }
}

PUBLISHED(TStItem) {
    b.property(u"Caption", &TStItem::Caption, &TStItem::SetCaption);
    b.property(u"Value", &TStItem::Value, &TStItem::SetValue).defaultValue(0);
}
void TStItem::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TStItem*>(Source)) {
        FCaption = s->FCaption;
        FValue = s->FValue;
    } else {
        inherited::Assign(Source);
    }
}

PUBLISHED(TStForm) { b.property(u"Caption", &TStForm::Caption, &TStForm::SetCaption); }

TStForm::TStForm(TComponent* AOwner) : TComponent(AOwner) {
    // Registered by name so the reader can bind text such as OnClick = WidgetClick to this
    // instance's methods.
    RegisterMethod(u"WidgetClick", TNotifyEvent(this, &TStForm::WidgetClick));
    RegisterMethod(u"WidgetChange", TNotifyEvent(this, &TStForm::WidgetChange));
}

// Only widgets without a parent are top-level children; parented ones are written by their
// parent's GetChildren.
void TStForm::GetChildren(TGetChildProc Proc, TComponent* Root) {
    for (int i = 0; i < ComponentCount(); ++i)
        if (!Components(i)->HasParent()) Proc(Components(i));
}

PUBLISHED(TStWidget) {
    b.property(u"Count", &TStWidget::Count, &TStWidget::SetCount).defaultValue(0);
    // The TColor type name ties Color to the identifier converters registered in
    // RegisterStreamingTestClasses.
    b.property(u"Color", &TStWidget::Color, &TStWidget::SetColor).typeName(u"TColor").defaultValue(0x1FFFFFFF);
    b.property(u"Enabled", &TStWidget::Enabled, &TStWidget::SetEnabled).defaultValue(true);
    b.property(u"Align", &TStWidget::Align, &TStWidget::SetAlign).defaultValue(saNone);
    b.property(u"Options", &TStWidget::Options, &TStWidget::SetOptions).typeName(u"TStOptions").defaultValue(TStOptions{soOne});
    b.property(u"Ratio", &TStWidget::Ratio, &TStWidget::SetRatio);
    b.property(u"Scale", &TStWidget::Scale, &TStWidget::SetScale);
    b.property(u"Price", &TStWidget::Price, &TStWidget::SetPrice);
    b.property(u"When", &TStWidget::When, &TStWidget::SetWhen).typeName(u"TDateTime");
    b.property(u"Caption", &TStWidget::Caption, &TStWidget::SetCaption);
    b.property(u"Big", &TStWidget::Big, &TStWidget::SetBig);
    b.property(u"Accel", &TStWidget::Accel, &TStWidget::SetAccel).defaultValue(0);
    b.property(u"Bevel", &TStWidget::Bevel, &TStWidget::SetBevel);
    b.property(u"Items", &TStWidget::Items, &TStWidget::SetItems);
    b.property(u"Link", &TStWidget::Link, &TStWidget::SetLink);
    b.property(u"Notes", &TStWidget::Notes, &TStWidget::SetNotes);
    b.property(u"Data", &TStWidget::Data, &TStWidget::SetData);
    b.property(u"OnClick", &TStWidget::OnClick);
    b.property(u"OnChange", &TStWidget::OnChange);
}

TStWidget::TStWidget(TComponent* AOwner)
    : TComponent(AOwner), FBevel(new TStBevel), FItems(new TOwnedCollection(this, TStItem::StaticClass())),
      FNotes(new TStringList) {}

// Clears ParentWidget on every sibling that points here. The loop counts down and rechecks the
// bound in case the owner's list has shrunk.
TStWidget::~TStWidget() {
    // children go with their parent widget, as controls do
    for (int i = Owner() ? Owner()->ComponentCount() - 1 : -1; i >= 0; --i)
        if (i < Owner()->ComponentCount())
            if (auto* w = dynamic_cast<TStWidget*>(Owner()->Components(i)); w && w->ParentWidget == this)
                w->ParentWidget = nullptr;
}

// Moves the free notification from the old target to the new one, so Notification can null FLink
// when the target is destroyed.
void TStWidget::SetLink(TStWidget* V) {
    if (FLink) FLink->RemoveFreeNotification(this);
    FLink = V;
    if (V) V->FreeNotification(this);
}

void TStWidget::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FLink) FLink = nullptr;
}

TComponent* TStWidget::GetParentComponent() const { return ParentWidget; }

void TStWidget::ReadState(TReader* Reader) {
    // Taken from the reader before the properties are read, so nesting in the stream restores
    // ParentWidget.
    ParentWidget = dynamic_cast<TStWidget*>(Reader->Parent());
    inherited::ReadState(Reader);
}

void TStWidget::GetChildren(TGetChildProc Proc, TComponent* Root) {
    for (int i = 0; i < Root->ComponentCount(); ++i)
        if (auto* w = dynamic_cast<TStWidget*>(Root->Components(i)); w && w->ParentWidget == this) Proc(w);
}

void TStWidget::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    Filer->DefineBinaryProperty(
        u"Blob",
        TStreamProc([this](TStream* s) {
            // Sized from the whole stream handed in, since that stream carries only this
            // property's bytes.
            Blob.resize(std::size_t(s->Size()));
            if (!Blob.empty()) s->ReadBuffer(Blob.data(), Integer(Blob.size()));
        }),
        TStreamProc([this](TStream* s) {
            if (!Blob.empty()) s->WriteBuffer(Blob.data(), Integer(Blob.size()));
        }),
        !Blob.empty());
    Filer->DefineProperty(
        u"Lines",
        TReaderProc([this](TReader* r) {
            // Cleared first so reading replaces any existing lines instead of appending.
            Lines.clear();
            r->ReadListBegin();
            while (!r->EndOfList()) Lines.push_back(r->ReadString());
            r->ReadListEnd();
        }),
        TWriterProc([this](TWriter* w) {
            w->WriteListBegin();
            for (auto& l : Lines) w->WriteString(l);
            w->WriteListEnd();
        }),
        !Lines.empty());
}

void TStWidget::Loaded() {
    inherited::Loaded();
    ++LoadedCalls;
    // Records whether Link was already resolved when Loaded ran.
    LoadedSawLink = FLink != nullptr;
}

void RegisterStreamingTestClasses() {
    RegisterClasses({TStForm::StaticClass(), TStWidget::StaticClass(), TStItem::StaticClass()});
    RegisterIntegerConsts(u"TColor", &IdentToColor, &ColorToIdent);
}
