// The error measures of the curve fits: how far a candidate curve's evaluated points lie from
// the data file's points. Both work in single precision on canvas twips, exactly as the fits
// compare candidates, so that every fit method reports the same figure for the same curve.
#pragma once

#include <stdexcept>

namespace talven {

// Raised where a measure cannot produce a finite value: a window of one point (first == last),
// no data points, or arithmetic that overflows. The fits turn it into their error message
// instead of passing a false figure on as a result.
class FitFault : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// sqrt((x1 - x2)^2 + (y1 - y2)^2), rounded to single.
float pointDistance(float x1, float y1, float x2, float y2);

// The scan of one curve point (x, y) over the data points 0..last: b becomes the nearest data
// point (running minimum from 9999999, strictly nearer replaces, single-precision distances) and
// c the one that held the running minimum before it. Both keep the values they bring in until
// the scan replaces them. Throws FitFault for a point that is not finite.
void nearestPair(float x, float y, const float* shapeX, const float* shapeY, int last, int& b,
                 int& c);

// One curve point's error for the pair b, c of data points: its distance from the line through
// them, or from their mean height when they share one x. Throws FitFault when it is not finite.
float pairError(float x, float y, const float* shapeX, const float* shapeY, int b, int c);

// Mean distance of the curve points cx/cy[1..count] from the data polyline shapeX/Y[0..last]
// (point 0 coincides with the first data point and is skipped). For each curve point the nearest
// data point b and the one that was nearest before it in the scan, c, span a line; the point's
// error is its distance from that line, or its height difference from the mean height of b and c
// when they share one x. b and c carry over from one curve point to the next.
// Throws FitFault when last < 0 or the result is not finite.
float averageFitError(const float* cx, const float* cy, int count, const float* shapeX,
                      const float* shapeY, int last);

// The same point errors over the curve points first..last, summed and divided by
// |last - first| (the width of the window, not its number of points).
// Throws FitFault when first == last, when dataLast < 0 or the result is not finite.
float partialFitError(const float* cx, const float* cy, int first, int last, const float* shapeX,
                      const float* shapeY, int dataLast);

}  // namespace talven
