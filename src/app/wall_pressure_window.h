// The "Wall pressure" window: the pressure coefficient along the curve against x from the last
// display evaluation of a flow (both solvers when both ran; the diffuser's two walls), Cp drawn
// upside down, repainted whenever the model changes.
#pragma once

#include <QWidget>

#include "optimize/wall_plot.h"

namespace talven::app {

class WallPressureWindow : public QWidget {
  public:
    // Listens to the model's changes for as long as the window lives.
    explicit WallPressureWindow(WallPressurePlot& plot, QWidget* parent = nullptr);
    ~WallPressureWindow() override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    WallPressurePlot& plot_;
};

}  // namespace talven::app
