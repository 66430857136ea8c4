#pragma once

#include <QVBoxLayout>

namespace orvel::app {

// The vertical box of a column narrower than the layout it sits in (a widget
// of fixed or maximum width, centred): it measures its wrapped texts at the
// column's own width. A layout asks a child's layout for its height at the
// width the outer layout has, and the texts would come out a line short.
// Tested in tests/Orvel_Drive/views/onboarding/onboarding_texts_test.cpp.
class ColumnLayout : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;

    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] int minimumHeightForWidth(int width) const override;

private:
    [[nodiscard]] int columnWidth(int width) const;
};

}  // namespace orvel::app
