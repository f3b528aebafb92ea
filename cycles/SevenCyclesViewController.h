#pragma once

#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDateComponents.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewController.h"
#include "platform/webkit/WKWebView.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The calculator: from a birth month and day, the start dates of the seven planetary cycles of
// 2016 in a page of its own; the page about the cycles when it opens and on refresh.
class SevenCyclesViewController : public UIViewController, public WKNavigationDelegate {
public:
    std::shared_ptr<WKWebView> webView() const { return webView_.lock(); }
    void setWebView(const std::shared_ptr<WKWebView>& webView) { webView_ = webView; }
    std::shared_ptr<UITextField> monthTextField() const { return monthTextField_.lock(); }
    void setMonthTextField(const std::shared_ptr<UITextField>& field) { monthTextField_ = field; }
    std::shared_ptr<UITextField> dayTextField() const { return dayTextField_.lock(); }
    void setDayTextField(const std::shared_ptr<UITextField>& field) { dayTextField_ = field; }
    // The user's calendar when the screen was created.
    const std::shared_ptr<NSCalendar>& userCalendar() const { return userCalendar_; }
    // Copies both ways: what the last calculation left in the screen's components.
    NSDateComponents astroVaneComponents() const { return astroVaneComponents_; }
    void setAstroVaneComponents(const NSDateComponents& components) { astroVaneComponents_ = components; }

    void viewDidLoad() override;
    void loadDefaultPage();
    void didReceiveMemoryWarning() override;
    void calculateSevenCycles(const std::shared_ptr<NSObject>& sender);
    void refreshButton(const std::shared_ptr<NSObject>& sender);

    std::shared_ptr<UIViewController> initWithNibNameBundle(std::optional<std::string> nibName, std::shared_ptr<NSBundle> bundle) override;
    std::shared_ptr<UIViewController> initWithCoder(NSCoder& coder) override;

private:
    void resetStoredProperties();
    void showErrorPage(WKWebView& webView);
    // Logs the first empty outlet of those named; true when all are connected.
    bool outletsConnected(std::initializer_list<std::pair<std::string_view, bool>> outlets) const;

    std::weak_ptr<WKWebView> webView_;
    std::weak_ptr<UITextField> monthTextField_;
    std::weak_ptr<UITextField> dayTextField_;
    std::shared_ptr<NSCalendar> userCalendar_;
    NSDateComponents astroVaneComponents_;
};
