// Reading a form of 500 components from its binary and its text form, beside the limits of the
// same run: copying the same bytes from stream to stream, and building the same components
// directly in code. After the table it prints the ratios.
#include "vcl/Classes.h"

#include "BenchRatios.h"

#include <cstdio>
#include <map>

// The values of TBnControl's Align property, listed by REGISTER_ENUM for the property's streaming.
enum TBnAlign { baNone, baTop, baBottom, baLeft, baRight, baClient };
REGISTER_ENUM(TBnAlign, baNone, baTop, baBottom, baLeft, baRight, baClient)

namespace {

// The count Populate makes (45 panels of 1 + 9, plus 50); each read is checked against it and the
// rate counter uses it, so it must change with Populate.
constexpr int kComponents = 500;

class TBnForm : public TComponent {
    DECLARE_CLASS(TBnForm, TComponent)
public:
    explicit TBnForm(TComponent* AOwner) : TComponent(AOwner) {
        // Registered in the constructor, before ReadComponent reads into the form, so that the
        // OnClick entries in the stream can be bound to ItemClick.
        RegisterMethod(u"ItemClick", TNotifyEvent(this, &TBnForm::ItemClick));
    }
    // Empty: only its presence as a target for the controls' OnClick matters.
    void ItemClick(TObject*) {}
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
};
IMPLEMENT_CLASS(TBnForm)

class TBnControl : public TComponent {
    DECLARE_CLASS(TBnControl, TComponent)
public:
    using TComponent::TComponent;
    int Left() const { return FLeft; }
    void SetLeft(int V) { FLeft = V; }
    int Top() const { return FTop; }
    void SetTop(int V) { FTop = V; }
    int Width() const { return FWidth; }
    void SetWidth(int V) { FWidth = V; }
    int Height() const { return FHeight; }
    void SetHeight(int V) { FHeight = V; }
    TBnAlign Align() const { return FAlign; }
    void SetAlign(TBnAlign V) { FAlign = V; }
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& V) { FCaption = V; }
    TColor Color() const { return FColor; }
    void SetColor(TColor V) { FColor = V; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool V) { FVisible = V; }
    TNotifyEvent OnClick;

    // The form owns every control, so this pointer alone records the nesting: the panel holding
    // the control, or null for a control on the form itself.
    TBnControl* ParentControl = nullptr;
    // A control with a panel is left out of the form's GetChildren and is written under its panel
    // instead.
    bool HasParent() const override { return ParentControl != nullptr; }
    void ReadState(TReader* Reader) override {
        // The component whose children are being read is taken before the properties are read, so
        // each nested control gets its panel back.
        ParentControl = dynamic_cast<TBnControl*>(Reader->Parent());
        inherited::ReadState(Reader);
    }
    void GetChildren(TGetChildProc Proc, TComponent* Root) override {
        // Scans all of Root's components for those naming this one as their panel, e.g. a panel
        // created as Control1 yields Control2 to Control10.
        for (int i = 0; i < Root->ComponentCount(); ++i)
            if (auto* c = dynamic_cast<TBnControl*>(Root->Components(i)); c && c->ParentControl == this) Proc(c);
    }

    // The starting values agree with the defaultValue given below for Align, Color and Visible.
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TBnAlign FAlign = baNone;
    String FCaption;
    TColor FColor = 0;
    bool FVisible = true;
};
// The properties that WriteComponent writes and ReadComponent reads for each control.
PUBLISHED(TBnControl) {
    b.property(u"Left", &TBnControl::Left, &TBnControl::SetLeft);
    b.property(u"Top", &TBnControl::Top, &TBnControl::SetTop);
    b.property(u"Width", &TBnControl::Width, &TBnControl::SetWidth);
    b.property(u"Height", &TBnControl::Height, &TBnControl::SetHeight);
    b.property(u"Align", &TBnControl::Align, &TBnControl::SetAlign).defaultValue(baNone);
    b.property(u"Caption", &TBnControl::Caption, &TBnControl::SetCaption);
    b.property(u"Color", &TBnControl::Color, &TBnControl::SetColor).typeName(u"TColor").defaultValue(0);
    b.property(u"Visible", &TBnControl::Visible, &TBnControl::SetVisible).defaultValue(true);
    b.property(u"OnClick", &TBnControl::OnClick);
}

// Only the 45 panels and the 50 loose controls; each panel passes on its own 9, so every component
// is visited once.
void TBnForm::GetChildren(TGetChildProc Proc, TComponent* Root) {
    for (int i = 0; i < ComponentCount(); ++i)
        if (!Components(i)->HasParent()) Proc(Components(i));
}

// 45 panels of 9 controls each, and 50 controls on the form itself: 500 components.
void Populate(TBnForm* f) {
    // Counts across all calls of make and drives the names and the patterns, e.g. n = 12: Left 16,
    // Top 288, colour 0x00FF00 (12 % 3 == 0), Align baTop, visible, and OnClick set since 12 is
    // even.
    int n = 0;
    auto make = [&](TBnControl* parent) {
        auto* c = new TBnControl(f);
        String name = u"Control" + IntToStr(++n);
        c->SetName(name);
        c->ParentControl = parent;
        c->SetLeft(8 * (n % 10));
        c->SetTop(24 * (n % 20));
        c->SetWidth(75);
        c->SetHeight(23);
        c->SetCaption(name);
        c->SetColor(n % 3 ? 0xF0F0F0 : 0x00FF00);
        if (n % 4 == 0) c->SetAlign(baTop);
        if (n % 5 == 0) c->SetVisible(false);
        if (n % 2 == 0) c->OnClick = TNotifyEvent(f, &TBnForm::ItemClick);
        return c;
    };
    // 45 * (1 + 9) = 450 here, plus the 50 below, makes kComponents.
    for (int p = 0; p < 45; ++p) {
        TBnControl* panel = make(nullptr);
        for (int i = 0; i < 9; ++i) make(panel);
    }
    for (int i = 0; i < 50; ++i) make(nullptr);
}

struct TFixture {
    TMemoryStream Binary, Text;
    TFixture() {
        // The classes are registered so that reading can create the form and the controls by their
        // names.
        RegisterClasses({TBnForm::StaticClass(), TBnControl::StaticClass()});
        TBnForm f(nullptr);
        f.SetName(u"BenchForm");
        Populate(&f);
        WriteComponent(&Binary, &f);
        // Rewound because ObjectBinaryToText reads from the current position.
        Binary.SetPosition(0);
        ObjectBinaryToText(&Binary, &Text);
    }
};
// Built once on the first call, before any timed loop, and shared by all the benchmarks.
TFixture& Fixture() {
    static TFixture fx;
    return fx;
}

// kIsRate divides the count by the elapsed time, giving components per second.
void SetRate(benchmark::State& state) {
    state.counters["components/s"] =
        benchmark::Counter(double(state.iterations()) * kComponents, benchmark::Counter::kIsRate);
}

void ReadBinaryForm(benchmark::State& state) {
    TFixture& fx = Fixture();
    for (auto _ : state) {
        // The stream is shared across iterations, so each read starts back at its beginning.
        fx.Binary.SetPosition(0);
        // A fresh form each iteration; its destruction at the end of the iteration falls inside
        // the timing.
        TBnForm f(nullptr);
        ReadComponent(&fx.Binary, &f);
        if (f.ComponentCount() != kComponents) state.SkipWithError("wrong component count");
    }
    state.SetBytesProcessed(Int64(state.iterations()) * fx.Binary.Size());
    SetRate(state);
}

void ReadTextForm(benchmark::State& state) {
    TFixture& fx = Fixture();
    for (auto _ : state) {
        fx.Text.SetPosition(0);
        TBnForm f(nullptr);
        ReadComponent(&fx.Text, &f);
        if (f.ComponentCount() != kComponents) state.SkipWithError("wrong component count");
    }
    state.SetBytesProcessed(Int64(state.iterations()) * fx.Text.Size());
    SetRate(state);
}

// The same bytes moved from stream to stream (into memory already there, so that the
// allocator's mood does not enter the limit).
void CopyStream(benchmark::State& state, TMemoryStream& source) {
    TMemoryStream copy;
    // The copy's room is made once, so the loop only overwrites memory already there.
    copy.SetSize(source.Size());
    for (auto _ : state) {
        copy.SetPosition(0);
        source.SetPosition(0);
        copy.CopyFrom(&source, source.Size());
        benchmark::DoNotOptimize(copy.Memory());
    }
    state.SetBytesProcessed(Int64(state.iterations()) * source.Size());
    SetRate(state);
}
void CopyBinaryBytes(benchmark::State& state) { CopyStream(state, Fixture().Binary); }
void CopyTextBytes(benchmark::State& state) { CopyStream(state, Fixture().Text); }

void BuildInCode(benchmark::State& state) {
    // Called for its side effects, the class registration and one form built and written, so they
    // happen before and outside the timing.
    Fixture();
    for (auto _ : state) {
        TBnForm f(nullptr);
        Populate(&f);
        benchmark::DoNotOptimize(f.ComponentCount());
    }
    SetRate(state);
}

BENCHMARK(ReadBinaryForm);
BENCHMARK(ReadTextForm);
BENCHMARK(CopyBinaryBytes);
BENCHMARK(CopyTextBytes);
BENCHMARK(BuildInCode);

} // namespace

int main(int argc, char** argv) {
    // The first two pairs compare reading with copying the same bytes, the third binary reading
    // with building in code, and the last text reading with binary reading, e.g. 2.50 means the
    // text form takes two and a half times as long.
    return qozbench::RunWithRatios(argc, argv, "Time relative to its limit, " + std::to_string(kComponents) + " components",
                                   {
                                       {"ReadBinaryForm", "CopyBinaryBytes"},
                                       {"ReadTextForm", "CopyTextBytes"},
                                       {"ReadBinaryForm", "BuildInCode"},
                                       {"ReadTextForm", "ReadBinaryForm"}
                                   });
}
