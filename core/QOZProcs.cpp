/*
 * Implements the shared helpers: integer layout, centring, fitting and rotation sizes for
 * rectangles, small numeric routines, folder lookups through system and shell calls, shortening a
 * path for display, and opening a completed address through the shell. No routine keeps shared
 * state; each works on its arguments and the platform calls it makes. Folder lookups answer an
 * empty string when the call fails, and QOZCreatePathPrefix then applies its slash rule to
 * whatever came back.
 */
#include "core/QOZProcs.h"

#include "rtl/Exceptions.h"
#include "rtl/FileUtils.h"
#include "win/ShellApi.h"
#include "win/WinBase.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
void QOZAlignRects(const TRect& R, std::vector<TQOZAlignRect>& Items) {
    // One index list per alignment; any align value above raRight falls into the right group.
    std::vector<std::size_t> groups[3];
    for (std::size_t i = 0; i < Items.size(); ++i) groups[std::min<int>(Items[i].align, raRight)].push_back(i);
    for (int g = raLeft; g <= raRight; ++g) {
        auto& group = groups[g];
        // stable_sort keeps input order among items with equal index.
        std::stable_sort(group.begin(), group.end(),
                         [&](std::size_t a, std::size_t b) { return Items[a].index < Items[b].index; });
        Integer total = 0;
        for (std::size_t i : group) total += Items[i].rect.Right - Items[i].rect.Left;
        // Example: R from 0 to 100 with centred widths 20 and 30 gives total 50 and start x = 0 +
        // (100-50)/2 = 25, so the items land at 25 and 45.
        Integer x = g == raLeft ? R.Left : g == raRight ? R.Right - total : R.Left + (R.Right - R.Left - total) / 2;
        for (std::size_t i : group) {
            Items[i].rect.Left = x;
            // Right holds the width, so x steps by it; each group is placed on its own, so groups
            // can overlap when they do not fit.
            x += Items[i].rect.Right;
        }
    }
}

void QOZCenterRects(Integer W, Integer AreaW, Integer H, Integer AreaH, TRect& R) {
    // Centres and clamps: W 100 in AreaW 60 gives Left max(30-50, 0) = 0 and Right 0 + 60 = 60.
    R.Left = std::max(AreaW / 2 - W / 2, 0);
    R.Right = R.Left + std::min(W, AreaW);
    R.Top = std::max(AreaH / 2 - H / 2, 0);
    R.Bottom = R.Top + std::min(H, AreaH);
}

TRect QOZAffineRect(const TRect& Src, const TRect& Dest) {
    double sw = Src.Width(), sh = Src.Height();
    auto ratio = [](double d, double s) {
        if (s == 0) {
            // Follows floating point division: 0/0 raises EInvalidOp, any other division by zero
            // EZeroDivide.
            if (d == 0) throw EInvalidOp(u"Invalid floating point operation");
            throw EZeroDivide(u"Floating point division by zero");
        }
        return d / s;
    };
    // The smaller ratio keeps all of Src inside Dest: Src 200x100 into Dest 50x50 gives min(0.25,
    // 0.5) = 0.25 and a 50x25 result, with sizes truncated.
    double scale = std::min(ratio(Dest.Width(), sw), ratio(Dest.Height(), sh));
    return TRect(Dest.Left, Dest.Top, Dest.Left + Integer(std::trunc(sw * scale)),
                 Dest.Top + Integer(std::trunc(sh * scale)));
}

void QOZCalcRotRect(TRect& R, double Angle) {
    // A zero angle leaves R untouched, position included; any other angle returns a rectangle at
    // the origin.
    if (Angle == 0) return;
    double a = Angle * M_PI / 180.0;
    // Half sizes use integer division, so an odd width or height loses one pixel.
    Integer hw = (R.Right - R.Left) / 2, hh = (R.Bottom - R.Top) / 2;
    Integer cx = R.Left + hw, cy = R.Top + hh;
    double c = std::cos(a), s = std::sin(a);
    auto rnd = [](double x) { return Integer(std::nearbyint(x)); }; // halves to even
    Integer d1 = rnd(hw * c - hh * s), d2 = rnd(hw * c + hh * s);
    Integer e1 = rnd(hw * s - hh * c), e2 = rnd(hw * s + hh * c);
    // The four corners rotated about the centre; only their spread matters.
    Integer xs[4] = {cx - d1, cx - d2, cx + d2, cx + d1};
    Integer ys[4] = {cy + e1, cy + e2, cy - e2, cy - e1};
    auto [x0, x1] = std::minmax_element(xs, xs + 4);
    auto [y0, y1] = std::minmax_element(ys, ys + 4);
    // Example: 100x50 at 90 degrees gives hw 50, hh 25, d1 -25, d2 25, e1 = e2 = 50, xs 25 to 75
    // and ys -25 to 75, so R becomes 0,0,50,100.
    R = TRect(0, 0, *x1 - *x0, *y1 - *y0);
}

void QOZAdjustRectExt(TRect& R, Integer DLeft, Integer DTop, Integer DRight, Integer DBottom) {
    R.Left += DLeft;
    R.Top += DTop;
    R.Right += DRight;
    R.Bottom += DBottom;
}

bool QOZRectinRect(const TRect& R1, const TRect& R2) {
    // Tests only the two corners, with PtInRect's edge rule rather than QOZPointInRect's inclusive
    // one.
    return PtInRect(R2, R1.TopLeft()) && PtInRect(R2, R1.BottomRight());
}

Integer QOZRectWidth(const TRect& R) { return R.Right - R.Left; }
Integer QOZRectHeight(const TRect& R) { return R.Bottom - R.Top; }
void QOZGetRectWH(const TRect& R, Integer& W, Integer& H) {
    W = QOZRectWidth(R);
    H = QOZRectHeight(R);
}

bool QOZPointInRect(const TPoint& P, const TRect& R) {
    return P.X >= R.Left && P.X <= R.Right && P.Y >= R.Top && P.Y <= R.Bottom;
}

// Integer division truncates toward zero: (-3,0) and (0,0) give X -1, not -2.
TPoint QOZMiddlePoint(const TPoint& P1, const TPoint& P2) { return TPoint((P1.X + P2.X) / 2, (P1.Y + P2.Y) / 2); }

void QOZOffsetPoints(std::vector<TPoint>& Points, Integer DX, Integer DY) {
    for (TPoint& p : Points) p.Offset(DX, DY);
}

// ---------------------------------------------------------------------------------------------
Integer QOZMax(const std::vector<Integer>& Values) {
    return Values.empty() ? 0 : *std::max_element(Values.begin(), Values.end());
}
Integer QOZMin(const std::vector<Integer>& Values) {
    return Values.empty() ? 0 : *std::min_element(Values.begin(), Values.end());
}
double QOZMinR(const std::vector<double>& Values) {
    return Values.empty() ? 0 : *std::min_element(Values.begin(), Values.end());
}

// Reverses the byte order: 0x11223344 becomes 0x44332211.
Integer QOZSwapInt32(Integer V) { return Integer(__builtin_bswap32(std::uint32_t(V))); }

Integer QOZSign(Integer V) { return V > 0 ? 1 : V < 0 ? -1 : 0; }

// Multiplies Exponent times, so a zero or negative exponent answers 1.
Int64 QOZExp(Int64 Base, Integer Exponent) {
    UInt64 r = 1;
    for (Integer i = 0; i < Exponent; ++i) r *= UInt64(Base); // wraps like the 64-bit product
    return Int64(r);
}

// Answers the incremented value, like a pre-increment.
Integer QOZInc(Integer& I) { return ++I; }
bool QOZInRange(Integer V, Integer Min, Integer Max) { return Min <= V && V <= Max; }
bool QOZInRangeF(double V, double Min, double Max) { return Min <= V && V <= Max; }

// ---------------------------------------------------------------------------------------------
namespace {

// The slash rules of the string routines, with this platform's path delimiter.
String SlashAdd(const String& S) {
    // An empty string becomes the delimiter alone; otherwise a delimiter is added only when
    // missing.
    return !S.empty() && S.back() == PathDelim && S.find_first_not_of(u' ') != String::npos ? S : S + PathDelim;
}
String SlashRemove(const String& S) {
    // Drops at most one trailing delimiter; an empty string stays empty.
    return !S.empty() && S.back() == PathDelim && S.find_first_not_of(u' ') != String::npos
               ? S.substr(0, S.size() - 1)
               : S;
}

String FolderOf(UINT (*Query)(LPWSTR, UINT)) {
    Char buffer[260];
    UINT n = Query(buffer, 260);
    // The query answers the copied length, 0 on failure, or the needed size when 260 is too small;
    // both failures give an empty string.
    return n > 0 && n < 260 ? String(buffer, n) : String();
}

} // namespace

String QOZAppPath() { return ExtractFilePath(SysModuleFileName()); }
String QOZWindowsDirectory() { return FolderOf(&GetWindowsDirectory); }
String QOZSystemDirectory() { return FolderOf(&GetSystemDirectory); }

static String ShellFolder(int Csidl) {
    Char buffer[260];
    // FALSE asks the shell not to create a missing folder; a failed lookup gives an empty string.
    return SHGetSpecialFolderPath(nullptr, buffer, Csidl, FALSE) ? String(buffer) : String();
}
String QOZAppDataDirectory() { return ShellFolder(CSIDL_APPDATA); }
String QOZAppDataLocalDirectory() { return ShellFolder(CSIDL_LOCAL_APPDATA); }

String QOZCreatePathPrefix(TQOZPathPrefix Prefix, bool WithSlash) {
    String folder;
    switch (Prefix) {
    // ppFixed names no folder, so the slash rule is skipped and the answer is empty.
    case ppFixed: return String();
    case ppWindows: folder = QOZWindowsDirectory(); break;
    case ppSystem: folder = QOZSystemDirectory(); break;
    case ppProgram: folder = QOZAppPath(); break;
    case ppAppData: folder = QOZAppDataDirectory(); break;
    case ppAppDataLocal: folder = QOZAppDataLocalDirectory(); break;
    }
    // A failed lookup with WithSlash yields just the delimiter.
    return WithSlash ? SlashAdd(folder) : SlashRemove(folder);
}

String QOZShrunkFileName(const String& FileName, Integer MaxLen) {
    // Names written with backslashes (as stored by other systems) shrink by those.
    const Char delim = FileName.find(u'\\') != String::npos ? u'\\' : PathDelim;
    const String dots = String(u"...") + delim;
    String result = FileName;
    std::size_t cut = FileName.rfind(delim);
    String dir = cut == String::npos ? String() : FileName.substr(0, cut + 1);
    String name = cut == String::npos ? FileName : FileName.substr(cut + 1);
    String drive;
    // A drive such as "C:" is held apart so it is dropped only at the end.
    if (dir.size() >= 2 && dir[1] == u':') {
        drive = dir.substr(0, 2);
        dir.erase(0, 2);
    }
    // Example with backslashes: "C:\a\b\c\f.txt" becomes "C:\...\b\c\f.txt", then
    // "C:\...\c\f.txt", "C:\...\f.txt", "...\f.txt" and finally "f.txt", stopping at the first
    // that fits. The result can still exceed MaxLen once only the name is left.
    while ((!dir.empty() || !drive.empty()) && Integer(result.size()) > MaxLen) {
        // The folders are all gone: the drive goes and the dots marker alone stays.
        if (dir == delim + dots) {
            drive.clear();
            dir = dots;
        } else if (!dir.empty()) {
            if (dir.size() == 1 && dir[0] == delim) dir.clear();
            else {
                bool lead = dir[0] == delim;
                if (lead) dir.erase(0, 1);
                // Removes the dots marker of an earlier pass before the next folder is dropped.
                if (!dir.empty() && dir[0] == u'.') dir.erase(0, std::min<std::size_t>(4, dir.size()));
                std::size_t p = dir.find(delim);
                dir = p == String::npos ? String() : dots + dir.substr(p + 1);
                if (lead) dir.insert(dir.begin(), delim);
            }
        } else
            drive.clear();
        result = drive + dir + name;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
namespace {
constexpr DWORD kSeeMaskFlagDdeWait = 0x100; // no meaning here; passed as the shell expects
} // namespace

bool QOZFireURL(const String& URL, bool KeepBare) {
    String target = URL;
    // Only addresses without a colon are completed, so an explicit scheme or drive path stays as
    // given.
    if (target.find(u':') == String::npos) {
        if (target.starts_with(u"www")) {
            if (!KeepBare) target = u"http://" + target;
        } else if (target.starts_with(u"ftp"))
            target = u"ftp://" + target;
        else if (target.find(u'@', 1) != String::npos)
            target = u"mailto:" + target;
    }
    // Anything else (other schemes, command lines, missing files) never reaches the opener.
    if (!ShellCanOpen(u"open", target)) return false;
    SHELLEXECUTEINFO info;
    // NOCLOSEPROCESS makes the shell hand back a process handle, which is closed after the call.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | kSeeMaskFlagDdeWait;
    info.lpVerb = u"open";
    info.lpFile = target.c_str();
    info.nShow = 0;
    BOOL ok = ShellExecuteEx(&info);
    if (info.hProcess) CloseHandle(info.hProcess);
    return ok != 0;
}
