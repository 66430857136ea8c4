#pragma once

#include <QWidget>

namespace orvel::app {

// A one-pixel hairline across the width it is given, between rows and
// under the tab bar.
class Divider : public QWidget {
    Q_OBJECT

public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace orvel::app
