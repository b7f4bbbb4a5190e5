#pragma once
// Small routines several control families share: a triangle glyph, font tests, placing forms
// and windows, the dialogs' explode animations, clipboard text and custom colour lists.

#include "core/QOZClass.h"
#include "vcl/Graphics.h"
#include "win/WinGdi.h"

class TCustomForm;
class TCustomIniFile;

// The system library "msimg32" and its optional entry points, looked up when this module starts
// (null when absent, which switches the drawing paths that use them off).
using TAlphaBlendFunc = BOOL (*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
using TTransparentBltFunc = BOOL (*)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);
extern HMODULE hMSILib;
extern TAlphaBlendFunc AlphaBlendFunc;
extern TTransparentBltFunc TransparentBltFunc;

void QOZDrawTriangle(TCanvas* Canvas, Integer X, Integer Y, Integer Size, TColor Color, bool Down, bool Enabled);
bool QOZIsTrueTypeFont(TFont* Font);
bool QOZIsTrueTypeFontCheck(TCanvas* Canvas);
Integer QOZGetFontHeight(TFont* Font);
void QOZInvalidateRect(HWND Wnd, const TRect* R, bool Erase);

Integer QOZCenterChild(TCustomForm* Parent, TCustomForm* Child, bool ShowModal);
void QOZCenterForm(TCustomForm* Form);
void QOZCenterWindow(HWND Wnd, bool UpperThird);
TRect QOZDlgGetTargetRect(TQOZDlgPosRel Rel);
void QOZPositionWindow(HWND Wnd, const TRect& Target, TQOZDlgPosition Position, bool StayOnTop);

void QOZExplodeFormExt(TCustomForm* Form, Integer X, Integer Y, Integer Steps, Integer Delay);
void QOZExplodeForm(TCustomForm* Form);
void QOZExplodeFormExt2(TCustomForm* Form, Integer X, Integer Y, Integer Steps, Integer WidthStart,
                        Integer HeightStart, Integer Delay, bool Travel);
void QOZExplodeForm2(TCustomForm* Form);

String QOZGetTextFromClipBoard();
void QOZCopyTextToClipboard(const String& Text, bool Convert);
// Every lone carriage return or line feed becomes a carriage return and line feed; existing
// pairs stay as they are.
String QOZConvertBreaksFormat(const String& Text);

void QOZLoadCustomColorList(TObject* IniObject, const String& Section, TStrings* List);
void QOZSaveCustomColorList(TObject* IniObject, const String& Section, TStrings* List);
