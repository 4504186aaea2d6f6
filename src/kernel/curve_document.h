// The curve document: two plane curves of up to 13 control points each, their evaluated
// polylines, the view mapping between canvas twips and world units, and the evaluation of the
// five curve kinds. Positions are stored in canvas twips (x right, y down); world units exist
// only at the edges, through ViewMapping.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace talven {

constexpr int kMaxPoints = 13;  // points 0..12 a curve
constexpr int kSegments = 100;  // every curve has 101 evaluated points
constexpr int kCurveCount = 2;

// Raised where an evaluation meets a division by zero or another arithmetic fault (for example
// two equal consecutive points in the chord-length Lagrange form): the caller's error handling
// decides what the user sees.
class EvaluationError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The document. Arrays are indexed [point][curve] with curve 1..2 (column 0 unused).
struct CurveSet {
    float ctrlX[kMaxPoints][kCurveCount + 1] = {};
    float ctrlY[kMaxPoints][kCurveCount + 1] = {};
    float curveX[kSegments + 1][kCurveCount + 1] = {};
    float curveY[kSegments + 1][kCurveCount + 1] = {};
    int16_t ctrlCount[kCurveCount + 1] = {0, 0, 0};
    int16_t segments = kSegments;
    int16_t curveCount = kCurveCount;
    int16_t activeCurve = 1;
    float zoom = 1;
    float viewLeft = 120, viewTop = 108, viewRight = 8412, viewBottom = 7680;
    float homeOriginX = 4266, homeOriginY = 3894;
    float worldXMax = 135, worldXMin = -135, worldYMax = 125, worldYMin = -125;
    float scaleX = 1, scaleY = 1;
    int16_t tableUpdating = 0;
    int16_t hitCurve = 0, hitPoint = 0;
    int16_t dragArmed = -1, removeArmed = -1, insertArmed = -1;
    int16_t curvesDrawn = 0;
    int16_t dataLoaded = 0;
    std::string bezHeader = "Controlpoints";
    // C(n, j) of each curve's degree as its last evaluation outside Drag and Move built it.
    float binomialTable[kMaxPoints][kCurveCount + 1] = {};

    // True when (x, y) lies strictly inside the canvas rectangle.
    bool onCanvas(float x, float y) const {
        return viewLeft < x && x < viewRight && viewTop < y && y < viewBottom;
    }
};

// The data file plot: points in canvas twips once loaded (world units while reading).
struct DataShape {
    std::vector<float> shapeX, shapeY;
    int16_t shapeLast = -1;  // index of the last point
};

// Canvas <-> world. The origin is the crossing of the zero axes; one world unit is 30 twips
// times the zoom. Every result is rounded to single.
struct ViewMapping {
    float originX = 4266;  // canvas x of the vertical zero axis
    float originY = 3894;  // canvas y of the horizontal zero axis
    float mappingZoom = 1;

    float toCanvasX(float wx) const;
    float toCanvasY(float wy) const;
    // Both reset a mappingZoom below 1e-7 to 1 before converting.
    // All four raise EvaluationError where the result lies beyond single range (an overflow).
    float toWorldX(float cx);
    float toWorldY(float cy);
    void setMappingZoom(float z) { mappingZoom = z; }
};

// The checked states of the five kind boxes "Bezier", "Lagrange", "B-spline", "N-spline",
// "T-spline". More than one, or none, may be checked.
struct KindBoxes {
    bool bezier = true, lagrange = false, bspline = false, nspline = false, tspline = false;
};

// What an evaluation reads from the designer.
struct EvalInputs {
    KindBoxes kinds;
    std::string orderText = "3";     // the B-spline order box
    std::string tensionText = "10";  // the tension box
    bool dragOrMove = false;         // "Drag" or "Move" checked: keep the binomial row
};

// What an evaluation tells the designer back.
struct EvalOutcome {
    // The B-spline/N-spline/T-spline group ran (also with none of it checked): the designer
    // enables "Save Bezier curves as data file".
    bool enableSaveCurves = false;
    // Text to write into the order box when the order was clamped (formatted "###").
    std::optional<std::string> orderText;
};

// Evaluates curve c (1 or 2) of doc into curveX/curveY from its ctrlCount points.
// An empty curve evaluates to 101 points at 0; a single point to 101 copies of it (every kind).
// A B-spline order below 1 (also an empty or non-numeric order text) is read as 1, the box
// left as it is. The tension counts by its magnitude: 0 stands for 0.1, a magnitude below 1e-3
// is raised to 1e-3 and one above 100 lowered to 100.
// Raises EvaluationError on an arithmetic fault; the document then keeps its previous points.
EvalOutcome evaluateCurve(CurveSet& doc, int curve, const EvalInputs& in);

// The order a B-spline of the points 0..n (n >= 0) is evaluated with: the order text's leading
// number, halves to even; cut to n + 1 when higher (*clamped is then set), 1 when below 1 or
// not a number.
int bsplineOrder(const std::string& orderText, int n, bool* clamped = nullptr);
// Its clamped uniform knots u[0..n+k]: k zeros, the inner knots 1..n-k+1, then k copies of
// n-k+2 (the end of the parameter range).
void bsplineKnots(int n, int k, float* u);

// Kernel pieces, public for the services and for tests.
float machineEpsilon();
float maxOf(float a, float b);
float minOf(float a, float b);
float binomial(int16_t n, int16_t k);
void buildBinomialTable(CurveSet& doc, int16_t n, int curve);
// The Lagrange curve through xs/ys[0..n] at uniform nodes, into outX/outY[0..segments].
void lagrangeCurve(const float* xs, const float* ys, int n, int segments, float* outX, float* outY);
void naturalSplineCurve(const float* xs, const float* ys, int n, int segments, float* outX,
                        float* outY);
void tensionSplineCurve(const float* xs, const float* ys, int n, int segments, float sigma,
                        float* outX, float* outY);
// Solves a_j u_(j-1) + b_j u_j + c_j u_(j+1) = r_j for j = 1..k into u[1..k] (arrays of k+1 or
// more entries); stops early at a zero pivot, leaving the rest as it was.
void solveTridiagonal(const float* a, const float* b, const float* c, const float* r, float* u,
                      int k);

// Bezier evaluation services for tools that work on copies of a curve's control points (any
// units). bezier selects the Bezier form; otherwise the chord-length Lagrange form, which throws
// EvaluationError when two consecutive points coincide.
void buildBinomialRow(int16_t n);
const std::vector<float>& binomialRow();
void curvePointAt(const float* xs, const float* ys, int n, float t, bool bezier, float& x,
                  float& y);
void curvePoints(const float* xs, const float* ys, int n, int m, bool bezier,
                 std::vector<float>& outX, std::vector<float>& outY);
float bernsteinTerm(float c, int n, int i, float t);

}  // namespace talven
