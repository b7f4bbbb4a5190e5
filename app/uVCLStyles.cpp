#include "uVCLStyles.h"

#include "vcl/Themes.h"

TForm3* Form3 = nullptr;

IMPLEMENT_CLASS(TForm3)

TForm3::TForm3(TComponent* AOwner) : TForm(AOwner) {
    // Registered before the stream is read, which happens once construction completes.
    RegisterMethod(u"FormCreate", TNotifyEvent(this, &TForm3::FormCreate));
    RegisterMethod(u"FormKeyDown", TKeyEvent(this, &TForm3::FormKeyDown));
    RegisterMethod(u"ComboBox1Change", TNotifyEvent(this, &TForm3::ComboBox1Change));
    RegisterMethod(u"Timer1Timer", TNotifyEvent(this, &TForm3::Timer1Timer));
    RegisterMethod(u"CheckBox2Click", TNotifyEvent(this, &TForm3::CheckBox2Click));
    RegisterMethod(u"CheckBox3Click", TNotifyEvent(this, &TForm3::CheckBox3Click));
    RegisterMethod(u"CheckBox4Click", TNotifyEvent(this, &TForm3::CheckBox4Click));
}

void TForm3::Loaded() {
    inherited::Loaded();
    // Component references are resolved by name once the stream has created everything.
    Panel3 = dynamic_cast<TPanel*>(FindComponent(u"Panel3"));
    ComboBox1 = dynamic_cast<TComboBox*>(FindComponent(u"ComboBox1"));
    Edit1 = dynamic_cast<TEdit*>(FindComponent(u"Edit1"));
    CheckBox2 = dynamic_cast<TCheckBox*>(FindComponent(u"CheckBox2"));
    CheckBox3 = dynamic_cast<TCheckBox*>(FindComponent(u"CheckBox3"));
    CheckBox4 = dynamic_cast<TCheckBox*>(FindComponent(u"CheckBox4"));
    PageControl1 = dynamic_cast<TPageControl*>(FindComponent(u"PageControl1"));
    TabSheet1 = dynamic_cast<TTabSheet*>(FindComponent(u"TabSheet1"));
    TabSheet2 = dynamic_cast<TTabSheet*>(FindComponent(u"TabSheet2"));
    TabSheet3 = dynamic_cast<TTabSheet*>(FindComponent(u"TabSheet3"));
    TabSheet5 = dynamic_cast<TTabSheet*>(FindComponent(u"TabSheet5"));
    TabSheet6 = dynamic_cast<TTabSheet*>(FindComponent(u"TabSheet6"));
    SpeedButton1 = dynamic_cast<TSpeedButton*>(FindComponent(u"SpeedButton1"));
    ScrollBar1 = dynamic_cast<TScrollBar*>(FindComponent(u"ScrollBar1"));
    ProgressBar1 = dynamic_cast<TProgressBar*>(FindComponent(u"ProgressBar1"));
    HeaderControl1 = dynamic_cast<THeaderControl*>(FindComponent(u"HeaderControl1"));
    ListBox1 = dynamic_cast<TListBox*>(FindComponent(u"ListBox1"));
    ComboBox2 = dynamic_cast<TComboBox*>(FindComponent(u"ComboBox2"));
    Timer1 = dynamic_cast<TTimer*>(FindComponent(u"Timer1"));
}

void TForm3::FormCreate(TObject*) {
    const std::vector<String> names = TStyleManager::StyleNames();
    for (const String& name : names) ComboBox1->Items()->Add(name);
    // By the index alone: the change handler does not run, so the start style stays active while
    // the box shows the first name.
    if (!names.empty()) ComboBox1->SetItemIndex(0);
    // Streamed hidden; their checked state stays as streamed and nothing is applied yet.
    CheckBox2->SetVisible(true);
    CheckBox3->SetVisible(true);
    CheckBox4->SetVisible(true);
}

void TForm3::CheckBox2Click(TObject*) { UpdateControlsStyleElements(); }
void TForm3::CheckBox3Click(TObject*) { UpdateControlsStyleElements(); }
void TForm3::CheckBox4Click(TObject*) { UpdateControlsStyleElements(); }

void TForm3::UpdateControlsStyleElements() {
    TStyleElements s;
    if (CheckBox2->Checked()) s.Include(seFont);
    if (CheckBox3->Checked()) s.Include(seClient);
    if (CheckBox4->Checked()) s.Include(seBorder);
    ApplyStyleElements(s);
}

void TForm3::FormKeyDown(TObject*, Word& Key, TShiftState) {
    // Key is deliberately left as it is: the focused control still receives it.
    if (Key == VK_F5) ComboBox1->SetFocus();
}

void TForm3::ComboBox1Change(TObject*) {
    const int index = ComboBox1->ItemIndex();
    TStyleManager::SetStyle(index < 0 ? String(u"Windows") : ComboBox1->Items()->Strings(index));
}

void TForm3::Timer1Timer(TObject*) { Edit1->SetText(ProbeText()); }

bool TForm3::IsStripControl(TControl* Control) const {
    return Control == Panel3 || Control->Parent() == Panel3;
}

void TForm3::ApplyStyleElements(TStyleElements S) {
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(Components(i));
        if (!control || IsStripControl(control)) continue;
        // The pages' frame keeps its look whatever the switches say.
        if (dynamic_cast<TPageControl*>(control) || dynamic_cast<TTabSheet*>(control)) continue;
        control->SetStyleElements(S);
        control->Font()->SetColor(S.Contains(seFont) ? clWindowText : clRed);
        // Checking seClient again does not restore the colour: only the style engine's use of
        // the client colour changes.
        if (!S.Contains(seClient)) control->SetColor(clGreen);
    }
}

TWinControl* TForm3::FindAtCursor() {
    return FindVCLWindow(Mouse->CursorPos());
}

String TForm3::ProbeText() {
    TWinControl* control = FindAtCursor();
    return control ? String(control->ClassName()) : String(u"nil");
}
