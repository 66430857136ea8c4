#include "Orvel_Drive/views/popover/popover_view.h"

namespace orvel::app {

PopoverView::PopoverView(AppModelInterface&, std::function<void()>, QWidget* parent) : QWidget(parent) {
    setObjectName("popover");
    setFixedWidth(368);
}

}  // namespace orvel::app
