#pragma once

#include <array>
#include <string_view>

#include <QColor>
#include <QString>
#include <QWidget>

namespace orvel::app {

class PlainLabel;

// One point of the welcome screen: a symbol on a tile of its tint, a title
// and a text below that wraps onto as many lines as it needs.
class Feature : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString symbol READ symbol)
    Q_PROPERTY(QColor tint READ tint)

public:
    struct Content {
        QString symbol;
        QColor tint;
        std::string_view titleKey;
        std::string_view textKey;
    };

    explicit Feature(const Content& content, QWidget* parent = nullptr);

    [[nodiscard]] QString symbol() const { return symbol_; }
    [[nodiscard]] QColor tint() const { return tint_; }
    [[nodiscard]] PlainLabel* titleLabel() const { return title_; }
    [[nodiscard]] PlainLabel* textLabel() const { return text_; }

private:
    QString symbol_;
    QColor tint_;
    PlainLabel* title_;
    PlainLabel* text_;
};

// The welcome screen's three features, in order.
[[nodiscard]] std::array<Feature::Content, 3> welcomeFeatures();

}  // namespace orvel::app
