#pragma once

#include <QWidget>

#include <optional>

#include "Orvel_Drive/model/app_model_interface.h"
#include "Orvel_Drive/views/popover/usage_presentation.h"

namespace orvel::app {

class Meter;
class PlainLabel;

// The popover's bottom: storage used of the quota with a meter (left out
// while the usage is unknown), and the buttons that open the drive's folder
// and its web page.
class UsageFooter : public QWidget {
    Q_OBJECT

public:
    explicit UsageFooter(AppModelInterface& model, QWidget* parent = nullptr);

    void present(const std::optional<UsagePresentation>& usage);

private:
    AppModelInterface& model_;
    QWidget* usage_;
    PlainLabel* line_;
    PlainLabel* percent_;
    Meter* meter_;
};

}  // namespace orvel::app
