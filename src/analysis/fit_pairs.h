// The fits' measure, computed quickly: the same pairs b, c of data points as nearestPair finds
// by scanning every data point, and the same average as averageFitError, found through the data
// sorted by x. Only the data points within the nearest distance known so far (by x) are looked
// at, so a curve point near the data costs a handful of distances instead of a scan of the file.
// The results are bit for bit those of the scan; the least-squares fit measures its many
// candidates this way.
#pragma once

#include <cstddef>
#include <vector>

namespace talven {

class PairScan {
  public:
    // The data points 0..last (canvas twips); the arrays must outlive the object.
    PairScan(const float* shapeX, const float* shapeY, int last);

    // As nearestPair(x, y, shapeX, shapeY, last, b, c): b the first data point of the least
    // single-precision distance, c the first of the least distance before b (or b's value on
    // entry when b becomes 0); both unchanged when no data point lies nearer than 9999999.
    // Throws FitFault for a point that is not finite.
    void pair(float x, float y, int& b, int& c) const;

    // As averageFitError(cx, cy, count, shapeX, shapeY, last). With `stray`, also the most by
    // which a curve point's distance to its nearest data point exceeds its error (the distance
    // to the line through its pair): large where the curve runs along a pair's line far beyond
    // the data, which the measure cannot tell from a curve on the data.
    float average(const float* cx, const float* cy, int count, double* stray = nullptr) const;

  private:
    // The first data point of the least distance among those with index < end whose x lies
    // within `reach` of x; -1 when there is none. dist receives its distance. The data point
    // `anchor` lies within reach (it is where the search starts).
    int nearest(double x, double y, int end, double reach, int anchor, float& dist) const;

    struct Sorted {
        double x, y;
        int index;
    };
    const float *x_, *y_;
    int last_;
    std::vector<double> sortedX_;        // data x in ascending order
    std::vector<Sorted> sorted_;         // the data points in that order, with their indices
    std::vector<std::size_t> position_;  // where each data point stands in that order
};

}  // namespace talven
