#pragma once

#include <QString>
#include <QWidget>

namespace orvel::app {

class PlainLabel;

// One entry of the illustrated settings pane: an icon, a name and a drawn
// on/off switch at the right, optionally ringed to point the user at it.
// A picture only: the switch does not react.
class IllustrationRow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(bool highlighted READ isHighlighted)
    Q_PROPERTY(bool switchedOn READ isSwitchedOn)

public:
    // The row takes ownership of `icon`, which is shown in a 22 × 22 box.
    IllustrationRow(QWidget* icon, const QString& name, bool highlighted, bool switchedOn, QWidget* parent = nullptr);

    [[nodiscard]] QString name() const;
    [[nodiscard]] bool isHighlighted() const { return highlighted_; }
    [[nodiscard]] bool isSwitchedOn() const { return switchedOn_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PlainLabel* name_;
    bool highlighted_;
    bool switchedOn_;
};

}  // namespace orvel::app
