#pragma once

#include "display/ScreenGtk.h"
#include "display/SignalConnection.h"

#include <optional>
#include <string>
#include <vector>

class UITableView;

// A table screen: each section a titled group of rows, as the data source gave them; choosing
// a row selects it in the model, which tells the table's delegate.
class UITableViewGtk : public ScreenGtk {
public:
    UITableViewGtk(std::shared_ptr<UIViewController> controller, std::shared_ptr<UITableView> table, UIWindowGtk& window);

    void sync() override;

private:
    struct Section {
        std::optional<std::string> header;
        std::vector<std::string> rows;
        bool operator==(const Section&) const = default;
    };

    std::vector<Section> modelSections() const;
    void build();

    std::shared_ptr<UITableView> table_;
    std::vector<Section> shown_;
    GObjectRef<GtkWidget> column_;
    std::vector<std::unique_ptr<SignalConnection>> rowActivations_;
};
