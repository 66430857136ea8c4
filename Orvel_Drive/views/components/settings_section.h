#pragma once

#include <optional>

#include <QString>
#include <QWidget>

class QVBoxLayout;

// Tests: tests/Orvel_Drive/views/components/labels_test.cpp.
namespace orvel::app {

class PlainLabel;

// A titled group of settings rows: the title above, in small semibold
// secondary text, and the rows stacked without gaps on a rounded panel with
// a hairline border.
class SettingsSection : public QWidget {
    Q_OBJECT

public:
    explicit SettingsSection(const std::optional<QString>& title, QWidget* parent = nullptr);

    // Appends a row; the section takes ownership.
    void addRow(QWidget* row);

    [[nodiscard]] PlainLabel* titleLabel() const { return title_; }

private:
    PlainLabel* title_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
};

}  // namespace orvel::app
