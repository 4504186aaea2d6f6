// A drawing surface measured in twips: clear, straight lines and circle outlines in palette
// colours with a one-pixel pen.
#pragma once

namespace talven {

class Canvas {
  public:
    virtual ~Canvas() = default;
    virtual void clear() = 0;
    virtual void line(float x1, float y1, float x2, float y2, int color) = 0;
    virtual void circle(float x, float y, float radius, int color) = 0;
};

}  // namespace talven
