#pragma once

#include <QTimer>
#include <QWidget>

// Tests: tests/Orvel_Drive/views/components/pictures_test.cpp.
namespace orvel::app {

// A small indeterminate progress spinner. It turns only while shown, so a
// hidden one costs no timer ticks.
class Spinner : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool spinning READ isSpinning)

public:
    explicit Spinner(int size = 16, QWidget* parent = nullptr);

    [[nodiscard]] bool isSpinning() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int step_ = 0;
};

}  // namespace orvel::app
