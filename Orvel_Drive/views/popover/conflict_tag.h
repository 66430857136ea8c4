#pragma once

#include "Orvel_Drive/views/components/plain_label.h"

namespace orvel::app {

// The small "conflict" capsule beside a conflict copy's name.
class ConflictTag : public PlainLabel {
    Q_OBJECT

public:
    explicit ConflictTag(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace orvel::app
