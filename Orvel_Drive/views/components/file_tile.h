#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "core/recents/file_category.h"

// Tests: tests/Orvel_Drive/views/components/symbols_test.cpp.
namespace orvel::app {

// What a file tile shows over its colour: the category's badge text, or
// else its symbol, and the mark's font size for a tile of a given edge.
struct FileTileMark {
    QString badge;   // empty when the tile shows a symbol
    QString symbol;  // empty when the tile shows a badge
    double pixels = 0;

    bool operator==(const FileTileMark&) const = default;
};

[[nodiscard]] FileTileMark fileTileMark(FileCategory category, double size);

// A rounded square in the colour of a file's category with its badge or
// symbol in white and a soft shadow. Decorative: assistive technology skips it.
class FileTile : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString badge READ badge)
    Q_PROPERTY(QString symbol READ symbol)
    Q_PROPERTY(QColor color READ color)

public:
    FileTile(FileCategory category, int size, QWidget* parent = nullptr);

    [[nodiscard]] QString badge() const { return mark_.badge; }
    [[nodiscard]] QString symbol() const { return mark_.symbol; }
    [[nodiscard]] QColor color() const { return color_; }
    [[nodiscard]] FileCategory category() const { return category_; }

    void setCategory(FileCategory category);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FileCategory category_;
    FileTileMark mark_;
    QColor color_;
};

}  // namespace orvel::app
