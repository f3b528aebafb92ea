/*
 * One template yields a separate UITableViewController subclass for each name, and each reports no
 * sections and no rows. The aliases supply those names. The tuple is what registerScreenClasses
 * walks to register each menu under Astro_Vane.<name>, so a menu left out of the tuple is never
 * registered.
 */
#pragma once

#include "platform/uikit/UITableViewController.h"
#include "reading/ScreenClasses.h"

#include <tuple>

// A menu without content: no sections and no rows, whatever its scene holds.
template <FixedString ClassName>
class EmptyMenu final : public UITableViewController {
public:
    // The view drops the literal's terminating null: LeoTableViewController has 22 characters, so
    // its FixedString holds 23.
    static constexpr std::string_view className = ClassName.view();

    // With zero sections the table has no section to ask rows for; the row count below is also
    // zero for any section.
    NSInteger numberOfSectionsInTableView(const std::shared_ptr<UITableView>&) override { return 0; }
    NSInteger tableViewNumberOfRowsInSection(const std::shared_ptr<UITableView>&, NSInteger) override { return 0; }
};

using FeauredTableViewController = EmptyMenu<"FeauredTableViewController">;
using TaurusTableViewController = EmptyMenu<"TaurusTableViewController">;
using GeminiTableViewController = EmptyMenu<"GeminiTableViewController">;
using CancerTableViewController = EmptyMenu<"CancerTableViewController">;
using LeoTableViewController = EmptyMenu<"LeoTableViewController">;
using VirgoTableViewController = EmptyMenu<"VirgoTableViewController">;
using LibraTableViewController = EmptyMenu<"LibraTableViewController">;
using ScorpioTableViewController = EmptyMenu<"ScorpioTableViewController">;
using SagittariusTableViewController = EmptyMenu<"SagittariusTableViewController">;
using CapricornTableViewController = EmptyMenu<"CapricornTableViewController">;
using AquariusTableViewController = EmptyMenu<"AquariusTableViewController">;
using PiscesTableViewController = EmptyMenu<"PiscesTableViewController">;

using EmptyMenuClasses = std::tuple<FeauredTableViewController, TaurusTableViewController, GeminiTableViewController,
    CancerTableViewController, LeoTableViewController, VirgoTableViewController, LibraTableViewController, ScorpioTableViewController,
    SagittariusTableViewController, CapricornTableViewController, AquariusTableViewController, PiscesTableViewController>;
