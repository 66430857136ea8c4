#pragma once

#include <QBoxLayout>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

namespace orvel::app {

// A column of widgets, one per item, kept by the items' ids: an item whose id
// was shown before keeps its widget (updated in place, hover and pressed
// state intact), a new id gets a new widget, and a widget whose id is gone is
// removed. The model republishes every second; rebuilding would flicker.
template <typename Widget>
class KeyedColumn {
public:
    // The widgets go into `layout` from position `first` on.
    explicit KeyedColumn(QBoxLayout& layout, int first = 0) : layout_(layout), first_(first) {}

    // `idOf(item)` gives an item's id; `make(item)` builds a widget for a new
    // one, `update(widget, item)` brings a kept one up to date.
    template <typename Item, typename IdOf, typename Make, typename Update>
    void show(const std::vector<Item>& items, IdOf idOf, Make make, Update update) {
        std::map<std::string, Widget*> previous = std::move(byId_);
        byId_.clear();
        std::vector<Widget*> shown;
        shown.reserve(items.size());
        for (const Item& item : items) {
            std::string id = idOf(item);
            Widget* widget = nullptr;
            if (auto kept = previous.find(id); kept != previous.end()) {
                widget = kept->second;
                previous.erase(kept);
                update(*widget, item);
            } else if (!byId_.contains(id)) {
                widget = make(item);
            } else {
                continue;  // a repeated id is shown once
            }
            byId_.emplace(std::move(id), widget);
            shown.push_back(widget);
        }
        for (auto& [id, gone] : previous) retire(gone);
        for (std::size_t position = 0; position < shown.size(); ++position) {
            const int index = first_ + static_cast<int>(position);
            if (layout_.indexOf(shown[position]) == index) continue;
            layout_.removeWidget(shown[position]);
            layout_.insertWidget(index, shown[position]);
            shown[position]->show();
        }
        widgets_ = std::move(shown);
    }

    // The widgets in their order on screen.
    [[nodiscard]] const std::vector<Widget*>& widgets() const { return widgets_; }

private:
    // Deleted later: the widget may be the one whose button is being clicked.
    void retire(Widget* widget) {
        layout_.removeWidget(widget);
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
    }

    QBoxLayout& layout_;
    int first_;
    std::map<std::string, Widget*> byId_;
    std::vector<Widget*> widgets_;
};

}  // namespace orvel::app
