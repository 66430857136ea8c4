#pragma once

#include <QWidget>

namespace orvel::app {

// A one-pixel horizontal separator line in the hairline colour at `opacity`.
class Divider : public QWidget {
    Q_OBJECT

public:
    explicit Divider(double opacity = 1, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double opacity_;
};

}  // namespace orvel::app
