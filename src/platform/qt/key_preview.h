// Key preview for a window: every character typed into the window or any widget inside it is
// handed to a handler before the widget that has the focus sees it. The handler answers true
// to swallow the key.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace talven::qt {

class KeyPreview : public QObject {
  public:
    KeyPreview(QWidget* root, std::function<bool(char)> onKey, QObject* parent = nullptr);
    ~KeyPreview() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> root_;
    std::function<bool(char)> onKey_;
    const QEvent* lastEvent_ = nullptr;  // the key last seen, and where
    QPointer<QWidget> lastReceiver_;
};

}  // namespace talven::qt
