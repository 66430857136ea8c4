#pragma once

#include <optional>

#include <QString>
#include <QWidget>

// Tests: tests/Orvel_Drive/views/components/labels_test.cpp.
namespace orvel::app {

class PlainLabel;

// One line of a settings section: a title, an optional detail below it that
// wraps onto as many lines as it needs, and a control or image at the right.
class SettingsRow : public QWidget {
    Q_OBJECT

public:
    // The row takes ownership of `trailing`, which may be null.
    SettingsRow(const QString& title, const std::optional<QString>& detail, QWidget* trailing,
                QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // None hides the detail line.
    void setDetail(const std::optional<QString>& detail);

    [[nodiscard]] PlainLabel* titleLabel() const { return title_; }
    [[nodiscard]] PlainLabel* detailLabel() const { return detail_; }
    [[nodiscard]] QWidget* trailing() const { return trailing_; }

private:
    PlainLabel* title_;
    PlainLabel* detail_;
    QWidget* trailing_;
};

}  // namespace orvel::app
