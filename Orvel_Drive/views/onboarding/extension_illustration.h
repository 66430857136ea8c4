#pragma once

#include <QWidget>

namespace orvel::app {

class IllustrationRow;

// A small drawn picture of where the drive lives on this desktop: a file
// manager pane listing the home folder and Orvel Drive, Orvel Drive's switch
// ringed. Drawn with widgets, no image resource; assistive technology reads
// it as one element named by the enable screen's title.
class ExtensionIllustration : public QWidget {
    Q_OBJECT

public:
    explicit ExtensionIllustration(QWidget* parent = nullptr);

    // The space around the pane that its shadow needs; layouts subtract it
    // from the gaps they leave above and below.
    static constexpr int shadowMargin = 12;

    [[nodiscard]] IllustrationRow* firstRow() const { return first_; }
    [[nodiscard]] IllustrationRow* secondRow() const { return second_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IllustrationRow* first_;
    IllustrationRow* second_;
};

}  // namespace orvel::app
