#pragma once

#include <QPoint>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace orvel::app {

// The window around the popover's content. As a popover it is a frameless
// tool window that hides once it loses activation, like a menu; where the
// desktop has no tray it is an ordinary window that stays until closed.
// Closing or hiding it never ends the application. It follows the size of
// its content and stays on the screen as it grows.
class PopoverWindow : public QWidget {
    Q_OBJECT

public:
    enum class Mode { popover, window };
    using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

    // A show this soon after a hide is the same click that hid it (a click on
    // the tray icon first takes the activation away), so it is ignored.
    static constexpr std::chrono::milliseconds reshowGuard{250};

    explicit PopoverWindow(
        Mode mode, SteadyNow now = [] { return std::chrono::steady_clock::now(); }, QWidget* parent = nullptr);

    [[nodiscard]] Mode mode() const { return mode_; }
    // Puts `content` into the window; the window owns it.
    void setContent(QWidget* content);
    [[nodiscard]] QWidget* content() const { return content_; }
    // Shows the window, at `topLeft` when given, and activates it. False when
    // the show came too soon after a hide and was ignored.
    bool present(std::optional<QPoint> topLeft);
    // Whether a show now would be ignored.
    [[nodiscard]] bool refusesShow() const;

signals:
    // The window was hidden, by the user or by losing activation.
    void hidden();

protected:
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Mode mode_;
    SteadyNow now_;
    QWidget* content_ = nullptr;
    std::optional<std::chrono::steady_clock::time_point> hiddenAt_;
};

}  // namespace orvel::app
