#pragma once
// Small shared routines: rectangle and point geometry, integer helpers, the folders that
// settings and log files go to, shortened file names for display, and opening URLs.

#include "rtl/Exceptions.h"
#include "rtl/Types.h"

#include <vector>

// The folder in which the library places a file that it names.
enum TQOZPathPrefix : Byte { ppWindows, ppSystem, ppProgram, ppFixed, ppAppData, ppAppDataLocal };
enum TQOZRectAlignment : Byte { raLeft, raCenter, raRight };

// For QOZAlignRects, rect carries the item's width in Right (and 0 in Left); on return Left
// holds the item's position and Right still its width.
struct TQOZAlignRect {
    TQOZRectAlignment align = raLeft;
    Integer index = 0; // order within its alignment group
    TRect rect;
};

// Geometry.
void QOZAlignRects(const TRect& R, std::vector<TQOZAlignRect>& Items);
void QOZCenterRects(Integer W, Integer AreaW, Integer H, Integer AreaH, TRect& R);
// Src's proportions fitted into Dest at its top-left; EZeroDivide (EInvalidOp for 0/0) when
// Src has no width or height.
TRect QOZAffineRect(const TRect& Src, const TRect& Dest);
void QOZCalcRotRect(TRect& R, double Angle);
void QOZAdjustRectExt(TRect& R, Integer DLeft, Integer DTop, Integer DRight, Integer DBottom);
bool QOZRectinRect(const TRect& R1, const TRect& R2);
Integer QOZRectWidth(const TRect& R);
Integer QOZRectHeight(const TRect& R);
void QOZGetRectWH(const TRect& R, Integer& W, Integer& H);
bool QOZPointInRect(const TPoint& P, const TRect& R); // all edges included
TPoint QOZMiddlePoint(const TPoint& P1, const TPoint& P2);
void QOZOffsetPoints(std::vector<TPoint>& Points, Integer DX, Integer DY);

// Numbers. The array routines answer 0 for an empty array.
Integer QOZMax(const std::vector<Integer>& Values);
Integer QOZMin(const std::vector<Integer>& Values);
double QOZMinR(const std::vector<double>& Values);
Integer QOZSwapInt32(Integer V);
Integer QOZSign(Integer V);
Int64 QOZExp(Int64 Base, Integer Exponent);
Integer QOZInc(Integer& I);
bool QOZInRange(Integer V, Integer Min, Integer Max);
bool QOZInRangeF(double V, double Min, double Max);

// Folders and file names. Folders use the platform's path delimiter.
String QOZAppPath(); // with a trailing delimiter
String QOZWindowsDirectory();
String QOZSystemDirectory();
// The user's roaming and local application-data folders; empty when the shell cannot give them.
String QOZAppDataDirectory();
String QOZAppDataLocalDirectory();
String QOZCreatePathPrefix(TQOZPathPrefix Prefix, bool WithSlash);
String QOZShrunkFileName(const String& FileName, Integer MaxLen);

// Completes a bare address ("www..." to http, "ftp..." to ftp, "x@y" to mailto) and opens it
// through the shell. Only what the shell allows is opened: http, https, ftp and mailto
// addresses and existing files; anything else answers false.
bool QOZFireURL(const String& URL, bool KeepBare);

#if __has_include("core/QOZProcsCompress.h")
#include "core/QOZProcsCompress.h"
#endif
