#pragma once

#include "Orvel_Drive/views/components/styled_button.h"

// Tests: tests/Orvel_Drive/views/components/buttons_test.cpp.
namespace orvel::app {

// A secondary action: the caller's font and the label colour on a faint
// rounded rectangle that darkens while pressed.
class QuietButton : public StyledButton {
    Q_OBJECT

public:
    explicit QuietButton(const QString& label, QWidget* parent = nullptr);
    QuietButton(const QString& label, const QString& symbol, QWidget* parent = nullptr);

    // The label colour's opacity in the fill now: 0.14 while pressed, else 0.07.
    [[nodiscard]] double backgroundOpacity() const;

protected:
    [[nodiscard]] QMargins padding() const override { return {10, 6, 10, 6}; }
    void paintBackground(QPainter& painter) override;
};

}  // namespace orvel::app
