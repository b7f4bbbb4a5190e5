// Paths: figures recorded in device coordinates between BeginPath and EndPath, then stroked,
// filled or turned into a region.

#include <cmath>

#include "win/GdiInternal.h"

namespace gdi {

// Appends the points, converted from logical to device units, to the last figure, or to a new
// figure when startNew is set or no figure exists yet. A figure created without startNew is first
// seeded with the device position of S.Cur. Figures and Closed grow together, one flag per figure.
// It fails only when the DC has no path object.
bool PathAddPolyline(TDC* dc, const std::vector<TPoint>& logical, bool startNew, bool closed) {
    if (!dc->Path) return false;
    auto& P = *dc->Path;
    if (startNew || P.Figures.empty()) {
        P.Figures.emplace_back();
        P.Closed.push_back(false);
        if (!startNew) {
            TPoint c = ToDevice(dc->S, dc->S.Cur);
            P.Figures.back().push_back({double(c.X), double(c.Y)});
        }
    }
    for (const TPoint& p : logical) {
        TPoint d = ToDevice(dc->S, p);
        P.Figures.back().push_back({double(d.X), double(d.Y)});
    }
    // Only the last figure is marked, and a later call without startNew can still extend it.
    if (closed) P.Closed.back() = true;
    return true;
}

// Glyph outlines and other curves, already flattened, in device coordinates.
bool PathAddFigures(TDC* dc, const std::vector<std::vector<std::pair<double, double>>>& figs) {
    if (!dc->Path) return false;
    // Each incoming figure becomes its own closed figure and is stored as given, with no
    // coordinate conversion.
    for (const auto& f : figs) {
        dc->Path->Figures.push_back(f);
        dc->Path->Closed.push_back(true);
    }
    return true;
}

// Every figure goes into the region under the DC's fill mode, whatever its Closed flag says.
static TRegion PathRegion(TDC* dc) {
    // Vertices lie on pixel corners for fills.
    return PolygonRegionF(dc->Path->Figures, dc->S.PolyFillMode);
}

} // namespace gdi

using namespace gdi;

BOOL BeginPath(HDC h) {
    TDC* dc = DCOf(h);
    if (!dc) return FALSE;
    // Any earlier path is dropped, whether or not it was ended.
    dc->Path = std::make_unique<TPathData>();
    dc->PathOpen = true;
    return TRUE;
}

BOOL EndPath(HDC h) {
    TDC* dc = DCOf(h);
    if (!dc || !dc->PathOpen) return FALSE;
    dc->PathOpen = false;
    // Ended is what lets ReadyPath accept the path for stroking, filling or conversion.
    dc->Path->Ended = true;
    return TRUE;
}

BOOL AbortPath(HDC h) {
    TDC* dc = DCOf(h);
    // Succeeds even when no path exists.
    if (!dc) return FALSE;
    dc->PathOpen = false;
    dc->Path.reset();
    return TRUE;
}

BOOL CloseFigure(HDC h) {
    TDC* dc = DCOf(h);
    if (!dc || !dc->PathOpen || dc->Path->Figures.empty()) return FALSE;
    dc->Path->Closed.back() = true;
    return TRUE;
}

static bool ReadyPath(TDC* dc) { return dc && dc->Path && dc->Path->Ended; }

// Fills before stroking so the outline lands on top of the fill. The path is consumed and TRUE is
// returned even when BeginTarget fails and nothing is drawn.
static BOOL DoPath(HDC h, bool fill, bool stroke) {
    TDC* dc = DCOf(h);
    if (!ReadyPath(dc)) return FALSE;
    TTarget t;
    if (BeginTarget(dc, t)) {
        if (fill) {
            TRegion r = PathRegion(dc);
            // The region is in device units, so it is moved into the target's pixel space here.
            // StrokePolyline adds the same offset itself.
            r.Offset(t.Ox, t.Oy);
            TPaint p;
            if (BrushPaint(dc, t, dc->S.Brush, p)) FillRegionPix(t, r, p, dc->S.Rop2);
        }
        if (stroke) {
            auto& P = *dc->Path;
            for (size_t i = 0; i < P.Figures.size(); ++i) {
                std::vector<TPoint> pts;
                for (auto& q : P.Figures[i]) {
                    TPoint v{int(std::lround(q.first)), int(std::lround(q.second))};
                    // Vertices are rounded to whole pixels and repeated ones are dropped, so no
                    // zero-length segments reach the stroker.
                    if (pts.empty() || !(pts.back() == v)) pts.push_back(v);
                }
                StrokePolyline(dc, t, pts, P.Closed[i]);
            }
        }
        EndTarget(t);
    }
    dc->Path.reset();
    return TRUE;
}

BOOL StrokePath(HDC h) { return DoPath(h, false, true); }
BOOL FillPath(HDC h) { return DoPath(h, true, false); }
BOOL StrokeAndFillPath(HDC h) { return DoPath(h, true, true); }

HRGN PathToRegion(HDC h) {
    TDC* dc = DCOf(h);
    if (!ReadyPath(dc)) return nullptr;
    TRegion r = PathRegion(dc);
    // The path is consumed. The new region object starts empty and then has its contents replaced.
    dc->Path.reset();
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    static_cast<TRegionObj*>(LookupObj(rgn, TKind::Region))->Rgn = std::move(r);
    return rgn;
}

BOOL SelectClipPath(HDC h, int mode) {
    HRGN r = PathToRegion(h);
    if (!r) return FALSE;
    int res = ExtSelectClipRgn(h, r, mode);
    // The path is gone even when the clip select fails.
    DeleteObject(r);
    return res != ERROR;
}
