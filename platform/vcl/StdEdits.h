/*
 * Declares four control families (edit, memo, list box, combo box). Each is a TWinControl
 * subclass, and each has a concrete class that only forwards its owner. The custom classes keep
 * their settings in protected fields with in-class defaults; their const getters return those
 * fields directly. They build and drive their windows through CreateParams and Dispatch, and the
 * edit, list box and combo box also override CreateWnd and DestroyWnd. The list box and combo box
 * share the owner-draw event types, a type-ahead filter with its timestamp, and buffers for items
 * and item data, while TCustomMemo adds an owned line list to the edit.
 */
#pragma once
// Edits, memos, list boxes and combo boxes on the EDIT, LISTBOX and COMBOBOX window classes.

#include "rtl/StringList.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "win/WcStdCtrls2.h"

#include <memory>
#include <vector>

#ifndef QOZ_OWNERDRAWSTATE
#define QOZ_OWNERDRAWSTATE
// The QOZ_OWNERDRAWSTATE guard lets another header that uses the same guard declare this enum too,
// so only the first one included defines it; ordinals follow declaration order, from odSelected at
// 0 to odComboBoxEdit at 12.
enum TOwnerDrawStateItem {
    odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive, odNoAccel,
    odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit
};
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;
// The state bits of WM_DRAWITEM as a set.
TOwnerDrawState OwnerDrawStateFromODS(UINT ItemState);
#endif

// Shared by TCustomEdit::CharCase and TCustomComboBox::CharCase.
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
// A scoped enumeration: the shift state already owns the name ssHorizontal.
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
// These constants let ssNone, ssVertical and ssBoth be written unqualified; there is none for
// ssHorizontal, which has to be written TScrollStyle::ssHorizontal.
inline constexpr TScrollStyle ssNone = TScrollStyle::ssNone;
inline constexpr TScrollStyle ssVertical = TScrollStyle::ssVertical;
inline constexpr TScrollStyle ssBoth = TScrollStyle::ssBoth;
// IsVirtual counts only the last two values, lbVirtual and lbVirtualOwnerDraw, as virtual.
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
// TCustomComboBox starts as csDropDown through its FStyle default.
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// Characters typed within this many milliseconds of each other extend a list's search prefix.
inline constexpr UInt64 TypeAheadDelay = 500;

using TDrawItemEvent = TEvent<TWinControl*, int, const TRect&, TOwnerDrawState>;
using TMeasureItemEvent = TEvent<TWinControl*, int, int&>;
using TLBGetDataEvent = TEvent<TWinControl*, int, String&>;
using TLBGetDataObjectEvent = TEvent<TWinControl*, int, TObject*&>;
using TLBFindDataEvent = TEvent<TWinControl*, const String&, int&>;

// ---------------------------------------------------------------------------------------------
class TCustomEdit : public TWinControl {
    DECLARE_CLASS(TCustomEdit, TWinControl)
public:
    // A new edit starts from the field defaults below: MaxLength 0, not read-only, no password
    // character, AutoSelect and HideSelection on, and case ecNormal.
    explicit TCustomEdit(TComponent* AOwner);

    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    Char PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(Char Value);
    bool AutoSelect() const { return FAutoSelect; }
    // Unlike the other setters, SetAutoSelect is defined inline and only stores the flag.
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    // Modified and the selection accessors are non-const and have no plain getter field, unlike
    // the const getters above, which only return fields.
    bool Modified();
    void SetModified(bool Value);

    int SelStart();
    void SetSelStart(int Value);
    int SelLength();
    void SetSelLength(int Value);
    String SelText();
    void SetSelText(const String& Value);
    void SelectAll();
    void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void Undo();
    bool CanUndo();
    void Clear();

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Dispatch(TMessage& Message) override;
    void DoEnter() override;
    virtual void Change();

    int FMaxLength = 0;
    bool FReadOnly = false;
    Char FPasswordChar = 0;
    bool FAutoSelect = true;
    TEditCharCase FCharCase = ecNormal;
    bool FHideSelection = true;
    bool FModified = false;
    bool FCreating = false;
    int FSaveSelStart = 0, FSaveSelLength = 0;
};

// Adds nothing but a public constructor that forwards the owner.
class TEdit : public TCustomEdit {
    DECLARE_CLASS(TEdit, TCustomEdit)
public:
    explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

// ---------------------------------------------------------------------------------------------
class TCustomMemo : public TCustomEdit {
    DECLARE_CLASS(TCustomMemo, TCustomEdit)
public:
    explicit TCustomMemo(TComponent* AOwner);
    ~TCustomMemo() override;

    // The list is owned by the memo through FLines; callers get a borrowed pointer and must not
    // delete it.
    TStrings* Lines() const { return FLines.get(); }
    void SetLines(TStrings* Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    bool WantTabs() const { return FWantTabs; }
    // SetWantTabs and SetWantReturns only store their flags.
    void SetWantTabs(bool Value) { FWantTabs = Value; }
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;

private:
    std::unique_ptr<TStrings> FLines;
    // A new memo wraps words, has no scroll bars, and starts with WantReturns on and WantTabs off.
    bool FWordWrap = true;
    TScrollStyle FScrollBars = ssNone;
    bool FWantTabs = false;
    bool FWantReturns = true;
};

class TMemo : public TCustomMemo {
    DECLARE_CLASS(TMemo, TCustomMemo)
public:
    explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};

// ---------------------------------------------------------------------------------------------
class TCustomListBox : public TWinControl {
    DECLARE_CLASS(TCustomListBox, TWinControl)
public:
    explicit TCustomListBox(TComponent* AOwner);
    ~TCustomListBox() override;

    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle Value);
    // The items are owned through FItems; the returned pointer is borrowed.
    TStrings* Items() const { return FItems.get(); }
    void SetItems(TStrings* Value);
    int ItemIndex();
    void SetItemIndex(int Value);
    bool Selected(int Index);
    void SetSelected(int Index, bool Value);
    int SelCount();
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    bool ExtendedSelect() const { return FExtendedSelect; }
    void SetExtendedSelect(bool Value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    int TopIndex();
    void SetTopIndex(int Value);
    int ItemHeight();
    void SetItemHeight(int Value);
    bool IntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool Value);
    int Columns() const { return FColumns; }
    void SetColumns(int Value);
    bool AutoComplete() const { return FAutoComplete; }
    // SetAutoComplete only stores the flag, which starts on.
    void SetAutoComplete(bool Value) { FAutoComplete = Value; }
    int Count();
    void SetCount(int Value);
    int ItemAtPos(const TPoint& Pos, bool Existing);
    TRect ItemRect(int Index);
    void ClearSelection();
    void DeleteSelected();
    void Clear();
    // The canvas is owned through FCanvas as a TControlCanvas and handed out as a borrowed TCanvas
    // pointer.
    TCanvas* Canvas() const { return FCanvas.get(); }

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;
    // Each data event passes the sender and an item index (or the search text), and the handler
    // fills the reference argument: the text, the object, or the found index.
    TLBGetDataEvent OnData;
    TLBGetDataObjectEvent OnDataObject;
    TLBFindDataEvent OnDataFind;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

protected:
    // TListBoxStrings may call the protected members below, such as DeleteString, ResetContent and
    // the item-data accessors.
    friend class TListBoxStrings;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Dispatch(TMessage& Message) override;
    virtual void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State);
    virtual void MeasureItem(int Index, int& Height);
    void KeyPress(Char& Key) override;
    // The index of the first item starting with Value (OnDataFind answers for virtual lists).
    virtual int DoFindData(const String& Value);
    virtual void DeleteString(int Index);
    virtual void ResetContent();
    // GetItemData/SetItemData and their Internal forms are each virtual, so a subclass can replace
    // either layer on its own.
    virtual LRESULT GetItemData(int Index);
    virtual void SetItemData(int Index, LRESULT AData);
    virtual LRESULT InternalGetItemData(int Index);
    virtual void InternalSetItemData(int Index, LRESULT AData);
    bool IsVirtual() const { return FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw; }

    // Defaults: standard style, single selection with extended select on, unsorted, no integral
    // height, auto-complete on, 0 columns, item height 16 and no selected item.
    TListBoxStyle FStyle = lbStandard;
    std::unique_ptr<TStrings> FItems;
    std::unique_ptr<TControlCanvas> FCanvas;
    bool FMultiSelect = false;
    bool FExtendedSelect = true;
    bool FSorted = false;
    bool FIntegralHeight = false;
    bool FAutoComplete = true;
    int FColumns = 0;
    int FItemHeight = 16;
    int FItemIndex = -1; // kept while there is no window
    int FTopIndex = 0;
    int FCount = 0;      // virtual styles
    // Kept while the window is re-created.
    std::unique_ptr<TStringList> FSaveItems;
    // FSaveData stores values of the LRESULT type that GetItemData and SetItemData pass.
    std::vector<LRESULT> FSaveData;
    std::vector<int> FSaveSel;
    // Type-ahead: the characters typed so far and when the last one came.
    String FFilter;
    UInt64 FLastTime = 0;
};

class TListBox : public TCustomListBox {
    DECLARE_CLASS(TListBox, TCustomListBox)
public:
    explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};

// ---------------------------------------------------------------------------------------------
class TCustomComboBox : public TWinControl {
    DECLARE_CLASS(TCustomComboBox, TWinControl)
public:
    explicit TCustomComboBox(TComponent* AOwner);
    ~TCustomComboBox() override;

    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle Value);
    TStrings* Items() const { return FItems.get(); }
    void SetItems(TStrings* Value);
    int ItemIndex();
    void SetItemIndex(int Value);
    int DropDownCount() const { return FDropDownCount; }
    // SetDropDownCount only stores the count, which starts at 8.
    void SetDropDownCount(int Value) { FDropDownCount = Value; }
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    int ItemHeight();
    void SetItemHeight(int Value);
    int SelStart();
    void SetSelStart(int Value);
    int SelLength();
    void SetSelLength(int Value);
    String SelText();
    void SetSelText(const String& Value);
    bool DroppedDown();
    void SetDroppedDown(bool Value);
    bool AutoComplete() const { return FAutoComplete; }
    void SetAutoComplete(bool Value) { FAutoComplete = Value; }
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    // Both return the stored child handles, which are null until set.
    HWND EditHandle() const { return FEditHandle; }
    HWND ListHandle() const { return FListHandle; }
    TCanvas* Canvas() const { return FCanvas.get(); }
    void Clear();

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

protected:
    // TComboBoxStrings may call the protected members and fields below.
    friend class TComboBoxStrings;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Dispatch(TMessage& Message) override;
    // The edit and list children's messages pass here first.
    virtual void ComboWndProc(TMessage& Message, HWND ComboWnd, WNDPROC ComboProc);
    virtual void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State);
    virtual void MeasureItem(int Index, int& Height);
    void KeyPress(Char& Key) override;
    virtual void Change();
    virtual void Select();
    virtual void DropDown();
    virtual void CloseUp();

    // Defaults match the list box where they overlap (item height 16, no selection, unsorted,
    // auto-complete on), plus eight drop-down rows and MaxLength 0.
    TComboBoxStyle FStyle = csDropDown;
    std::unique_ptr<TStrings> FItems;
    std::unique_ptr<TControlCanvas> FCanvas;
    int FDropDownCount = 8;
    bool FSorted = false;
    int FMaxLength = 0;
    int FItemHeight = 16;
    int FItemIndex = -1;
    bool FAutoComplete = true;
    TEditCharCase FCharCase = ecNormal;
    HWND FEditHandle = nullptr;
    HWND FListHandle = nullptr;
    WNDPROC FEditInstance = nullptr, FDefEditProc = nullptr;
    // The same item, item-data and type-ahead buffers as TCustomListBox, but without a saved
    // selection.
    std::unique_ptr<TStringList> FSaveItems;
    std::vector<LRESULT> FSaveData;
    String FFilter;
    UInt64 FLastTime = 0;

private:
    // EditWndProc is private, so subclasses see the edit child's messages only through the virtual
    // ComboWndProc.
    void EditWndProc(TMessage& Message);
};

class TComboBox : public TCustomComboBox {
    DECLARE_CLASS(TComboBox, TCustomComboBox)
public:
    explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};
