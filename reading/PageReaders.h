/*
 * A single template turns a pair of names into a final reader class: the first name is what it is
 * registered under, the second is the page it loads. The aliases list every pair, and the tuple
 * collects them for registerScreenClasses. That call registers each reader as
 * Astro_Vane.<className> on top of PageReaderViewController, so every reader inherits the WebView
 * outlet and the load in viewDidLoad. The tuple holds 64 readers: four 2016 pages for each of
 * twelve signs, twelve animal pages and four featured pages. A new reader needs both an alias and
 * a tuple entry.
 */
#pragma once

#include "reading/PageReaderViewController.h"
#include "reading/ScreenClasses.h"

#include <string_view>
#include <tuple>

// One reader class per page: its class name and the page it shows.
template <FixedString ClassName, FixedString Page>
class PageReader final : public PageReaderViewController {
public:
    // The registered name comes only from the first template argument, not from the alias, so
    // renaming an alias leaves registration unchanged. For example, Leo2016OctoberViewController
    // is registered as Astro_Vane.Leo2016OctoberViewController. The view excludes the literal's
    // terminating null. Because the text lives in the template argument, the view stays valid for
    // the whole program. A reader whose alias is missing from the tuple is never registered under
    // this name.
    static constexpr std::string_view className = ClassName.view();

    // The page name is the base name of a bundle resource, without its extension, and
    // showBundlePage appends .html. So 2016-leo-october loads 2016-leo-october.html, and
    // FeaturedPlanetaryCyclesViewController loads about7Cycles.html. Nothing checks the name at
    // compile time: a page missing from the bundle shows up only at run time, as one logged line
    // naming the reader. Two readers may name the same page. Two aliases with the same pair of
    // strings are the same type.
    std::string_view pageName() const override { return Page.view(); }
};

using Aries2016ViewController = PageReader<"Aries2016ViewController", "2016-aries">;
using Aries2016OctoberViewController = PageReader<"Aries2016OctoberViewController", "2016-aries-october">;
using Aries2016NovemberViewController = PageReader<"Aries2016NovemberViewController", "2016-aries-november">;
using Aries2016DecemberViewController = PageReader<"Aries2016DecemberViewController", "2016-aries-december">;
using Taurus2016ViewController = PageReader<"Taurus2016ViewController", "2016-taurus">;
using Taurus2016OctoberViewController = PageReader<"Taurus2016OctoberViewController", "2016-taurus-october">;
using Taurus2016NovemberViewController = PageReader<"Taurus2016NovemberViewController", "2016-taurus-november">;
using Taurus2016DecemberViewController = PageReader<"Taurus2016DecemberViewController", "2016-taurus-december">;
using Gemini2016ViewController = PageReader<"Gemini2016ViewController", "2016-gemini">;
using Gemini2016OctoberViewController = PageReader<"Gemini2016OctoberViewController", "2016-gemini-october">;
using Gemini2016NovemberViewController = PageReader<"Gemini2016NovemberViewController", "2016-gemini-november">;
using Gemini2016DecemberViewController = PageReader<"Gemini2016DecemberViewController", "2016-gemini-december">;
using Cancer2016ViewController = PageReader<"Cancer2016ViewController", "2016-cancer">;
using Cancer2016OctoberViewController = PageReader<"Cancer2016OctoberViewController", "2016-cancer-october">;
using Cancer2016NovemberViewController = PageReader<"Cancer2016NovemberViewController", "2016-cancer-november">;
using Cancer2016DecemberViewController = PageReader<"Cancer2016DecemberViewController", "2016-cancer-december">;
using Leo2016ViewController = PageReader<"Leo2016ViewController", "2016-leo">;
using Leo2016OctoberViewController = PageReader<"Leo2016OctoberViewController", "2016-leo-october">;
using Leo2016NovemberViewController = PageReader<"Leo2016NovemberViewController", "2016-leo-november">;
using Leo2016DecemberViewController = PageReader<"Leo2016DecemberViewController", "2016-leo-december">;
using Virgo2016ViewController = PageReader<"Virgo2016ViewController", "2016-virgo">;
using Virgo2016OctoberViewController = PageReader<"Virgo2016OctoberViewController", "2016-virgo-october">;
using Virgo2016NovemberViewController = PageReader<"Virgo2016NovemberViewController", "2016-virgo-november">;
using Virgo2016DecemberViewController = PageReader<"Virgo2016DecemberViewController", "2016-virgo-december">;
using Libra2016ViewController = PageReader<"Libra2016ViewController", "2016-libra">;
using Libra2016OctoberViewController = PageReader<"Libra2016OctoberViewController", "2016-libra-october">;
using Libra2016NovemberViewController = PageReader<"Libra2016NovemberViewController", "2016-libra-november">;
using Libra2016DecemberViewController = PageReader<"Libra2016DecemberViewController", "2016-libra-december">;
using Scorpio2016ViewController = PageReader<"Scorpio2016ViewController", "2016-scorpio">;
using Scorpio2016OctoberViewController = PageReader<"Scorpio2016OctoberViewController", "2016-scorpio-october">;
using Scorpio2016NovemberViewController = PageReader<"Scorpio2016NovemberViewController", "2016-scorpio-november">;
using Scorpio2016DecemberViewController = PageReader<"Scorpio2016DecemberViewController", "2016-scorpio-december">;
using Sagittarius2016ViewController = PageReader<"Sagittarius2016ViewController", "2016-sagittarius">;
using Sagittarius2016OctoberViewController = PageReader<"Sagittarius2016OctoberViewController", "2016-sagittarius-october">;
using Sagittarius2016NovemberViewController = PageReader<"Sagittarius2016NovemberViewController", "2016-sagittarius-november">;
using Sagittarius2016DecemberViewController = PageReader<"Sagittarius2016DecemberViewController", "2016-sagittarius-december">;
using Capricorn2016ViewController = PageReader<"Capricorn2016ViewController", "2016-capricorn">;
using Capricorn2016OctoberViewController = PageReader<"Capricorn2016OctoberViewController", "2016-capricorn-october">;
using Capricorn2016NovemberViewController = PageReader<"Capricorn2016NovemberViewController", "2016-capricorn-november">;
using Capricorn2016DecemberViewController = PageReader<"Capricorn2016DecemberViewController", "2016-capricorn-december">;
using Aquarius2016ViewController = PageReader<"Aquarius2016ViewController", "2016-aquarius">;
using Aquarius2016OctoberViewController = PageReader<"Aquarius2016OctoberViewController", "2016-aquarius-october">;
using Aquarius2016NovemberViewController = PageReader<"Aquarius2016NovemberViewController", "2016-aquarius-november">;
using Aquarius2016DecemberViewController = PageReader<"Aquarius2016DecemberViewController", "2016-aquarius-december">;
using Pisces2016ViewController = PageReader<"Pisces2016ViewController", "2016-pisces">;
using Pisces2016OctoberViewController = PageReader<"Pisces2016OctoberViewController", "2016-pisces-october">;
using Pisces2016NovemberViewController = PageReader<"Pisces2016NovemberViewController", "2016-pisces-november">;
using Pisces2016DecemberViewController = PageReader<"Pisces2016DecemberViewController", "2016-pisces-december">;
using RatViewController = PageReader<"RatViewController", "rat">;
using OxViewController = PageReader<"OxViewController", "ox">;
using TigerViewController = PageReader<"TigerViewController", "tiger">;
using RabbitViewController = PageReader<"RabbitViewController", "rabbit">;
using DragonViewController = PageReader<"DragonViewController", "dragon">;
using SnakeViewController = PageReader<"SnakeViewController", "snake">;
using HorseViewController = PageReader<"HorseViewController", "horse">;
using SheepViewController = PageReader<"SheepViewController", "sheep">;
using MonkeyViewController = PageReader<"MonkeyViewController", "monkey">;
using RoosterViewController = PageReader<"RoosterViewController", "rooster">;
using DogViewController = PageReader<"DogViewController", "dog">;
using BoarViewController = PageReader<"BoarViewController", "boar">;
using FeaturedTarrotViewController = PageReader<"FeaturedTarrotViewController", "tarrotcards">;
using FeaturedAgeOfAquariusViewController = PageReader<"FeaturedAgeOfAquariusViewController", "ageofaquarius">;
using FeaturedPlanetaryCyclesViewController = PageReader<"FeaturedPlanetaryCyclesViewController", "about7Cycles">;
using FeaturedSupertitionsViewController = PageReader<"FeaturedSupertitionsViewController", "superstitions">;

using PageReaderClasses = std::tuple<
    Aries2016ViewController,
    Aries2016OctoberViewController,
    Aries2016NovemberViewController,
    Aries2016DecemberViewController,
    Taurus2016ViewController,
    Taurus2016OctoberViewController,
    Taurus2016NovemberViewController,
    Taurus2016DecemberViewController,
    Gemini2016ViewController,
    Gemini2016OctoberViewController,
    Gemini2016NovemberViewController,
    Gemini2016DecemberViewController,
    Cancer2016ViewController,
    Cancer2016OctoberViewController,
    Cancer2016NovemberViewController,
    Cancer2016DecemberViewController,
    Leo2016ViewController,
    Leo2016OctoberViewController,
    Leo2016NovemberViewController,
    Leo2016DecemberViewController,
    Virgo2016ViewController,
    Virgo2016OctoberViewController,
    Virgo2016NovemberViewController,
    Virgo2016DecemberViewController,
    Libra2016ViewController,
    Libra2016OctoberViewController,
    Libra2016NovemberViewController,
    Libra2016DecemberViewController,
    Scorpio2016ViewController,
    Scorpio2016OctoberViewController,
    Scorpio2016NovemberViewController,
    Scorpio2016DecemberViewController,
    Sagittarius2016ViewController,
    Sagittarius2016OctoberViewController,
    Sagittarius2016NovemberViewController,
    Sagittarius2016DecemberViewController,
    Capricorn2016ViewController,
    Capricorn2016OctoberViewController,
    Capricorn2016NovemberViewController,
    Capricorn2016DecemberViewController,
    Aquarius2016ViewController,
    Aquarius2016OctoberViewController,
    Aquarius2016NovemberViewController,
    Aquarius2016DecemberViewController,
    Pisces2016ViewController,
    Pisces2016OctoberViewController,
    Pisces2016NovemberViewController,
    Pisces2016DecemberViewController,
    RatViewController,
    OxViewController,
    TigerViewController,
    RabbitViewController,
    DragonViewController,
    SnakeViewController,
    HorseViewController,
    SheepViewController,
    MonkeyViewController,
    RoosterViewController,
    DogViewController,
    BoarViewController,
    FeaturedTarrotViewController,
    FeaturedAgeOfAquariusViewController,
    FeaturedPlanetaryCyclesViewController,
    FeaturedSupertitionsViewController>;
