// The "Optimisation history" window: the picture of a History (the best objective value against
// the evaluation count), repainted whenever the run records a point.
#pragma once

#include <QWidget>

#include "optimize/history.h"

namespace talven::app {

class HistoryWindow : public QWidget {
  public:
    // Listens to the history's changes for as long as the window lives.
    explicit HistoryWindow(History& history, QWidget* parent = nullptr);
    ~HistoryWindow() override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    History& history_;
};

}  // namespace talven::app
