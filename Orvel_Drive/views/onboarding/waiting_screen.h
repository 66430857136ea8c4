#pragma once

#include <QWidget>

namespace orvel::app {

class QuietButton;

// Shown while the sign-in runs in the browser: the logo with a spinner, what
// to do, and buttons to open the page again or to give up.
class WaitingScreen : public QWidget {
    Q_OBJECT

public:
    explicit WaitingScreen(QWidget* parent = nullptr);

    [[nodiscard]] QuietButton* reopenButton() const { return reopen_; }
    [[nodiscard]] QuietButton* cancelButton() const { return cancel_; }

private:
    QuietButton* reopen_;
    QuietButton* cancel_;
};

}  // namespace orvel::app
