#pragma once
// The gallery's main window: a strip with the style chooser, the probe and the style-element
// switches above the page control that holds the gallery pages. Its layout and handler bindings
// come from its form stream (uVCLStyles.dfm, embedded under the class name).

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

class TForm3 : public TForm {
    DECLARE_CLASS(TForm3, TForm)
public:
    explicit TForm3(TComponent* AOwner);

    void FormCreate(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void ComboBox1Change(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void CheckBox2Click(TObject* Sender);
    void CheckBox3Click(TObject* Sender);
    void CheckBox4Click(TObject* Sender);

    // Applies the checked style elements to the controls of the pages.
    void UpdateControlsStyleElements();

    // Applies S, the matching font colour and, while seClient is off, the client colour to every
    // control of the pages; the strip, the page control and its sheets keep theirs.
    void ApplyStyleElements(TStyleElements S);
    // The windowed control of this program under the mouse pointer, or null.
    TWinControl* FindAtCursor();
    // What the probe shows: the class name of FindAtCursor's control, or "nil".
    String ProbeText();

protected:
    void Loaded() override;

private:
    // A control inside the strip is left alone (the strip itself and its direct children).
    bool IsStripControl(TControl* Control) const;

public:
    // The form's components, resolved by name once the stream has created them.
    TPanel* Panel3 = nullptr;
    TComboBox* ComboBox1 = nullptr;
    TEdit* Edit1 = nullptr;
    TCheckBox* CheckBox2 = nullptr;
    TCheckBox* CheckBox3 = nullptr;
    TCheckBox* CheckBox4 = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet1 = nullptr;
    TTabSheet* TabSheet2 = nullptr;
    TTabSheet* TabSheet3 = nullptr;
    TTabSheet* TabSheet5 = nullptr;
    TTabSheet* TabSheet6 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TScrollBar* ScrollBar1 = nullptr;
    TProgressBar* ProgressBar1 = nullptr;
    THeaderControl* HeaderControl1 = nullptr;
    TListBox* ListBox1 = nullptr;
    TComboBox* ComboBox2 = nullptr;
    TTimer* Timer1 = nullptr;
};

extern TForm3* Form3;
