#pragma once

#include <QAbstractButton>

// Tests: tests/Orvel_Drive/views/components/buttons_test.cpp.
namespace orvel::app {

// An on/off switch: a rounded track, accent when on, with a white knob at
// the side of the current state. Click or Space toggles it.
class SwitchButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SwitchButton(QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return {32, 18}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace orvel::app
