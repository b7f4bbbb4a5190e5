#pragma once
// Message dialogs: modal forms of our own with an icon-free text and a row of buttons
// (MessageDlg, MessageDlgPos, ShowMessage, CreateMessageDialog) and the form behind
// Application.MessageBox. A test hook can answer them instead of the user.

#include "vcl/Forms.h"

#include <functional>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
REGISTER_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
REGISTER_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose)

inline const TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline const TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

// The dialog a message routine built: its form, caption, text and buttons.
struct TMsgDlgInfo {
    TForm* Dialog = nullptr;
    TMsgDlgType DlgType = mtCustom;
    String Caption;
    String Text;
    TMsgDlgButtons Buttons;
    TModalResult DefaultResult = mrNone; // what Enter answers
    TModalResult CancelResult = mrNone;  // what Escape answers
};
// Answers a dialog instead of showing it (tests). An empty hook lets dialogs run modally.
using TMessageDlgHook = std::function<TModalResult(const TMsgDlgInfo& Info)>;
void SetMessageDlgHook(TMessageDlgHook Hook);

TForm* CreateMessageDialog(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);
TForm* CreateMessageDialog(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton);
int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, NativeInt HelpCtx = 0);
int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, NativeInt HelpCtx, TMsgDlgBtn DefaultButton);
int MessageDlgPos(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, NativeInt HelpCtx, int X, int Y);
void ShowMessage(const String& Msg);
void ShowMessagePos(const String& Msg, int X, int Y);

// Application.MessageBox's dialog (MB_ flags in, ID answers out).
int ApplicationMessageBox_(const String& Text, const String& Caption, int Flags);
