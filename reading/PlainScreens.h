/*
 * One template yields a separate final UIViewController subclass for each name, adding nothing but
 * that name. The aliases give twelve daily screens and three sign screens. The tuple is what
 * registerScreenClasses walks to register each screen under Astro_Vane.<name> with
 * UIViewController as base. A screen left out of the tuple is never registered.
 */
#pragma once

#include "platform/uikit/UIViewController.h"
#include "reading/ScreenClasses.h"

#include <tuple>

// A screen with no behaviour of its own: what it shows is all in its storyboard scene.
template <FixedString ClassName>
class PlainScreen final : public UIViewController {
public:
    // This is the only member, and all behaviour comes from UIViewController. The view drops the
    // literal's terminating null: AriesDailyViewController is 24 characters, held in a FixedString
    // of 25.
    static constexpr std::string_view className = ClassName.view();
};

using AriesDailyViewController = PlainScreen<"AriesDailyViewController">;
using TaurusDailyViewController = PlainScreen<"TaurusDailyViewController">;
using GeminiDailyViewController = PlainScreen<"GeminiDailyViewController">;
using CancerDailyViewController = PlainScreen<"CancerDailyViewController">;
using LeoDailyViewController = PlainScreen<"LeoDailyViewController">;
using VirgoDailyViewController = PlainScreen<"VirgoDailyViewController">;
using LibraDailyViewController = PlainScreen<"LibraDailyViewController">;
using ScorpioDailyViewController = PlainScreen<"ScorpioDailyViewController">;
using SagittariusDailyViewController = PlainScreen<"SagittariusDailyViewController">;
using CapricornDailyViewController = PlainScreen<"CapricornDailyViewController">;
using AquariusDailyViewController = PlainScreen<"AquariusDailyViewController">;
using PiscesDailyViewController = PlainScreen<"PiscesDailyViewController">;
using AquariusViewController = PlainScreen<"AquariusViewController">;
using CapricornViewController = PlainScreen<"CapricornViewController">;
using PiscesViewController = PlainScreen<"PiscesViewController">;

using PlainScreenClasses = std::tuple<AriesDailyViewController, TaurusDailyViewController, GeminiDailyViewController,
    CancerDailyViewController, LeoDailyViewController, VirgoDailyViewController, LibraDailyViewController, ScorpioDailyViewController,
    SagittariusDailyViewController, CapricornDailyViewController, AquariusDailyViewController, PiscesDailyViewController,
    AquariusViewController, CapricornViewController, PiscesViewController>;
