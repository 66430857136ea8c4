#pragma once

#include <QWidget>

#include "Orvel_Drive/model/app_model_interface.h"
#include "Orvel_Drive/views/popover/status_presentation.h"

namespace orvel::app {

class Meter;
class PlainLabel;
class QuietButton;
class StatusBadge;
class SymbolImage;

// The sync status on a card: a tinted badge with the status symbol, the
// title, a detail line, the transfer's meter while files move, and a resume
// button while sync is paused.
class StatusCard : public QWidget {
    Q_OBJECT

public:
    explicit StatusCard(AppModelInterface& model, QWidget* parent = nullptr);

    void present(const StatusPresentation& status, bool paused);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModelInterface& model_;
    StatusBadge* badge_;
    SymbolImage* symbol_;
    PlainLabel* title_;
    PlainLabel* detail_;
    QWidget* meterBox_;
    Meter* meter_;
    QuietButton* resume_;
};

}  // namespace orvel::app
