#include "analysis/fit_dialog.h"

namespace talven {

void CurveFitDialog::runLeastSquares(int I, int N, float allowance, float m) {
    runErrorFit(I, N, allowance, m);
}

}  // namespace talven
