#pragma once

#include <vector>

#include <QString>
#include <QWidget>

namespace orvel::app {

class PlainLabel;
class PrimaryButton;
class QuietButton;

// Shown after a successful sign-in: where the drive is now, the picture of
// it, numbered instructions, and the buttons to open the settings or to
// open the drive and finish.
class EnableScreen : public QWidget {
    Q_OBJECT

public:
    // `steps` are the instruction texts, already localised, in order.
    explicit EnableScreen(const std::vector<QString>& steps, QWidget* parent = nullptr);

    [[nodiscard]] QuietButton* openSettingsButton() const { return openSettings_; }
    [[nodiscard]] PrimaryButton* doneButton() const { return done_; }
    // The instruction labels, in order.
    [[nodiscard]] const std::vector<PlainLabel*>& stepLabels() const { return steps_; }

private:
    std::vector<PlainLabel*> steps_;
    QuietButton* openSettings_;
    PrimaryButton* done_;
};

}  // namespace orvel::app
